// The registry data's codec (catalog section 4) on arbitrary bytes: what DecodeRegistryData
// reads, EncodeRegistryData writes back to the same keys and operations. The encoder writes the
// value name before every value and drops the records that do nothing (unknown codes, value
// names no value uses), so operations are compared by what they write: their kind, key, value
// name (for the operations that write a value), text and number, not by their positions or the
// index of their value name.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "RoundTrip.h"
#include "package/RegistryData.h"

namespace {

using vantro::fuzz::Check;

void CheckSameData(const vantro::TRegistryData& a, const vantro::TRegistryData& b) {
  Check(a.Keys.size() == b.Keys.size());
  for (size_t i = 0; i < a.Keys.size(); ++i) {
    Check(a.Keys[i].Parent == b.Keys[i].Parent && a.Keys[i].Name == b.Keys[i].Name);
    Check(a.Keys[i].KnownRoot == b.Keys[i].KnownRoot);
    Check(a.Keys[i].CurrentUser == b.Keys[i].CurrentUser);
  }
  Check(a.Operations.size() == b.Operations.size());
  for (size_t i = 0; i < a.Operations.size(); ++i) {
    const vantro::TRegistryOperation& x = a.Operations[i];
    const vantro::TRegistryOperation& y = b.Operations[i];
    Check(x.Kind == y.Kind && x.Key == y.Key && x.Text == y.Text && x.Number == y.Number);
    // Opening or recording a key writes under no value name.
    using TKind = vantro::TRegistryOperation::TKind;
    if (x.Kind != TKind::OpenKey && x.Kind != TKind::RecordKey)
      Check(a.ValueNames.at(x.ValueName) == b.ValueNames.at(y.ValueName));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  vantro::TRegistryData first;
  try {
    first = vantro::DecodeRegistryData(bytes);
  } catch (const vantro::EPackageError&) {
    return 0;
  }
  const std::string encoded = vantro::EncodeRegistryData(first);
  const vantro::TRegistryData second = vantro::DecodeRegistryData(encoded);
  CheckSameData(first, second);
  Check(vantro::EncodeRegistryData(second) == encoded);
  // The section around the block.
  vantro::fuzz::CheckRoundTrip(
      vantro::EncodeRegistrySection(encoded),
      [](vantro::TPlainReader& reader) { return vantro::DecodeRegistrySection(reader); },
      [](const std::string& block) { return vantro::EncodeRegistrySection(block); });
  return 0;
}
