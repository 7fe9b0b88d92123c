// The package data after VolumeSize: header blocks, the script they carry, and the support files.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "package/HeaderBlocks.h"
#include "package/SettingsScript.h"
#include "package/unZLIB.h"
#include "shared/Exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vantro::TBufferReader reader(std::string_view(reinterpret_cast<const char*>(data), size));
  try {
    const vantro::THeaderBlocks header = vantro::ReadHeaderBlocks(reader);
    vantro::TSettingsScript script(header.Script);
    const vantro::TScriptFields fields =
        vantro::ReadScriptFields(script, header.UseBackground != 0);
    for (const std::string* name : {&fields.IconFile, &fields.ReadmeFile, &fields.LicenseFile,
                                    &fields.SupportDllFile, &fields.BackImageFile})
      if (!name->empty()) vantro::ReadCompressedBlock(reader, vantro::kSupportFileBlock);
  } catch (const vantro::Exception&) {
    // Damaged data is reported, never a crash.
  }
  return 0;
}
