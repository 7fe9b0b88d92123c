// The catalog as vantroit writes it: the seven sections' contents in one definition, and
// AddCatalog, which adds the sections to a package writer through their codecs
// (package/Catalog*.h, package/RegistryData.h). Texts that the format cannot hold (longer than a
// length byte counts, holding an end mark) raise vantro::EConvertError naming the field.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/Catalog.h"
#include "package/CatalogComponents.h"
#include "package/CatalogFileTypes.h"
#include "package/CatalogFinishOptions.h"
#include "package/CatalogFolders.h"
#include "package/CatalogLogOptions.h"
#include "package/RegistryData.h"
#include "vantroit/writer/PackageWriter.h"

namespace vantroit {

// The section records as a project defines them.
using TComponentDef = vantro::TComponentRecord;
using TFileTypeDef = vantro::TFileTypeRecord;
using TFileTypeActionDef = vantro::TFileTypeActionRecord;

// A folder of a component's tree, its entries not yet encoded. The roots' names are ignored: a
// root is the component's root folder, and its subfolders are the top-level folders.
struct TFolderDef {
  std::string Name;
  std::vector<TFolderDef> Folders;
  std::vector<vantro::TFolderEntry> Entries;
};

// Metadata of one file of the file table.
struct TFileMetadata {
  uint32_t Date = 0;  // DOS date in the high 16 bits, DOS time in the low 16 bits
  vantro::TFileVersion Version;
};

// A support file's row of the file table: it lies in the temporary folder (offset -1).
struct TSupportFileRow {
  TFileMetadata Metadata;
  uint32_t Size = 0;
  uint32_t Crc = 0;
};

struct TCatalogDef {
  std::vector<TComponentDef> Components;
  // The file table: one row per support file, then the stored files in the order they were
  // added to the writer, each with its name and metadata (offset, size and CRC come from the
  // layout the writer gives).
  std::vector<TSupportFileRow> SupportFiles;
  std::vector<std::string> FileNames;
  std::vector<TFileMetadata> StoredFiles;
  std::vector<TFolderDef> Folders;  // one root per component
  std::string RegistryData;         // the block's bytes (vantro::EncodeRegistryData)
  bool RegisterFileTypes = false;
  std::vector<TFileTypeDef> FileTypes;
  uint8_t CompletionFlags = 0;
  uint16_t RunFile = 0;
  std::string RunParams;
  uint16_t LogCommandFile = 0;
  std::string LogCommandParams;
  uint8_t UninstallShortcut = 0;
};

// The file table with the stored files' offsets, sizes and CRCs from the layout. Stored file
// names must not be empty.
std::string EncodeFileTable(const TCatalogDef& catalog, const TPackageLayout& layout);
// The folder trees, each folder's entries encoded.
std::string EncodeComponentFolders(const std::vector<TFolderDef>& roots);

// Adds the seven sections in their order. The file table takes the stored files' offsets, sizes
// and CRCs from the layout when the package is written; the writer must hold exactly as many
// stored files as catalog.FileNames names.
void AddCatalog(TPackageWriter& writer, TCatalogDef catalog);

}  // namespace vantroit
