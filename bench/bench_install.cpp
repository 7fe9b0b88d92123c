// Setup.exe installing an installer-sized package under Wine, against a floor of our own in the
// same prefix: install_floor.exe inflates the same zlib streams from the package, 64 KB at a
// time, and writes the files, with no registry, no log and no window. The payload: one 256 MB
// compressible file and 10,000 files of 4 KB in 100 folders, built by `vantroit build`. Three
// rounds, each in a fresh prefix, the floor and Setup.exe interleaved (the floor first in odd
// rounds, last in even ones); medians. A second install of the same package (every file
// identical) follows each first one. Memory: the peak working set of Setup.exe installing one
// 1 GB stored file and one 1 MB file, read by the driver at the done page. Unattended: SETUP.EXE
// /S of the same package in three more fresh prefixes, its run timed by its own account (/LOG)
// against the windowed first installs' run.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "Payload.h"
#include "package/ByteSource.h"
#include "vantroit/writer/PackageReport.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using vantro::bench::OnPath;
using vantro::bench::WriteFile;

const fs::path kSource = VANTRO_SOURCE_DIR;
const fs::path kWin32 = kSource / "build" / "win32";

void Run(const std::vector<std::string>& command, bool quiet = true) {
  std::vector<char*> argv;
  for (const std::string& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (quiet) posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
    throw std::runtime_error("cannot start " + command[0]);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error(command[0] + " failed");
}

// Runs a command through the shell and gives what it printed; a failure raises.
std::string Output(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) throw std::runtime_error("cannot start " + command);
  std::string text;
  char buffer[4096];
  while (const size_t got = fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, got);
  if (pclose(pipe) != 0) throw std::runtime_error("failed: " + command + "\n" + text);
  return text;
}

std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// A project of one component that installs a folder's files into the program folder and keeps
// its done page, so that the driver reads Setup.exe's figures before it ends.
void WriteProject(const fs::path& project, const std::string& sourceDir) {
  WriteFile(project, "[package]\nui_texts = '" + (kSource / "examples/demo/ui-en.txt").string() +
                         "'\n"
                         "[product]\nname = 'Bench'\nrelease_date = 2026-12-20\n"
                         "[folders]\napp = '%PROGRAMFILES%\\Bench'\n"
                         "[catalog]\nuninstaller = 'UnVantro.exe'\n"
                         "[[components]]\nname = 'All'\n"
                         "folders = [{ path = '%APPFOLDER%', source_dir = '" +
                         sourceDir + "' }]\n[finish]\nkeep_page = true\n");
}

void Build(const fs::path& project, const fs::path& package) {
  Run({VANTROIT_PATH, "build", project.string(), "--package-only", "-o", package.string()});
}

// The floor's plan: "OFFSET<TAB>PATH" per stored file that Setup.exe writes, in file number
// order (the package's order): those of the program folder, PATH relative to it with "\", and
// the uninstaller (the last file), which Setup.exe writes into the Windows folder, as
// "UnVantro.exe".
void WritePlan(const fs::path& package, const fs::path& plan) {
  vantro::TStdioFileSystem files;
  const vantroit::TJson json = vantroit::InspectPackage(package.string(), files);
  std::map<int, std::string> paths;
  auto walk = [&](auto&& self, const vantroit::TJson& folder, const std::string& path) -> void {
    for (const auto& sub : folder["Folders"])
      self(self, sub, path + sub["RawName"].get<std::string>() + "\\");
    for (const auto& entry : folder["Entries"])
      if (entry["Kind"] == "file") {
        const int number = entry["FileNumber"].get<int>();
        paths[number] = path + json["FileNames"][number].get<std::string>();
      }
  };
  for (const auto& component : json["Folders"])
    for (const auto& top : component["Folders"])
      if (top["RawName"] == "%APPFOLDER%") walk(walk, top, "");
  paths[int(json["Files"].size()) - 1] = "UnVantro.exe";
  std::string text;
  for (const auto& [number, path] : paths)
    text += std::to_string(json["Files"][number]["Offset"].get<int64_t>()) + "\t" + path + "\n";
  WriteFile(plan, text);
}

// Where the rig keeps the prefixes: in memory where there is room. On a virtual machine's disk
// the write-back of earlier rounds (and the host's limits on it) made the floor alone take from
// 7 to 18 seconds in one session, far more than the differences measured; in memory the rounds
// agree. Both programs write the same bytes, so the disk's share is the same for both anyway.
fs::path RigFolder() {
  static const fs::path folder = [] {
    std::error_code error;
    const fs::space_info room = fs::space("/dev/shm", error);
    if (!error && room.available > (uint64_t(4) << 30))
      return fs::path("/dev/shm") / ("vantro-bench-wine-" + std::to_string(getpid()));
    return kWin32 / "bench-wine";
  }();
  return folder;
}

// One rig run: a fresh copy of the template prefix, the steps in it; their output lines.
std::vector<std::vector<std::string>> RunSteps(const std::vector<std::string>& steps) {
  std::string command = Quote((kSource / "tests/wine/rig").string()) + " --dir " +
                        Quote(RigFolder().string()) + " --arch win32 run -- " +
                        Quote((kSource / "bench/wine-steps").string());
  for (const std::string& step : steps) command += " " + Quote(step);
  std::istringstream lines(Output(command));
  std::vector<std::vector<std::string>> result;
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::vector<std::string> fields;
    for (std::string word; words >> word;) fields.push_back(word);
    if (!fields.empty()) result.push_back(fields);
  }
  return result;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

std::string List(const std::vector<double>& values) {
  std::string text;
  char buffer[32];
  for (double value : values) {
    std::snprintf(buffer, sizeof buffer, "%s%.2f", text.empty() ? "" : ", ", value);
    text += buffer;
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--payload") {
    vantro::bench::WritePayload(argv[2]);
    return 0;
  }
  if (argc == 4 && std::string(argv[1]) == "--one-file") {
    // One stored file of the given size in MB, text-like: 1 MB of words over and over.
    const std::string block = vantro::bench::Words(size_t(1) << 20, 7);
    fs::create_directories(fs::path(argv[2]).parent_path());
    std::ofstream out(argv[2], std::ios::binary);
    for (long i = std::stol(argv[3]); i > 0; --i) out.write(block.data(), long(block.size()));
    return out ? 0 : 1;
  }
  const fs::path setup = kWin32 / "Setup.exe", driver = kWin32 / "tests/e2e/driver.exe",
                 floor = kWin32 / "bench/install_floor.exe", uninstaller = kWin32 / "UnVantro.exe";
  for (const std::string program : {"wine", "Xvfb"})
    if (!OnPath(program)) {
      std::printf("%s is not installed: the install benchmark is skipped\n", program.c_str());
      return 0;
    }
  for (const fs::path& program : {setup, driver, floor, uninstaller})
    if (!fs::exists(program)) {
      std::printf("%s is not built (make build): the install benchmark is skipped\n",
                  program.c_str());
      return 0;
    }
  setenv("BENCH_SETUP", setup.c_str(), 1);
  setenv("BENCH_DRIVER", driver.c_str(), 1);
  setenv("BENCH_FLOOR", floor.c_str(), 1);
  if (!std::getenv("VANTRO_TIMEOUT")) setenv("VANTRO_TIMEOUT", "3600", 1);

  const fs::path folder =
      fs::temp_directory_path() / ("vantro-bench-install-" + std::to_string(getpid()));
  int status = 0;
  try {
    fs::create_directories(folder);
    fs::copy_file(uninstaller, folder / "UnVantro.exe");
    // Made by a child, as in bench_vantroit_build, so that this process stays small.
    Run({argv[0], "--payload", (folder / "payload").string()});
    WriteProject(folder / "bench.toml", "payload");
    const fs::path package = folder / "bench.pkg", plan = folder / "bench.plan";
    Build(folder / "bench.toml", package);
    WritePlan(package, plan);
    std::printf(
        "payload: one 256 MB file and 10,000 files of 4 KB in 100 folders (package %.1f MB)\n"
        "prefixes in %s\n",
        double(fs::file_size(package)) / (1 << 20), RigFolder().c_str());
    std::fflush(stdout);

    std::vector<double> floors, firsts, seconds;
    const std::string floorRoot = "C:\\Program Files\\BenchFloor";
    for (int round = 1; round <= 3; ++round) {
      std::vector<std::string> steps;
      const std::vector<std::string> floorStep = {"floor", package.string(), plan.string(),
                                                  floorRoot};
      const std::vector<std::string> setupSteps = {"setup", "first",  package.string(),
                                                   "setup", "second", package.string()};
      if (round % 2 == 1) steps.insert(steps.end(), floorStep.begin(), floorStep.end());
      steps.insert(steps.end(), setupSteps.begin(), setupSteps.end());
      if (round % 2 == 0) steps.insert(steps.end(), floorStep.begin(), floorStep.end());
      for (const auto& fields : RunSteps(steps)) {
        if (fields.size() < 2) continue;
        const double value = std::stod(fields[1]);
        if (fields[0] == "floor") floors.push_back(value);
        if (fields[0] == "first") firsts.push_back(value);
        if (fields[0] == "second") seconds.push_back(value);
      }
    }
    if (floors.size() != 3 || firsts.size() != 3 || seconds.size() != 3)
      throw std::runtime_error("a round printed no figures");
    const double floorTime = Median(floors), first = Median(firsts), second = Median(seconds);
    std::printf(
        "three rounds, each in a fresh prefix, floor and Setup.exe interleaved; medians:\n");
    std::printf("  floor: inflate and write the files      %6.2f s  (%s)\n", floorTime,
                List(floors).c_str());
    std::printf("  Setup.exe, first install                %6.2f s  (%s)\n", first,
                List(firsts).c_str());
    std::printf("  first install / floor                   %6.2f    (goal <= 1.10)\n",
                first / floorTime);
    std::printf("  Setup.exe, second install (identical)   %6.2f s  (%s)\n", second,
                List(seconds).c_str());
    std::printf("  second install / first install          %6.2f    (goal <= 0.50)\n",
                second / first);
    if (first / floorTime > 1.10 || second / first > 0.50) status = 1;
    std::fflush(stdout);

    // The same package as SETUP.EXE, installed with /S: with nobody at the screen the run must
    // not be slower than the one behind the window.
    const fs::path setupExe = folder / "SETUP.EXE";
    Run({VANTROIT_PATH, "build", (folder / "bench.toml").string(), "-o", setupExe.string()});
    std::vector<double> silents;
    for (int round = 1; round <= 3; ++round)
      for (const auto& fields : RunSteps({"silent", "silent", setupExe.string()}))
        if (fields.size() >= 2 && fields[0] == "silent") silents.push_back(std::stod(fields[1]));
    if (silents.size() != 3) throw std::runtime_error("a silent round printed no figure");
    const double silent = Median(silents);
    std::printf("  SETUP.EXE /S, its run by its account    %6.2f s  (%s)\n", silent,
                List(silents).c_str());
    std::printf("  silent run / windowed first install     %6.2f    (goal <= 1.05)\n",
                silent / first);
    if (silent / first > 1.05) status = 1;
    std::fflush(stdout);

    // Memory: the same install of a 1 MB and of a 1 GB stored file.
    std::vector<std::string> steps;
    for (const auto& [name, megabytes] : {std::pair{"small", "1"}, std::pair{"large", "1024"}}) {
      const fs::path source = folder / name;
      Run({argv[0], "--one-file", (source / "data.bin").string(), megabytes});
      WriteProject(folder / (std::string(name) + ".toml"), name);
      const fs::path onePackage = folder / (std::string(name) + ".pkg");
      Build(folder / (std::string(name) + ".toml"), onePackage);
      fs::remove_all(source);
      steps.insert(steps.end(), {"setup", name, onePackage.string()});
    }
    std::map<std::string, double> peak;
    for (const auto& fields : RunSteps(steps))
      if (fields.size() >= 3) peak[fields[0]] = std::stod(fields[2]) / (1 << 20);
    if (!peak.count("small") || !peak.count("large"))
      throw std::runtime_error("the memory round printed no figures");
    const double above = peak["large"] - peak["small"];
    std::printf("peak working set of Setup.exe (read by the driver at the done page):\n");
    std::printf("  installing a 1 MB stored file          %6.1f MB\n", peak["small"]);
    std::printf("  installing a 1 GB stored file          %6.1f MB  (%+.1f MB; goal <= +16 MB)\n",
                peak["large"], above);
    if (above > 16) status = 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench_install: %s\n", error.what());
    status = 2;
  }
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  if (RigFolder().string().starts_with("/dev/shm/")) fs::remove_all(RigFolder(), ignored);
  return status;
}
