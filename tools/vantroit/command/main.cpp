// vantroit: builds setup packages from a project file and inspects them.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "SetupPrograms.h"
#include "package/ByteSource.h"
#include "vantroit/writer/CatalogProject.h"
#include "vantroit/writer/Interrupt.h"
#include "vantroit/writer/PackageExtract.h"
#include "vantroit/writer/PackageReport.h"
#include "vantroit/writer/PackageWriter.h"
#include "vantroit/writer/Project.h"
#include "vantroit/writer/SetupExe.h"

namespace {

// Ctrl-C asks the build to stop, and it removes what it made; a second one ends it at once.
extern "C" void OnInterrupt(int signal) {
  vantroit::RequestInterrupt();
  std::signal(signal, SIG_DFL);
}

// Asked for (--help) the usage goes to stdout and is no error; after a wrong command line it is.
int Usage(bool asked = false) {
  std::fputs(
      "usage: vantroit build PROJECT.toml [-o OUT] [-j THREADS] [--stub STUB] [--engine ENGINE]\n"
      "                      [--strict]\n"
      "         writes SETUP.EXE (the stub, the engine and the package in one file)\n"
      "       vantroit build PROJECT.toml --package-only [-o OUT] [-j THREADS]\n"
      "         writes the bare package (PROJECT.pkg)\n"
      "       vantroit inspect PACKAGE\n"
      "       vantroit extract PACKAGE DIR [--force]\n",
      asked ? stdout : stderr);
  return asked ? 0 : 2;
}

int Build(int argc, char** argv) {
  std::signal(SIGINT, OnInterrupt);
  std::signal(SIGTERM, OnInterrupt);
  std::string project, output, stub, engine;
  bool packageOnly = false, strict = false;
  unsigned threads = 0;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc)
      output = argv[++i];
    else if (std::strcmp(argv[i], "--package-only") == 0)
      packageOnly = true;
    else if (std::strcmp(argv[i], "--strict") == 0)
      strict = true;
    else if (std::strcmp(argv[i], "--stub") == 0 && i + 1 < argc)
      stub = argv[++i];
    else if (std::strcmp(argv[i], "--engine") == 0 && i + 1 < argc)
      engine = argv[++i];
    else if (std::strcmp(argv[i], "-j") == 0 && i + 1 < argc) {
      char* end = nullptr;
      const unsigned long value = std::strtoul(argv[++i], &end, 10);
      if (*end != '\0' || value < 1 || value > 1024) return Usage();
      threads = static_cast<unsigned>(value);
    } else if (project.empty() && argv[i][0] != '-')
      project = argv[i];
    else
      return Usage();
  }
  if (project.empty()) return Usage();
  if (packageOnly && !(stub.empty() && engine.empty())) return Usage();
  if (output.empty())
    output = packageOnly ? std::filesystem::path(project).replace_extension(".pkg").string()
                         : (std::filesystem::path(project).parent_path() / "SETUP.EXE").string();
  vantroit::TSetupProgramPaths programs;
  if (!packageOnly) programs = vantroit::FindSetupPrograms(argv[0], stub, engine);
  const vantroit::TProject loaded =
      vantroit::LoadProject(project, vantroit::FindUninstaller(argv[0], programs.Engine));
  for (const std::string& warning : loaded.Warnings)
    std::fprintf(stderr, "vantroit build: %s: %s\n", strict ? "error" : "warning", warning.c_str());
  if (strict && !loaded.Warnings.empty()) {
    std::fprintf(stderr,
                 "vantroit build: %zu warnings, which --strict makes errors; nothing was written\n",
                 loaded.Warnings.size());
    return 1;
  }
  vantroit::TPackageWriter writer;
  writer.Threads = threads;
  vantroit::ApplyProject(loaded, writer);
  vantroit::CheckOutputPath(loaded, output, {programs.Stub, programs.Engine});
  if (!packageOnly)
    vantroit::MakeSetupExe(writer, vantroit::LoadSetupPrograms(programs.Stub, programs.Engine));
  const std::filesystem::path folder = std::filesystem::path(output).parent_path();
  if (!folder.empty()) std::filesystem::create_directories(folder);
  writer.Write(output);
  // Which programs went in, so that a build on another machine can be compared.
  std::string stored;
  if (!packageOnly) stored = "stub " + programs.Stub + ", engine " + programs.Engine;
  if (loaded.Catalog)
    stored += (stored.empty() ? "" : ", ") + std::string("uninstaller ") +
              loaded.Catalog->StoredPaths.back();
  std::printf("vantroit: wrote %s%s%s%s\n", output.c_str(), stored.empty() ? "" : " (",
              stored.c_str(), stored.empty() ? "" : ")");
  return 0;
}

int Inspect(int argc, char** argv) {
  if (argc != 3) return Usage();
  vantro::TStdioFileSystem files;
  const vantroit::TJson json = vantroit::InspectPackage(argv[2], files);
  std::cout << json.dump(2) << "\n";
  return 0;
}

int Extract(int argc, char** argv) {
  std::string package, target;
  bool force = false;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--force") == 0)
      force = true;
    else if (argv[i][0] == '-')
      return Usage();
    else if (package.empty())
      package = argv[i];
    else if (target.empty())
      target = argv[i];
    else
      return Usage();
  }
  if (target.empty()) return Usage();
  vantro::TStdioFileSystem files;
  const std::vector<std::string> written = vantroit::ExtractPackage(package, target, files, force);
  std::printf("vantroit: extracted %zu files into %s\n", written.size(), target.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0))
    return Usage(true);
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  try {
    if (command == "build") return Build(argc, argv);
    if (command == "inspect") return Inspect(argc, argv);
    if (command == "extract") return Extract(argc, argv);
  } catch (const vantroit::EInterrupted& error) {
    std::fprintf(stderr, "vantroit %s: %s\n", command.c_str(), error.what());
    return 130;
  } catch (const std::exception& error) {
    // A damaged package or a bad project file: say what and where, never a partial success.
    std::fprintf(stderr, "vantroit %s: %s%s%s\n", command.c_str(),
                 command != "build" && argc > 2 ? argv[2] : "",
                 command != "build" && argc > 2 ? ": " : "", error.what());
    return 1;
  }
  std::fprintf(stderr, "vantroit: unknown command '%s'\n", command.c_str());
  return Usage();
}
