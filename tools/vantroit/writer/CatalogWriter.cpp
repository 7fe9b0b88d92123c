#include "vantroit/writer/CatalogWriter.h"

#include "package/CatalogFileTable.h"
#include "shared/Exceptions.h"

namespace vantroit {

namespace {

vantro::TFolderRecord FolderRecord(const TFolderDef& folder) {
  vantro::TFolderRecord record;
  record.Name = folder.Name;
  record.Entries = vantro::EncodeEntries(folder.Entries);
  for (const TFolderDef& subfolder : folder.Folders)
    record.Folders.push_back(FolderRecord(subfolder));
  return record;
}

class TFileTableSection : public TCatalogSection {
 public:
  explicit TFileTableSection(const TCatalogDef& catalog) : Catalog(catalog) {}
  std::string Encode(const TPackageLayout& layout) const override {
    return EncodeFileTable(Catalog, layout);
  }

 private:
  TCatalogDef Catalog;
};

}  // namespace

std::string EncodeFileTable(const TCatalogDef& catalog, const TPackageLayout& layout) {
  if (catalog.FileNames.size() != catalog.StoredFiles.size() ||
      catalog.FileNames.size() != layout.StoredFiles.size())
    throw vantro::Exception("The file table names " + std::to_string(catalog.FileNames.size()) +
                            " files, but the package stores " +
                            std::to_string(layout.StoredFiles.size()));
  if (catalog.SupportFiles.size() != size_t(layout.SupportFileCount))
    throw vantro::Exception("The file table has " + std::to_string(catalog.SupportFiles.size()) +
                            " support file rows, but the package has " +
                            std::to_string(layout.SupportFileCount) + " support files");
  for (const std::string& name : catalog.FileNames)
    if (name.empty() || name.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
      throw vantro::EConvertError("The stored file name \"" + name +
                                  "\" is empty or holds a line break or a zero byte");
  vantro::TFileTable table;
  table.ExtractedCount = catalog.SupportFiles.size();
  table.FileNames = catalog.FileNames;
  for (const TSupportFileRow& row : catalog.SupportFiles) {
    table.FileOffsets.push_back(vantro::kFileInTempFolder);
    table.FileDates.push_back(row.Metadata.Date);
    table.FileVersions.push_back(row.Metadata.Version);
    table.FileSizes.push_back(row.Size);
    table.FileCrcs.push_back(row.Crc);
  }
  for (size_t i = 0; i < catalog.FileNames.size(); ++i) {
    table.FileOffsets.push_back(layout.StoredFiles[i].Offset);
    table.FileDates.push_back(catalog.StoredFiles[i].Date);
    table.FileVersions.push_back(catalog.StoredFiles[i].Version);
    table.FileSizes.push_back(static_cast<uint32_t>(layout.StoredFiles[i].Size));
    table.FileCrcs.push_back(layout.StoredFiles[i].Crc);
  }
  return vantro::EncodeFileTable(table);
}

std::string EncodeComponentFolders(const std::vector<TFolderDef>& roots) {
  std::vector<vantro::TFolderRecord> records;
  for (const TFolderDef& root : roots) records.push_back(FolderRecord(root));
  return vantro::EncodeComponentFolders(records);
}

void AddCatalog(TPackageWriter& writer, TCatalogDef catalog) {
  writer.AddCatalogSection(vantro::EncodeComponents(catalog.Components));
  const std::string folders = EncodeComponentFolders(catalog.Folders);
  const std::string registry = vantro::EncodeRegistrySection(catalog.RegistryData);
  const std::string types = vantro::EncodeFileTypes({catalog.RegisterFileTypes, catalog.FileTypes});
  const std::string finish =
      vantro::EncodeFinishOptions({catalog.CompletionFlags, catalog.RunFile, catalog.RunParams});
  const std::string log = vantro::EncodeLogOptions(
      {catalog.LogCommandFile, catalog.LogCommandParams, catalog.UninstallShortcut});
  writer.AddCatalogSection(std::make_unique<TFileTableSection>(catalog));
  writer.AddCatalogSection(folders);
  writer.AddCatalogSection(registry);
  writer.AddCatalogSection(types);
  writer.AddCatalogSection(finish);
  writer.AddCatalogSection(log);
}

}  // namespace vantroit
