// The project file loader on any bytes, as vantroit build reads a project: in a folder of its
// own that holds the files a project names (the UI texts, support files, a source folder, the
// uninstaller), so that the loader gets past the file checks. Any input gives a project, which
// the writer then takes, or a project error that begins with the file it concerns (the project,
// or the UI text file it names); nothing else.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "vantroit/writer/PackageWriter.h"
#include "vantroit/writer/Project.h"

namespace {

namespace fs = std::filesystem;

fs::path Folder;

void Put(const fs::path& path, const std::string& content) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

void RemoveFolder() {
  std::error_code ignored;
  fs::remove_all(Folder, ignored);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Folder = fs::temp_directory_path() / ("vantro-fuzz-project-" + std::to_string(getpid()));
  fs::create_directories(Folder);
  std::atexit(RemoveFolder);
  fs::copy_file(fs::path(VANTRO_SOURCE_DIR) / "examples" / "demo" / "ui-en.txt", Folder / "ui.txt",
                fs::copy_options::overwrite_existing);
  Put(Folder / "readme.txt", "Read me\r\n");
  Put(Folder / "license.txt", "You may use it.\r\n");
  Put(Folder / "demo.ico", std::string("\0\0\1\0", 4));
  Put(Folder / "UnVantro.exe", "MZ uninstaller");
  Put(Folder / "app" / "prog.exe", "MZ program");
  Put(Folder / "app" / "docs" / "guide.txt", "the guide");
  Put(Folder / "app" / "docs" / "deep" / "note.dmo", "a document");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path project = Folder / "p.toml";
  std::ofstream(project, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  try {
    const vantroit::TProject loaded =
        vantroit::LoadProject(project.string(), (Folder / "UnVantro.exe").string());
    vantroit::TPackageWriter writer;
    vantroit::ApplyProject(loaded, writer);
  } catch (const vantroit::EProjectError& error) {
    const std::string message = error.what();
    if (message.empty() || message[0] != '/' || message.find(": ") == std::string::npos)
      __builtin_trap();
  }
  return 0;
}
