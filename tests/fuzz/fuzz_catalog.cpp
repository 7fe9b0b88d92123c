// The catalog readers on arbitrary bytes. The first byte chooses what runs: 0 reads all seven
// sections in order; 1 to 7 runs that reader alone, after a fixed catalog of two components
// and four files. Whatever is accepted must hold what later steps rely on.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "model/Catalog.h"
#include "model/RunState.h"
#include "shared/Exceptions.h"
#include "vantroit/writer/CatalogWriter.h"

namespace {

using namespace vantro;

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckFolder(const TCatalog& catalog, const TComponentFolder& folder) {
  for (const TFolderEntry& entry : DecodeEntries(folder.Entries)) {
    if (entry.Kind == TEntryKind::File) Check(entry.FileNumber < catalog.FileCount());
    if (entry.Kind == TEntryKind::Shortcut) Check(entry.Target < catalog.FileCount());
    if (entry.Kind != TEntryKind::File)
      Check(entry.IconFile == kNoFile || entry.IconFile < catalog.FileCount());
  }
  for (size_t i = 0; i < folder.Count(); ++i) CheckFolder(catalog, folder.Folder(i));
}

void CheckCatalog(const TCatalog& catalog) {
  for (const auto& component : catalog.Components) {
    for (size_t i = 0; i < component->DependencyCount; ++i)
      Check(component->Dependencies[i] < catalog.Components.size());
    CheckFolder(catalog, component->RootFolder);
  }
  for (const auto& line : catalog.FileTypes) {
    Check(line.Text == line.Type->DisplayText());
    for (const auto& action : line.Type->Actions)
      Check(action.Action->Program == kNoFile || action.Action->Program < catalog.FileCount());
  }
  TRunState state;
  state.Reset(catalog);
  Check(state.InstalledPaths.size() == catalog.FileCount());
  Check(state.InstalledBefore.size() == catalog.Components.size());
}

std::string FixedPrefix() {
  std::string bytes = vantro::EncodeComponents({{.Name = "A"}, {.Name = "B"}});
  vantroit::TCatalogDef catalogDef;
  catalogDef.SupportFiles = {{}};
  catalogDef.FileNames = {"a", "b", "u"};
  catalogDef.StoredFiles = {{}, {}, {}};
  vantroit::TPackageLayout layout;
  layout.SupportFileCount = 1;
  layout.StoredFiles.resize(3);
  return bytes + vantroit::EncodeFileTable(catalogDef, layout);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const std::string prefix = FixedPrefix();
  const int choice = data[0] % 8;
  std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  TInstallFolders folders;
  folders.ReadAppFolders({"C:\\App", "%WINDOWS%\\Shared", ""}, {"A", "B", "C"});
  TCatalog catalog;
  try {
    if (choice == 0) {
      TBufferReader reader(bytes);
      catalog.Read(reader, 2, folders);
    } else {
      if (choice > 2) {
        TBufferReader setup(prefix);
        catalog.ReadComponents(setup);
        catalog.ReadFileTable(setup, 1);
      }
      TBufferReader reader(bytes);
      switch (choice) {
        case 1:
          catalog.ReadComponents(reader);
          break;
        case 2:
          catalog.ReadFileTable(reader, 2);
          break;
        case 3:
          catalog.ReadComponentFolders(reader, folders);
          break;
        case 4:
          catalog.ReadRegistryData(reader);
          break;
        case 5:
          catalog.ReadFileTypes(reader);
          break;
        case 6:
          catalog.ReadFinishOptions(reader);
          break;
        case 7:
          catalog.ReadLogOptions(reader);
          break;
      }
    }
  } catch (const Exception&) {
    return 0;
  }
  CheckCatalog(catalog);
  catalog.ReexpandComponentFolders(folders);
  return 0;
}
