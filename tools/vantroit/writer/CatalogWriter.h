// Encoders of the seven catalog sections, byte for byte as the catalog readers read them
// (model/Catalog.h has the map), and AddCatalog, which adds all seven to a package writer.
// Texts that the format cannot hold (longer than a length byte counts, holding an end mark)
// raise vantro::EConvertError naming the field.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/Catalog.h"
#include "model/CatalogEntries.h"
#include "vantroit/writer/PackageWriter.h"

namespace vantroit {

struct TComponentDef {
  bool Selected = false;
  bool Optional = false;
  std::string Name;
  std::string Description;
  std::vector<uint8_t> Dependencies;  // component numbers
};

// A folder of a component's tree. The roots' names are ignored: a root is the component's
// root folder, and its subfolders are the top-level folders.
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

struct TFileTypeActionDef {
  std::string Verb;
  uint16_t Program = vantro::kNoFile;
  std::string Arguments;
};

struct TFileTypeDef {
  std::string Description;
  std::string Extension;
  uint16_t IconFile = vantro::kNoFile;
  uint8_t IconIndex = 0;
  std::vector<TFileTypeActionDef> Actions;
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
  std::string RegistryData;
  bool RegisterFileTypes = false;
  std::vector<TFileTypeDef> FileTypes;
  uint8_t CompletionFlags = 0;
  uint16_t RunFile = 0;
  std::string RunParams;
  uint16_t LogCommandFile = 0;
  std::string LogCommandParams;
  uint8_t UninstallShortcut = 0;
};

std::string EncodeEntries(const std::vector<vantro::TFolderEntry>& entries);
std::string EncodeComponents(const std::vector<TComponentDef>& components);
std::string EncodeFileTable(const TCatalogDef& catalog, const TPackageLayout& layout);
std::string EncodeComponentFolders(const std::vector<TFolderDef>& roots);
std::string EncodeRegistryData(const std::string& data);
std::string EncodeFileTypes(bool registerTypes, const std::vector<TFileTypeDef>& types);
std::string EncodeFinishOptions(uint8_t completionFlags, uint16_t runFile,
                                const std::string& runParams);
std::string EncodeLogOptions(uint16_t logCommandFile, const std::string& logCommandParams,
                             uint8_t uninstallShortcut);

// Adds the seven sections in their order. The file table takes the stored files' offsets, sizes
// and CRCs from the layout when the package is written; the writer must hold exactly as many
// stored files as catalog.FileNames names.
void AddCatalog(TPackageWriter& writer, TCatalogDef catalog);

}  // namespace vantroit
