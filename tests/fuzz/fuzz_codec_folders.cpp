// The component folders' codec (catalog section 3) and the folder entries' codec on arbitrary
// bytes. With the first byte's high bit set, the rest is one folder's entries as they lie in
// their string; clear, the first byte is the number of components and the next two the number
// of files, and the rest is the section. Every folder's entries the section holds go through
// the entries' codec too.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "RoundTrip.h"
#include "package/CatalogFolders.h"

namespace {

using vantro::fuzz::Check;

void CheckEntriesRoundTrip(std::string_view bytes) {
  std::optional<std::vector<vantro::TFolderEntry>> first;
  try {
    first = vantro::DecodeEntries(bytes);
  } catch (const vantro::Exception&) {
    return;
  }
  const std::string encoded = vantro::EncodeEntries(*first);
  Check(vantro::DecodeEntries(encoded) == *first);
  Check(vantro::EncodeEntries(vantro::DecodeEntries(encoded)) == encoded);
}

void CheckFolderEntries(const vantro::TFolderRecord& folder) {
  CheckEntriesRoundTrip(folder.Entries);
  for (const vantro::TFolderRecord& subfolder : folder.Folders) CheckFolderEntries(subfolder);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  if (data[0] & 0x80) {
    CheckEntriesRoundTrip(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
    return 0;
  }
  const size_t components = data[0];
  const size_t files = data[1] | size_t(data[2]) << 8;
  const auto decode = [&](vantro::TPlainReader& reader) {
    return vantro::DecodeComponentFolders(reader, components, files);
  };
  const auto encode = [](const std::vector<vantro::TFolderRecord>& roots) {
    for (const vantro::TFolderRecord& root : roots) CheckFolderEntries(root);
    return vantro::EncodeComponentFolders(roots);
  };
  vantro::fuzz::CheckRoundTrip(std::string_view(reinterpret_cast<const char*>(data) + 3, size - 3),
                               decode, encode);
  return 0;
}
