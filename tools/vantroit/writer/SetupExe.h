// SETUP.EXE: the stub, the engine and the package in one file (layout in stub/StubLayout.h). The
// stub's program header is moved past the bytes 144..167 that the package and the stub's own
// record use, so the loader never reads them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "vantroit/writer/PackageWriter.h"

namespace vantroit {

// The two programs, as file contents.
struct TSetupPrograms {
  std::string Stub;
  std::string Engine;
};

// Reads the stub and the engine from their files; raises vantro::Exception naming the file.
TSetupPrograms LoadSetupPrograms(const std::string& stubPath, const std::string& enginePath);

// The stub, moved into the SETUP.EXE layout, followed by the engine: the bytes before DataStart.
// DataStart and the file length are left zero. Raises vantro::Exception when the stub or the
// engine is no program file, or the stub's header cannot be moved.
std::string ComposeSetupProgram(const TSetupPrograms& programs);

// Sets up the writer to write SETUP.EXE: the composed program, then the package, sealed with its
// checksum. The writer's Write and WriteToMemory then give the whole file (and its further
// volumes).
void MakeSetupExe(TPackageWriter& writer, const TSetupPrograms& programs);

// SETUP.EXE's checksum (stub/SetupChecksum.h) over the first fileSize bytes of its volume 1.
// Raises vantro::Exception when the bytes are too few.
uint32_t SetupExeChecksum(std::string_view bytes, uint32_t fileSize);
// Stores the checksum of the bytes up to the record's FileSize in the record.
void SealSetupExe(std::string& volume1);
// The same on a file; raises vantro::Exception naming it on any failure.
void SealSetupExeFile(const std::string& path);

// What the stub's record says, read from the first bytes of a file (at least 168); nothing for a
// bare package.
struct TSetupExeRecord {
  int32_t DataStart = 0;
  int32_t EngineOffset = 0;
  int32_t EngineSize = 0;
  int32_t FileSize = 0;
  uint32_t Checksum = 0;
};
std::optional<TSetupExeRecord> ReadSetupExeRecord(std::string_view head);

}  // namespace vantroit
