#include "SetupPrograms.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "shared/Exceptions.h"

namespace vantroit {

namespace {

namespace fs = std::filesystem;

// The folder of the running program: /proc/self/exe where there is one (argv[0] may be a bare
// name found on the PATH), else argv[0] itself.
fs::path ProgramFolder(const char* argv0) {
  std::error_code error;
  fs::path self = fs::read_symlink("/proc/self/exe", error);
  // The second call overwrites the error of a failed link read, so the return judges only the
  // attempt that gave self.
  if (error || self.empty()) self = fs::absolute(argv0 ? argv0 : "", error);
  return error ? fs::path() : self.parent_path();
}

std::string Find(const std::vector<fs::path>& folders, const char* name) {
  // With an error code a folder that is absent or unreadable does not throw; the search just goes
  // on.
  std::error_code error;
  for (const fs::path& folder : folders)
    if (!folder.empty() && fs::is_regular_file(folder / name, error))
      return (folder / name).string();
  return {};
}

// An installed layout first, then the build's stripped programs, and the tool's own folder last:
// in a build tree that folder holds the unstripped programs (and on Windows those of its own
// word size), which the native tool never saw.
std::vector<fs::path> ProgramFolders(const char* argv0) {
  std::vector<fs::path> folders;
  const fs::path own = ProgramFolder(argv0);
  if (!own.empty()) folders.push_back((own / ".." / "share" / "vantro").lexically_normal());
#ifdef VANTRO_SETUP_PROGRAMS_DIR
  folders.push_back(VANTRO_SETUP_PROGRAMS_DIR);
#endif
  if (!own.empty()) folders.push_back(own);
  return folders;
}

}  // namespace

std::string FindUninstaller(const char* argv0, const std::string& engine) {
  if (!engine.empty()) {
    const fs::path beside = fs::path(engine).parent_path() / "UnVantro.exe";
    std::error_code error;
    if (fs::is_regular_file(beside, error)) return beside.string();
  }
  return Find(ProgramFolders(argv0), "UnVantro.exe");
}

TSetupProgramPaths FindSetupPrograms(const char* argv0, const std::string& stubOption,
                                     const std::string& engineOption) {
  const std::vector<fs::path> folders = ProgramFolders(argv0);
  TSetupProgramPaths paths{stubOption, engineOption};
  // A path given by option is not checked here, only an empty one is searched for.
  if (paths.Stub.empty()) paths.Stub = Find(folders, "SetupStub.exe");
  if (paths.Engine.empty()) paths.Engine = Find(folders, "Setup.exe");
  if (paths.Stub.empty() || paths.Engine.empty()) {
    std::string looked;
    for (const fs::path& folder : folders) looked += (looked.empty() ? "" : ", ") + folder.string();
    throw vantro::Exception(
        std::string("cannot find ") + (paths.Stub.empty() ? "the stub SetupStub.exe" : "") +
        (paths.Stub.empty() && paths.Engine.empty() ? " and " : "") +
        (paths.Engine.empty() ? "the engine Setup.exe" : "") + " (looked in " + looked +
        "); name them with --stub and --engine, or write a bare package with --package-only");
  }
  return paths;
}

}  // namespace vantroit
