// Catalog section 4, the registry data: one compressed string (package/unZLIB.h), kept whole
// and decoded when needed. Its bytes: root records back to back, each
//   1          marker byte (not examined)
//   text run   root name, "HKEY_CURRENT_USER" or "HKEY_LOCAL_MACHINE" (any case)
//   records    the root key's content, ended by 255
// A text run is a run of bytes 32 to 254, ended by the first byte below 32 or equal to 255
// (which is read next as a code). Key content is a sequence of records, each a code byte:
//   1   text run subkey name, then the subkey's content ended by 255 (codes: TRegistryCode)
//   2   text run value name: the current value name of this key level
//   3   record the current value name without writing
//   4   text run string data (REG_SZ, its leading placeholder expanded when written)
//   5   4 bytes DWORD, little-endian
//   31  record the whole key
//   255 end of the current key
//   any other code byte is skipped.
// DecodeRegistryData turns the block into the operations it stands for, in order, so that the
// run and vantroit inspect read it alike; EncodeRegistryData writes them back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "package/PackageFormat.h"
#include "package/PlainReader.h"

namespace vantro {

struct TRegistryOperation {
  enum class TKind {
    OpenKey,      // code 1: open or create the key
    RecordValue,  // code 3: record the current value name
    StringValue,  // code 4: write Text under the current value name
    DwordValue,   // code 5: write Number under the current value name
    RecordKey,    // code 31: record the key as a whole
  };
  TKind Kind = TKind::OpenKey;
  size_t Key = 0;        // index into TRegistryData::Keys: the key opened or written to
  size_t ValueName = 0;  // index into TRegistryData::ValueNames; 0 is the empty name
  std::string Text;
  uint32_t Number = 0;
  size_t EndPosition = 0;  // 0-based position after the record, for progress
};

// Keys and value names are held once and referred to by index, so that the decoded form stays
// proportional to the block however deep its keys nest.
struct TRegistryData {
  struct TKey {
    static constexpr size_t NoParent = size_t(-1);
    size_t Parent = NoParent;  // NoParent for a root
    std::string Name;          // the root's name as written, or the subkey's name
    // Whether the root is one of the two the run writes under (records under another root are
    // read over but not carried out), and which.
    bool KnownRoot = false;
    bool CurrentUser = false;
  };

  std::vector<TKey> Keys;
  std::vector<std::string> ValueNames{std::string()};
  std::vector<TRegistryOperation> Operations;

  // The root's name, then "\" and each subkey down to the key.
  std::string KeyPath(size_t key) const;
  const TKey& Root(size_t key) const;
};

// Decodes the block; never reads outside it, and a record cut short by the block's end ends
// the decoding. Keys nested deeper than kMaxRegistryDepth (package/PackageFormat.h) raise
// EPackageError; a key name longer than the registry allows is read as it is.
TRegistryData DecodeRegistryData(std::string_view data);

// The block that DecodeRegistryData reads back to the same keys and operations (EndPosition
// aside): each root record with marker 0, its name and its key's records in order; every value
// operation preceded by the value name it is under (code 2); every key closed by 255. The keys
// and operations must be in the order decoding gives them, and every text must be a text run:
// anything else raises EConvertError.
std::string EncodeRegistryData(const TRegistryData& data);

// The section: the block, decoded once so that a block the run could not carry out rejects the
// package when its catalog is read.
std::string DecodeRegistrySection(TPlainReader& package);
std::string EncodeRegistrySection(std::string_view data);

}  // namespace vantro
