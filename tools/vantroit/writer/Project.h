// The project file of `vantroit build`: a TOML file naming what goes into a package. Paths in it
// are relative to the project file's folder; texts are UTF-8 and go into the package as
// Windows-1252.
//
//   [package]        ui_texts (file, one UI text per line), volume_size (bytes per volume, 0 =
//                    one file), paint_gradient (bool)
//   [product]        publisher, publisher_url, name, url, version, release_date (a TOML date or
//                    the days since 30 December 1899), info
//   [support_files]  icon, readme, license, support_dll (files; absent or "" = none)
//   [folders]        app, app_common, app_menu
//   [identity]       fields (the identity page's fields: bits 1, 2, 4 and 8)
//   [background]     optional; when present the background window is used: image, top_caption,
//                    bottom_caption, color_top, color_bottom, top_shadow_color,
//                    bottom_shadow_color ("#RRGGBB"), image_transparent, top_shadow,
//                    bottom_shadow (bool), top_font and bottom_font (tables: name, color, size,
//                    bold, italic, underline, strikeout)
//   catalog tables   [catalog], [[files]], [[components]], [[registry]], [[file_types]],
//                    [finish], [log]: see vantroit/writer/CatalogProject.h
//
// Every error names the file, the line and the key.
#pragma once

#include <toml++/toml.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "package/HeaderBlocks.h"
#include "package/SettingsScript.h"
#include "shared/Exceptions.h"
#include "vantroit/writer/PackageWriter.h"

namespace vantroit {

class EProjectError : public vantro::Exception {
 public:
  using vantro::Exception::Exception;
};

// Reads typed values from one table of a project file, with errors that say where.
class TProjectTable {
 public:
  // name is the table's dotted path ("product", "background.top_font"); table may be null for
  // an absent table, whose keys then all read as absent.
  TProjectTable(std::string file, std::string name, const toml::table* table);

  bool Has(std::string_view key) const;
  // Absent keys give the fallback; a value of another type is an error. Strings are converted
  // to Windows-1252 (StringUtf8 leaves them as they are, for paths).
  std::string String(std::string_view key, std::string_view fallback = "") const;
  std::string StringUtf8(std::string_view key, std::string_view fallback = "") const;
  int64_t Integer(std::string_view key, int64_t fallback, int64_t min, int64_t max) const;
  bool Bool(std::string_view key, bool fallback = false) const;
  // A colour "#RRGGBB" as the package stores it (red in the low byte).
  uint32_t Color(std::string_view key, uint32_t fallback = 0) const;
  TProjectTable Table(std::string_view key) const;
  const toml::node* Node(std::string_view key) const;
  // Raises an error for any key not in the list (catches misspelt keys); section is the heading
  // of docs/project-file.md that lists the table's keys.
  void AllowOnly(std::initializer_list<std::string_view> keys, std::string_view section) const;

  [[noreturn]] void Fail(std::string_view key, const std::string& problem) const;
  // "file:line: table.key", as errors and warnings begin.
  std::string Where(std::string_view key) const;

  const std::string& File() const { return FilePath; }
  // The table's place in the project, as errors name it ("components[1].folders[0]").
  const std::string& Path() const { return Name; }
  const toml::table* Raw() const { return Data; }

 private:
  std::string FilePath;
  std::string Name;
  const toml::table* Data;
};

struct TCatalogProject;

struct TProject {
  std::string Path;      // of the project file
  std::string Folder;    // that paths are relative to
  toml::table Document;  // the whole file, for readers of further tables
  int32_t VolumeSize = 0;
  bool PaintGradient = false;
  std::string UITexts;      // Windows-1252, lines ended by CR LF
  std::string UITextsFile;  // where they were read from; empty for the built-in table
  vantro::TScriptFields Script;
  bool UseBackground = false;
  vantro::TBackgroundRecord Background;
  // Files for the support file roles (vantro::kSupportFiles); empty = none. Their package names
  // are their file names.
  std::string SupportFiles[vantro::kSupportFileKinds];
  // What the project may have meant otherwise, each beginning with the file, line and key; the
  // package is written all the same, unless `vantroit build --strict` makes them errors.
  std::vector<std::string> Warnings;
  // The catalog tables (vantroit/writer/CatalogProject.h); null when the project has none.
  std::shared_ptr<const TCatalogProject> Catalog;
};

// Reads and checks a project file (raises EProjectError).
// defaultUninstaller: the uninstaller the catalog stores when the project names none.
TProject LoadProject(const std::string& path, const std::string& defaultUninstaller = {});

// Checks a UI text table with the engine's own check (package/UITextCheck.h). Raises
// EProjectError naming file and line.
void CheckUITexts(const std::string& file, const std::string& table);

// Checks that a folder text beginning with a placeholder names one the engine knows (a built-in
// folder or an application folder). With a support DLL any placeholder passes: the DLL may add
// folders of its own. Raises EProjectError naming the key.
void CheckPlaceholder(const TProjectTable& table, std::string_view key, const std::string& text,
                      bool supportDll);

// Refuses an output (a package or SETUP.EXE at output, its volumes beside it) that would
// overwrite a file the build reads (the project file, the UI texts, a support or stored file, or
// one of otherInputs such as the engine), or that lies inside a source_dir, whose files the next
// build would pack. Raises EProjectError naming the output and the file or folder.
void CheckOutputPath(const TProject& project, const std::string& output,
                     const std::vector<std::string>& otherInputs = {});

// Sets up a writer from a project: header, script and support files.
void ApplyProject(const TProject& project, TPackageWriter& writer);

}  // namespace vantroit
