// vantroit build on an installer-sized payload, against the compression floor of the same files
// (tar | pigz -6, every core) and, where it is installed, makensis with its zlib compressor.
// The payload: one 256 MB compressible file and 10,000 files of 4 KB in 100 folders, taken by a
// source_dir. Figures are wall-clock seconds, best of three; memory is vantroit's peak resident
// set.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "Payload.h"

// Times builds of one generated payload and holds the figures against goals. The program first
// starts itself again to write the payload, then writes a project beside it and passes each
// command through Best to Run, which spawns it, waits and returns its time and peak memory. The
// ratios of those figures decide the exit status: 0 when every goal tested is met, 1 when one is
// missed, 2 when an exception ends the run. A comparison whose tool is absent is skipped and
// leaves the status alone. All files live in one temporary folder, removed at the end.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using vantro::bench::OnPath;
using vantro::bench::WriteFile;
using vantro::bench::WritePayload;

struct TRun {
  double Seconds = 0;
  long PeakKb = 0;
};

// Runs a program (argv[0] looked up in PATH) and measures its wall time and peak memory.
TRun Run(const std::vector<std::string>& command) {
  std::vector<char*> argv;
  // The pointers borrow the strings of command, which therefore has to stay alive and unchanged
  // until the spawn; the cast only satisfies the signature of posix_spawnp.
  for (const std::string& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Only standard output is discarded, to keep it out of the figures; error messages still reach
  // the terminal.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
    throw std::runtime_error("cannot start " + command[0]);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  rusage usage{};
  // wait4 reports the usage of this one child, where getrusage with RUSAGE_CHILDREN would give the
  // largest peak of all children so far, the payload's maker included. A signal or a nonzero exit
  // code raises, so a failed run never counts as a fast one.
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error(command[0] + " failed");
  TRun run;
  run.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Linux gives ru_maxrss in kilobytes.
  run.PeakKb = usage.ru_maxrss;
  return run;
}

// Keeps the shortest time but the highest peak, which may come from different rounds: 3.0 s with
// 40,000 KB and 2.5 s with 38,000 KB give 2.5 s and 40,000 KB.
TRun Best(int rounds, const std::vector<std::string>& command) {
  TRun best{1e9, 0};
  for (int i = 0; i < rounds; ++i) {
    const TRun run = Run(command);
    if (run.Seconds < best.Seconds) best.Seconds = run.Seconds;
    best.PeakKb = std::max(best.PeakKb, run.PeakKb);
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  // The payload is made by a child: a process started by this one begins with this one's peak
  // memory on its account, which would then be counted as vantroit's.
  if (argc == 3 && std::string(argv[1]) == "--payload") {
    // This runs outside the try block: an exception ends the child abnormally, which Run in the
    // parent turns into an error.
    WritePayload(argv[2]);
    return 0;
  }
  const fs::path folder =
      fs::temp_directory_path() / ("vantro-bench-build-" + std::to_string(getpid()));
  int status = 0;
  try {
    const fs::path payload = folder / "payload";
    // Has to come before the files below, since creating the payload's folder also creates its
    // parent.
    Run({argv[0], "--payload", payload.string()});
    WriteFile(folder / "UnVantro.exe", "MZ");
    WriteFile(folder / "project.toml",
              "[package]\nui_texts = '" VANTRO_SOURCE_DIR
              "/examples/demo/ui-en.txt'\n"
              "[product]\nname = 'Bench'\nrelease_date = 2026-12-20\n"
              "[folders]\napp = '%PROGRAMFILES%\\Bench'\n"
              "[catalog]\nuninstaller = 'UnVantro.exe'\n"
              "[[components]]\nname = 'All'\n"
              "folders = [{ path = '%APPFOLDER%', source_dir = 'payload' }]\n");
    const std::string package = (folder / "bench.pkg").string();
    const double payloadMb = (256.0 * 1024 * 1024 + 10000.0 * 4096) / (1 << 20);
    std::printf("payload: one 256 MB file and 10,000 files of 4 KB in 100 folders (%.0f MB)\n",
                payloadMb);

    const TRun ours = Best(3, {VANTROIT_PATH, "build", (folder / "project.toml").string(),
                               "--package-only", "-o", package});
    // Read before the next build, which writes to the same path.
    const double packageMb = double(fs::file_size(package)) / (1 << 20);
    const TRun single = Best(1, {VANTROIT_PATH, "build", (folder / "project.toml").string(),
                                 "--package-only", "-o", package, "-j", "1"});
    std::printf("  vantroit build, every core          %6.2f s  (package %.1f MB, peak %.1f MB)\n",
                ours.Seconds, packageMb, double(ours.PeakKb) / 1024);
    std::printf(
        "  vantroit build -j 1                 %6.2f s  (%.1f times the time on every core)\n",
        single.Seconds, single.Seconds / ours.Seconds);

    if (OnPath("pigz") && OnPath("tar")) {
      // The shell returns the status of pigz, the last command of the pipe.
      const std::string pipeline = "tar cf - -C '" + payload.string() + "' . | pigz -6 > '" +
                                   (folder / "payload.tgz").string() + "'";
      const TRun floor = Best(3, {"sh", "-c", pipeline});
      const double ratio = ours.Seconds / floor.Seconds;
      std::printf("  tar cf - | pigz -6 (the floor)      %6.2f s  (%.1f MB)\n", floor.Seconds,
                  double(fs::file_size(folder / "payload.tgz")) / (1 << 20));
      std::printf("  vantroit / pigz floor               %6.2f    (goal <= 1.3)\n", ratio);
      if (ratio > 1.3) status = 1;
    } else {
      std::printf("  pigz or tar is not installed: the comparison with the floor is skipped\n");
    }

    if (OnPath("makensis")) {
      WriteFile(folder / "bench.nsi", "SetCompressor zlib\nOutFile '" +
                                          (folder / "nsis.exe").string() +
                                          "'\nSection\nSetOutPath $INSTDIR\nFile /r '" +
                                          payload.string() + "/*'\nSectionEnd\n");
      const TRun nsis = Best(1, {"makensis", "-V1", (folder / "bench.nsi").string()});
      // Inverted compared with the floor's ratio, so larger is better: 50 s against 5 s gives 10
      // and just passes.
      const double ratio = nsis.Seconds / ours.Seconds;
      std::printf("  makensis, zlib                      %6.2f s\n", nsis.Seconds);
      std::printf("  makensis / vantroit                 %6.2f    (goal >= 10)\n", ratio);
      if (ratio < 10) status = 1;
    } else {
      std::printf("  makensis is not installed (Debian's nsis): that comparison is skipped\n");
    }
    std::printf("  peak resident memory of vantroit    %6.1f MB (goal < 64 MB)\n",
                double(ours.PeakKb) / 1024);
    if (ours.PeakKb >= 64 * 1024) status = 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench_vantroit_build: %s\n", error.what());
    status = 2;
  }
  // With an error code a failed removal does not throw, and the status already decided stands.
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  return status;
}
