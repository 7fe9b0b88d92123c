// What the start-up makes of a package's texts before it shows them: the UI text table check,
// the product identity and release date from the settings script, and the temporary path of a
// support file named by the package, with and without double-byte rules.
#include <cstddef>
#include <cstdint>
#include <string>

#include "model/ProductIdentity.h"
#include "package/ExtractionRules.h"
#include "package/UITextCheck.h"
#include "shared/AnsiText.h"
#include "shared/Exceptions.h"
#include "shared/VantroTypes.h"
#include "support/DoubleByteRules.h"

namespace {

using vantro::testsupport::TDoubleByteRules;

void CheckSupportFilePath(const std::string& name) {
  const std::string temp = "C:\\Temp\\";
  int calls = 0;
  // The first few candidates are taken, as unrelated files in the folder would be.
  auto taken = [&](const std::string&) { return ++calls <= 3; };
  try {
    const std::string path = vantro::SupportFilePath(temp, name, taken);
    // The file stays directly in the temporary folder.
    if (path.compare(0, temp.size(), temp) != 0) __builtin_trap();
    if (vantro::ExtractFilePath(path) != temp) __builtin_trap();
  } catch (const vantro::EPackageError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  try {
    vantro::CheckUITexts(vantro::TUITexts(bytes));
  } catch (const vantro::EPackageError&) {
  }

  vantro::TSettingsScript script(bytes);
  const vantro::TScriptFields fields = vantro::ReadScriptFields(script, false);
  try {
    const vantro::TProductIdentity identity = vantro::ReadProductIdentity(fields);
    const std::string title = identity.ProductTitle();
    if (title.size() > identity.PublisherName.size() + identity.ProductName.size() +
                           identity.ProductVersion.size() + 2)
      __builtin_trap();
    identity.PublisherLine();
    vantro::DateOfDayNumber(identity.ReleaseDate);
  } catch (const vantro::EConvertError&) {
  }

  CheckSupportFilePath(bytes);
  static const TDoubleByteRules doubleByte;
  vantro::SetAnsiRules(&doubleByte);
  CheckSupportFilePath(bytes);
  vantro::SetAnsiRules(nullptr);
  return 0;
}
