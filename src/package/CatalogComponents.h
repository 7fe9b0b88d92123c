// Catalog section 1, the components (integers little-endian; "string" is a compressed string,
// package/unZLIB.h):
//   1        N, the number of components
//   N x      string, one per component in number order:
//              1    flags: kComponentSelected, kComponentOptional (other bits ignored)
//              1+n  name (a length byte, then the name)
//              1    dependency count d
//              d    component numbers of the components this one needs, each below N
//              ...  description: the rest of the string
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "package/PlainReader.h"

namespace vantro {

struct TComponentRecord {
  bool Selected = false;
  bool Optional = false;
  std::string Name;
  std::string Description;
  std::vector<uint8_t> Dependencies;  // component numbers

  bool operator==(const TComponentRecord&) const = default;
};

// Reads the section; a record cut short or a dependency on a component the package does not have
// raises EPackageError naming the component.
std::vector<TComponentRecord> DecodeComponents(TPlainReader& package);

// The section's bytes. More than kMaxComponents components, a name longer than a length byte
// counts or more than 255 dependencies raise EConvertError. Dependencies are written as they are.
std::string EncodeComponents(const std::vector<TComponentRecord>& components);

}  // namespace vantro
