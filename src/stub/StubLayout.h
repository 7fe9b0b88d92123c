// The layout of SETUP.EXE: the stub, the engine and the package in one file. Shared by the stub,
// which reads it from its own file, and by vantroit, which writes it.
//
//   0      64  DOS header; e_lfanew (at 60) holds ProgramHeaderOffset
//   64     80  the linker's DOS program, then zeros
//   144     4  int32 DataStart: file offset of the package data (the engine reads it here)
//   148     4  StubMagic "VtrS"
//   152     4  int32 EngineOffset: where the engine's program file lies in SETUP.EXE
//   156     4  int32 EngineSize: its length in bytes
//   160     4  int32 FileSize: the length of the whole SETUP.EXE as written (volume 1)
//   164     4  uint32 Checksum: the CRC-32 of the first FileSize bytes, with this field, the
//              optional header's CheckSum and its certificate table entry read as zeros
//              (stub/SetupChecksum.h); the stub checks it before it writes anything
//   168   ...  the stub's program header (PE signature, file header, optional header, sections
//              table), moved here by vantroit from where the linker put it, so that the loader
//              never reads the bytes from 144 to 167
//   ...        the stub's sections, as linked
//   EngineOffset   the engine (Setup.exe), byte for byte
//   DataStart      the package data: VolumeSize, header blocks, support files, catalog, stored
//                  files; further volumes lie beside SETUP.EXE as SETUP.002, SETUP.003, ...
// DataStart is at or after EngineOffset + EngineSize. All integers are little-endian.
#pragma once

#include <stdint.h>

namespace vantro::stub {

inline constexpr uint32_t DosLfanewOffset = 60;
inline constexpr uint32_t DataStartOffset = 144;
inline constexpr uint32_t MagicOffset = 148;
inline constexpr uint32_t EngineOffsetOffset = 152;
inline constexpr uint32_t EngineSizeOffset = 156;
inline constexpr uint32_t FileSizeOffset = 160;
inline constexpr uint32_t ChecksumOffset = 164;
inline constexpr uint32_t ProgramHeaderOffset = 168;
// "VtrS" read as a little-endian int32.
inline constexpr uint32_t StubMagic = 'V' | 't' << 8 | 'r' << 16 | uint32_t('S') << 24;

// The name the engine gets in its folder under the temporary folder.
inline constexpr const char* EngineFileName = "Setup.exe";

// The engine runs with TMP and TEMP naming that folder, so that the files it unpacks for itself
// land there too. These hold what TMP and TEMP named before: "+" and the text, or "-" when the
// variable was not set. The engine sets them back from these once it has found its temporary
// folder, for the programs it starts.
inline constexpr const char* UserTmpVariable = "VANTRO_USER_TMP";
inline constexpr const char* UserTempVariable = "VANTRO_USER_TEMP";

}  // namespace vantro::stub
