// vantroit: builds setup packages from a project file and inspects them.
#include <chrono>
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

#ifndef VANTRO_VERSION
#define VANTRO_VERSION "unknown"
#endif

namespace {

// Ctrl-C asks the build to stop, and it removes what it made; a second one ends it at once.
extern "C" void OnInterrupt(int signal) {
  vantroit::RequestInterrupt();
  std::signal(signal, SIG_DFL);
}

enum class TVerbosity { Quiet, Normal, Verbose };

// The command line after the command's name, with the options every command takes removed.
struct TCommandLine {
  std::string Program;  // argv[0]
  std::string Command;
  std::vector<std::string> Args;
  TVerbosity Verbosity = TVerbosity::Normal;
};

const char kUsage[] =
    "usage: vantroit [-q | -v] build PROJECT.toml [-o OUT] [-j THREADS] [--stub STUB]\n"
    "                      [--engine ENGINE] [--strict] [--dry-run]\n"
    "         writes SETUP.EXE (the stub, the engine and the package in one file)\n"
    "       vantroit [-q | -v] build PROJECT.toml --package-only [-o OUT] [-j THREADS]\n"
    "                      [--strict] [--dry-run]\n"
    "         writes the bare package (PROJECT.pkg)\n"
    "       vantroit inspect PACKAGE\n"
    "         prints what the package holds, as JSON\n"
    "       vantroit list PACKAGE\n"
    "         prints every file the package installs: path, size, component, source\n"
    "       vantroit [-q] extract PACKAGE DIR [--force]\n"
    "       vantroit --version | --help\n"
    "  -q prints errors and warnings only; -v also names every file stored\n";

// Asked for (--help) the usage goes to stdout and is no error; after a wrong command line it is,
// and the line before it says what was wrong.
int Usage(bool asked = false) {
  std::fputs(kUsage, asked ? stdout : stderr);
  return asked ? 0 : 2;
}

int WrongUsage(const TCommandLine& line, const std::string& problem) {
  std::fprintf(stderr, "vantroit%s%s: %s\n", line.Command.empty() ? "" : " ", line.Command.c_str(),
               problem.c_str());
  return Usage();
}

bool IsOption(const std::string& arg) { return arg.size() > 1 && arg[0] == '-'; }

// "1.2 MB" style sizes for the summary; the exact bytes are in the listing.
std::string Bytes(int64_t count) {
  char text[32];
  if (count < 10 * 1024)
    std::snprintf(text, sizeof text, "%lld bytes", static_cast<long long>(count));
  else if (count < 10 * 1024 * 1024)
    std::snprintf(text, sizeof text, "%.1f KiB", static_cast<double>(count) / 1024);
  else
    std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(count) / (1024 * 1024));
  return text;
}

int Build(const TCommandLine& line) {
  const auto started = std::chrono::steady_clock::now();
  std::signal(SIGINT, OnInterrupt);
  std::signal(SIGTERM, OnInterrupt);
  std::string project, output, stub, engine;
  bool packageOnly = false, strict = false, dryRun = false;
  unsigned threads = 0;
  const std::vector<std::string>& args = line.Args;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const auto value = [&](std::string& into) {
      if (i + 1 >= args.size()) return false;
      into = args[++i];
      return true;
    };
    if (arg == "-o" || arg == "--stub" || arg == "--engine" || arg == "-j") {
      std::string given;
      if (!value(given)) return WrongUsage(line, arg + " needs a value");
      if (arg == "-o") output = given;
      if (arg == "--stub") stub = given;
      if (arg == "--engine") engine = given;
      if (arg == "-j") {
        char* end = nullptr;
        const unsigned long count = std::strtoul(given.c_str(), &end, 10);
        if (given.empty() || *end != '\0' || count < 1 || count > 1024)
          return WrongUsage(line,
                            "-j takes a number of threads from 1 to 1024, not '" + given + "'");
        threads = static_cast<unsigned>(count);
      }
    } else if (arg == "--package-only") {
      packageOnly = true;
    } else if (arg == "--strict") {
      strict = true;
    } else if (arg == "--dry-run") {
      dryRun = true;
    } else if (IsOption(arg)) {
      return WrongUsage(line, "unknown option '" + arg + "'");
    } else if (!project.empty()) {
      return WrongUsage(line, "one project file at a time: '" + project + "' and '" + arg + "'");
    } else {
      project = arg;
    }
  }
  if (project.empty()) return WrongUsage(line, "no project file given");
  if (packageOnly && !(stub.empty() && engine.empty()))
    return WrongUsage(line,
                      "--package-only writes no SETUP.EXE, so --stub and --engine have no use");
  if (output.empty())
    output = packageOnly ? std::filesystem::path(project).replace_extension(".pkg").string()
                         : (std::filesystem::path(project).parent_path() / "SETUP.EXE").string();
  vantroit::TSetupProgramPaths programs;
  if (!packageOnly) programs = vantroit::FindSetupPrograms(line.Program.c_str(), stub, engine);
  const vantroit::TProject loaded = vantroit::LoadProject(
      project, vantroit::FindUninstaller(line.Program.c_str(), programs.Engine));
  for (const std::string& warning : loaded.Warnings)
    std::fprintf(stderr, "vantroit build: %s: %s\n", strict ? "error" : "warning", warning.c_str());
  if (strict && !loaded.Warnings.empty()) {
    std::fprintf(stderr,
                 "vantroit build: %zu warnings, which --strict makes errors; nothing was written\n",
                 loaded.Warnings.size());
    return 1;
  }
  vantroit::CheckOutputPath(loaded, output, {programs.Stub, programs.Engine});

  // Which programs went in, so that a build on another machine can be compared.
  std::string stored;
  if (!packageOnly) stored = "stub " + programs.Stub + ", engine " + programs.Engine;
  if (loaded.Catalog)
    stored += (stored.empty() ? "" : ", ") + std::string("uninstaller ") +
              loaded.Catalog->StoredPaths.back();
  const std::string programsNote = stored.empty() ? "" : " (" + stored + ")";

  if (line.Verbosity == TVerbosity::Verbose && loaded.Catalog) {
    const vantroit::TCatalogProject& catalog = *loaded.Catalog;
    for (size_t i = 0; i < catalog.StoredPaths.size(); ++i)
      std::printf("vantroit: stores %s (%lld bytes) from %s\n",
                  catalog.Contents.FileNames[i].c_str(),
                  static_cast<long long>(catalog.StoredSizes[i]), catalog.StoredPaths[i].c_str());
  }
  if (dryRun) {
    int64_t bytes = 0;
    size_t files = 0;
    for (const std::string& file : loaded.SupportFiles)
      if (!file.empty()) bytes += static_cast<int64_t>(std::filesystem::file_size(file)), ++files;
    if (loaded.Catalog)
      for (const int64_t size : loaded.Catalog->StoredSizes) bytes += size, ++files;
    if (line.Verbosity != TVerbosity::Quiet)
      std::printf(
          "vantroit: dry run: the project is fine; %s would hold %zu files, %s before "
          "compression%s; nothing was written\n",
          output.c_str(), files, Bytes(bytes).c_str(), programsNote.c_str());
    return 0;
  }

  vantroit::TPackageWriter writer;
  writer.Threads = threads;
  vantroit::ApplyProject(loaded, writer);
  if (!packageOnly)
    vantroit::MakeSetupExe(writer, vantroit::LoadSetupPrograms(programs.Stub, programs.Engine));
  const std::filesystem::path folder = std::filesystem::path(output).parent_path();
  if (!folder.empty()) std::filesystem::create_directories(folder);
  const vantroit::TPackageLayout layout = writer.Write(output);
  if (line.Verbosity == TVerbosity::Quiet) return 0;
  std::printf("vantroit: wrote %s%s\n", output.c_str(), programsNote.c_str());
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  const std::string programBytes =
      layout.ProgramBytes > 0 ? ", and " + Bytes(layout.ProgramBytes) + " of stub and engine" : "";
  std::printf(
      "vantroit: %d files, %s in, %s out (%.0f%%)%s, %d volume%s, %.1f s\n", layout.FileCount,
      Bytes(layout.InputBytes).c_str(), Bytes(layout.OutputBytes).c_str(),
      layout.InputBytes > 0
          ? 100.0 * static_cast<double>(layout.OutputBytes) / static_cast<double>(layout.InputBytes)
          : 100.0,
      programBytes.c_str(), layout.VolumeCount, layout.VolumeCount == 1 ? "" : "s", seconds);
  return 0;
}

// The one package argument of inspect and list.
int PackageArgument(const TCommandLine& line, std::string& package) {
  for (const std::string& arg : line.Args) {
    if (IsOption(arg)) return WrongUsage(line, "unknown option '" + arg + "'");
    if (!package.empty()) return WrongUsage(line, "one package at a time");
    package = arg;
  }
  if (package.empty()) return WrongUsage(line, "no package given");
  return 0;
}

int Inspect(const TCommandLine& line) {
  std::string package;
  if (const int status = PackageArgument(line, package)) return status;
  vantro::TStdioFileSystem files;
  const vantroit::TJson json = vantroit::InspectPackage(package, files);
  std::cout << json.dump(2) << "\n";
  return 0;
}

int List(const TCommandLine& line) {
  std::string package;
  if (const int status = PackageArgument(line, package)) return status;
  vantro::TStdioFileSystem files;
  std::cout << vantroit::ListInstalledFiles(vantroit::InspectPackage(package, files));
  return 0;
}

int Extract(const TCommandLine& line) {
  std::string package, target;
  bool force = false;
  for (const std::string& arg : line.Args) {
    if (arg == "--force")
      force = true;
    else if (IsOption(arg))
      return WrongUsage(line, "unknown option '" + arg + "'");
    else if (package.empty())
      package = arg;
    else if (target.empty())
      target = arg;
    else
      return WrongUsage(line, "a package and a folder, not '" + arg + "' as well");
  }
  if (target.empty())
    return WrongUsage(line, package.empty() ? "no package given" : "no folder to extract into");
  vantro::TStdioFileSystem files;
  const std::vector<std::string> written = vantroit::ExtractPackage(package, target, files, force);
  if (line.Verbosity != TVerbosity::Quiet)
    std::printf("vantroit: extracted %zu files into %s\n", written.size(), target.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  TCommandLine line;
  line.Program = argc > 0 && argv[0] ? argv[0] : "vantroit";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-q" || arg == "--quiet")
      line.Verbosity = TVerbosity::Quiet;
    else if (arg == "-v" || arg == "--verbose")
      line.Verbosity = TVerbosity::Verbose;
    else if (line.Command.empty() && (arg == "--help" || arg == "-h"))
      return Usage(true);
    else if (line.Command.empty() && arg == "--version") {
      std::printf("vantroit %s\n", VANTRO_VERSION);
      return 0;
    } else if (line.Command.empty() && IsOption(arg))
      return WrongUsage(line, "unknown option '" + arg + "'");
    else if (line.Command.empty())
      line.Command = arg;
    else
      line.Args.push_back(arg);
  }
  if (line.Command.empty()) return WrongUsage(line, "no command given");
  // Errors name the file they concern: the package of inspect, list and extract.
  const std::string concerned =
      line.Command != "build" && !line.Args.empty() ? line.Args.front() + ": " : "";
  try {
    if (line.Command == "build") return Build(line);
    if (line.Command == "inspect") return Inspect(line);
    if (line.Command == "list") return List(line);
    if (line.Command == "extract") return Extract(line);
  } catch (const vantroit::EInterrupted& error) {
    std::fprintf(stderr, "vantroit %s: %s\n", line.Command.c_str(), error.what());
    return 130;
  } catch (const std::exception& error) {
    // A damaged package or a bad project file: say what and where, never a partial success.
    std::fprintf(stderr, "vantroit %s: %s%s\n", line.Command.c_str(), concerned.c_str(),
                 error.what());
    return 1;
  }
  const std::string command = line.Command;
  line.Command.clear();
  return WrongUsage(line, "unknown command '" + command + "'");
}
