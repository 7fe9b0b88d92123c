// The catalog tables of a project file. A project without a [catalog] table writes no catalog.
//
//   [catalog]        uninstaller (file: the last file of the package; without it, our own
//                    UnVantro.exe when vantroit found one),
//                    register_file_types (bool: the initial tick of every file type)
//   [[files]]        the stored files: source (file), name (its name in the package; default the
//                    source's file name)
//   [[components]]   name, description, selected, optional (bools), depends (names of other
//                    components), folders (array of folder tables)
//     folder table   path (a top-level folder, usually beginning with a placeholder) or name (a
//                    subfolder); files (names, or tables {name, overwrite 0..3, self_register}),
//                    shortcuts ({target, name, description, arguments, icon_file, icon_index}),
//                    urls ({url, name, icon_file, icon_index}), folders (subfolders),
//                    source_dir (a folder on disk walked into this one, vantroit/writer/
//                    SourceTree.h) with include and exclude (arrays of glob patterns)
//   [[registry]]     root ("HKEY_CURRENT_USER" or "HKEY_LOCAL_MACHINE"), key (subkeys joined by
//                    "\"), record_key (bool: the uninstaller removes the whole key), values
//                    ({name, string} or {name, dword} or {name} to record without writing)
//   [[file_types]]   extension, description, icon_file, icon_index, actions ({verb, program,
//                    arguments})
//   [finish]         restart, open_menu_folder, keep_page (bools), run (file), run_params
//   [log]            command (file), command_params, uninstall_shortcut (bool)
//
// Files are named by their package names: the support files, the stored files and the
// uninstaller. Dates (DOS form, local time), versions (from the version resource) and, for
// support files, sizes and CRCs are taken from the files themselves.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "vantroit/writer/CatalogWriter.h"
#include "vantroit/writer/Project.h"

namespace vantroit {

struct TCatalogProject {
  TCatalogDef Contents;
  std::vector<std::string> StoredPaths;  // in file order, the uninstaller last
  std::vector<int64_t> StoredSizes;      // as measured when the project was read
  // The source directories walked, each with the place that names it ("p.toml:12: ...").
  std::vector<std::pair<std::string, std::string>> SourceDirs;
  // What is allowed but likely a mistake ("p.toml:12: KEY: ..."): a pattern that takes nothing.
  std::vector<std::string> Warnings;
};

// The support files as they lie in the package: their package names and paths.
struct TSupportFileList {
  std::vector<std::string> Names;
  std::vector<std::string> Paths;
};

// Reads the catalog tables; nothing when the project has no [catalog] table. Raises
// EProjectError naming file, line and key.
std::optional<TCatalogProject> LoadCatalogProject(const TProjectTable& root,
                                                  const std::string& projectFolder,
                                                  const TSupportFileList& supportFiles,
                                                  const std::string& defaultUninstaller = {});

// Adds the catalog sections and the stored files to the writer.
void ApplyCatalog(const TCatalogProject& catalog, TPackageWriter& writer);

// The DOS date and time (date high, time low) of a file's last change, in local time.
uint32_t DosFileDate(const std::string& path);

}  // namespace vantroit
