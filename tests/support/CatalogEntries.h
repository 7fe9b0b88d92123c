// Folder entries of a catalog as the tests of the catalog readers and the installation run write
// them.
#pragma once

#include <cstdint>

#include "package/CatalogFolders.h"

namespace vantro::testsupport {

// An entry that installs stored file `number` with the overwrite mode given.
inline TFolderEntry FileEntry(uint16_t number, uint8_t overwrite = 0, bool selfRegister = false) {
  TFolderEntry entry;
  entry.Kind = TEntryKind::File;
  entry.FileNumber = number;
  entry.Overwrite = overwrite;
  entry.SelfRegister = selfRegister;
  return entry;
}

}  // namespace vantro::testsupport
