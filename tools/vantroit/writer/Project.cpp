#include "vantroit/writer/Project.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "model/Folders.h"
#include "package/UITextCheck.h"
#include "shared/Format.h"
#include "shared/TextLines.h"
#include "vantroit/writer/BuiltInUITexts.h"
#include "vantroit/writer/CatalogProject.h"
#include "vantroit/writer/PackageLimits.h"
#include "vantroit/writer/SupportDllCheck.h"
#include "vantroit/writer/Windows1252.h"

namespace vantroit {

namespace {

std::string ReadWholeFile(const std::string& path, const std::string& mentionedIn) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw EProjectError(mentionedIn + ": cannot read the file " + path);
  std::ostringstream content;
  content << in.rdbuf();
  if (in.bad()) throw EProjectError(mentionedIn + ": cannot read the file " + path);
  return content.str();
}

std::string LineOf(const toml::node* node) {
  if (!node || !node->source().begin) return "";
  return ":" + std::to_string(node->source().begin.line);
}

// Days since 30 December 1899 of a calendar date (the civil-from-days reckoning).
int64_t DaysSince1899(int year, unsigned month, unsigned day) {
  year -= month <= 2;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yearOfEra = year - era * 400;
  const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  const int64_t unixDays = era * 146097 + dayOfEra - 719468;
  return unixDays + 25569;  // 1970-01-01 is day 25569
}

}  // namespace

namespace {

// A support file's name in the package: its file name, in Windows-1252.
std::string PackageName(const TProjectTable& table, std::string_view key, const std::string& file) {
  try {
    return Windows1252FromUtf8(std::filesystem::path(file).filename().string());
  } catch (const vantro::EConvertError& error) {
    table.Fail(key, error.what());
  }
}

}  // namespace

TProjectTable::TProjectTable(std::string file, std::string name, const toml::table* table)
    : FilePath(std::move(file)), Name(std::move(name)), Data(table) {}

std::string TProjectTable::Where(std::string_view key) const {
  const toml::node* node = Node(key);
  if (!node && Data) node = Data;
  const std::string where =
      Name.empty() ? std::string(key) : Name + (key.empty() ? "" : "." + std::string(key));
  return FilePath + LineOf(node) + ": " + where;
}

void TProjectTable::Fail(std::string_view key, const std::string& problem) const {
  throw EProjectError(Where(key) + ": " + problem);
}

const toml::node* TProjectTable::Node(std::string_view key) const {
  return Data ? Data->get(key) : nullptr;
}

bool TProjectTable::Has(std::string_view key) const { return Node(key) != nullptr; }

std::string TProjectTable::StringUtf8(std::string_view key, std::string_view fallback) const {
  const toml::node* node = Node(key);
  if (!node) return std::string(fallback);
  if (!node->is_string()) Fail(key, "must be a string");
  return node->as_string()->get();
}

std::string TProjectTable::String(std::string_view key, std::string_view fallback) const {
  const std::string text = StringUtf8(key, fallback);
  try {
    return Windows1252FromUtf8(text);
  } catch (const vantro::EConvertError& error) {
    Fail(key, error.what());
  }
}

int64_t TProjectTable::Integer(std::string_view key, int64_t fallback, int64_t min,
                               int64_t max) const {
  const toml::node* node = Node(key);
  if (!node) return fallback;
  if (!node->is_integer()) Fail(key, "must be an integer");
  const int64_t value = node->as_integer()->get();
  if (value < min || value > max)
    Fail(key, "must lie between " + std::to_string(min) + " and " + std::to_string(max));
  return value;
}

bool TProjectTable::Bool(std::string_view key, bool fallback) const {
  const toml::node* node = Node(key);
  if (!node) return fallback;
  if (!node->is_boolean()) Fail(key, "must be true or false");
  return node->as_boolean()->get();
}

uint32_t TProjectTable::Color(std::string_view key, uint32_t fallback) const {
  if (!Has(key)) return fallback;
  const std::string text = StringUtf8(key);
  uint32_t rgb = 0;
  bool valid = text.size() == 7 && text[0] == '#';
  for (size_t i = 1; valid && i < 7; ++i) {
    const char c = text[i];
    const int digit = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
    valid = digit >= 0;
    rgb = rgb << 4 | static_cast<uint32_t>(digit);
  }
  if (!valid) Fail(key, "must be a colour written #RRGGBB");
  return (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16;
}

TProjectTable TProjectTable::Table(std::string_view key) const {
  const toml::node* node = Node(key);
  if (node && !node->is_table()) Fail(key, "must be a table");
  return TProjectTable(FilePath, Name.empty() ? std::string(key) : Name + "." + std::string(key),
                       node ? node->as_table() : nullptr);
}

void TProjectTable::AllowOnly(std::initializer_list<std::string_view> keys,
                              std::string_view section) const {
  if (!Data) return;
  for (const auto& [key, node] : *Data) {
    bool known = false;
    for (const std::string_view allowed : keys) known = known || key.str() == allowed;
    if (!known) {
      const std::string where =
          Name.empty() ? std::string(key.str()) : Name + "." + std::string(key.str());
      throw EProjectError(FilePath + LineOf(&node) + ": " + where +
                          ": unknown key; the keys of this table are listed under \"" +
                          std::string(section) + "\" in docs/project-file.md");
    }
  }
}

void CheckPlaceholder(const TProjectTable& table, std::string_view key, const std::string& text,
                      bool supportDll) {
  if (supportDll || text.empty() || text.front() != '%') return;
  const size_t close = text.find('%', 1);
  if (close == std::string::npos) return;
  // The engine's own expansion decides: an unknown placeholder is the one it hands back as it
  // is, and the folder would then have no destination.
  vantro::TInstallFolders folders;
  for (const vantro::TSystemFolderName& folder : vantro::kSystemFolders)
    folders.System.*folder.Folder = "C:";
  folders.ReadAppFolders({"C:", "C:", "C:"}, {"", "", ""});
  if (folders.ExpandPlaceholder(text) != text) return;
  table.Fail(key, Utf8FromWindows1252(text.substr(0, close + 1)) +
                      " is no placeholder the engine knows; the placeholders are listed under "
                      "\"[folders]\" in docs/project-file.md (a support DLL may add others)");
}

static std::string JoinUITexts(const std::vector<std::string>& lines) {
  std::string table;
  for (const std::string& line : lines) table += line + "\r\n";
  return table;
}

// Where the author reads what each line is for and which placeholders it holds.
constexpr char kUITextSection[] =
    "; the lines are listed under \"The UI text lines\" in "
    "docs/project-file.md";

void CheckUITexts(const std::string& file, const std::string& table) {
  const std::optional<vantro::TUITextFault> fault =
      vantro::FindUITextFault(vantro::SplitTextLines(table));
  if (!fault) return;
  if (fault->Line < 0)
    throw EProjectError(file + ": the UI text table has " + std::to_string(fault->LineCount) +
                        " lines; the engine needs " + std::to_string(vantro::UITextCount) +
                        kUITextSection);
  throw EProjectError(
      file + ":" + std::to_string(fault->Line + 1) + ": UI text " + std::to_string(fault->Line) +
      " may hold " + vantro::DescribePlaceholders(fault->Kinds) +
      " and no other placeholder (a percent sign itself is written %%)" + kUITextSection);
}

TProject LoadProject(const std::string& path, const std::string& defaultUninstaller) {
  TProject project;
  project.Path = path;
  project.Folder = std::filesystem::path(path).parent_path().string();
  const auto resolve = [&project](const std::string& relative) {
    return relative.empty() ? relative
                            : (std::filesystem::path(project.Folder) / relative).string();
  };

  toml::table& document = project.Document;
  try {
    document = toml::parse_file(path);
  } catch (const toml::parse_error& error) {
    std::string where = path;
    if (error.source().begin) where += ":" + std::to_string(error.source().begin.line);
    throw EProjectError(where + ": " + std::string(error.description()));
  }
  const TProjectTable root(path, "", &document);
  root.AllowOnly(
      {"package", "ui_texts", "product", "support_files", "folders", "identity", "background",
       "catalog", "files", "components", "registry", "file_types", "finish", "log"},
      "The top level");

  const TProjectTable package = root.Table("package");
  package.AllowOnly({"ui_texts", "volume_size", "paint_gradient"}, "[package]");
  // Without a table of its own the project gets the built-in English one.
  std::string uiText = BuiltInUITexts();
  std::string uiName = "the built-in UI text table";
  if (package.Has("ui_texts")) {
    const std::string uiFile = package.StringUtf8("ui_texts");
    if (uiFile.empty()) package.Fail("ui_texts", "the UI text file must be given");
    // A folder, a pipe or a device (/dev/zero) would be read without end or as nothing.
    if (!std::filesystem::is_regular_file(resolve(uiFile)))
      package.Fail("ui_texts", "no file " + resolve(uiFile));
    uiText = ReadWholeFile(resolve(uiFile), path + LineOf(package.Node("ui_texts")));
    uiName = resolve(uiFile);
    project.UITextsFile = uiName;
  }
  if (uiText.rfind("\xEF\xBB\xBF", 0) == 0) uiText.erase(0, 3);
  try {
    uiText = Windows1252FromUtf8(uiText);
  } catch (const vantro::EConvertError& error) {
    throw EProjectError(uiName + ": " + error.what());
  }
  std::vector<std::string> lines = vantro::SplitTextLines(uiText);
  CheckUITexts(uiName, JoinUITexts(lines));
  // Single lines replaced by name ([ui_texts] Caption = "..."), each checked where it is given.
  const TProjectTable overrides = root.Table("ui_texts");
  if (overrides.Raw()) {
    for (const auto& entry : *overrides.Raw()) {
      const std::string_view name = entry.first.str();
      const auto line =
          std::find_if(std::begin(vantro::UITextSignatures), std::end(vantro::UITextSignatures),
                       [name](const vantro::TUITextSignature& s) { return s.Name == name; });
      if (line == std::end(vantro::UITextSignatures))
        overrides.Fail(name,
                       "no UI text line of this name; the names are listed under \"The UI text "
                       "lines\" in docs/project-file.md");
      std::string text = overrides.String(name);
      if (text.find_first_of("\r\n") != std::string::npos)
        overrides.Fail(name, "a UI text is one line");
      std::vector<std::string> single(lines.begin(), lines.end());
      single[static_cast<size_t>(line->Index)] = text;
      const std::optional<vantro::TUITextFault> fault = vantro::FindUITextFault(single);
      if (fault && fault->Line == line->Index)
        overrides.Fail(name, "UI text " + std::to_string(line->Index) + " may hold " +
                                 vantro::DescribePlaceholders(fault->Kinds) +
                                 " and no other placeholder (a percent sign itself is "
                                 "written %%)" +
                                 kUITextSection);
      lines[static_cast<size_t>(line->Index)] = std::move(text);
    }
  }
  const std::string table = JoinUITexts(lines);
  project.UITexts = table;
  project.VolumeSize = static_cast<int32_t>(package.Integer("volume_size", 0, 0, INT32_MAX));
  project.PaintGradient = package.Bool("paint_gradient", false);

  const TProjectTable product = root.Table("product");
  product.AllowOnly(
      {"publisher", "publisher_url", "name", "url", "version", "release_date", "info"},
      "[product]");
  vantro::TScriptFields& s = project.Script;
  s.PublisherName = product.String("publisher");
  s.PublisherURL = product.String("publisher_url");
  s.ProductName = product.String("name");
  if (s.ProductName.empty()) product.Fail("name", "the product must have a name");
  s.ProductURL = product.String("url");
  s.ProductVersion = product.String("version");
  s.InfoLine = product.String("info");
  if (const toml::node* date = product.Node("release_date")) {
    if (const auto* value = date->as_date())
      s.ReleaseDate =
          std::to_string(DaysSince1899(value->get().year, value->get().month, value->get().day));
    else if (date->is_integer())
      s.ReleaseDate = std::to_string(product.Integer("release_date", 0, 0, 2958465));
    else
      product.Fail("release_date", "must be a date (2026-12-20) or a number of days");
  } else {
    product.Fail("release_date", "the release date must be given");
  }

  const TProjectTable support = root.Table("support_files");
  support.AllowOnly({"icon", "readme", "license", "support_dll"}, "[support_files]");
  // A support file named in its project table: its path, and its package name in the script.
  const auto takeSupportFile = [&](const TProjectTable& table,
                                   const vantro::TSupportFileInfo& role) {
    const std::string file = table.StringUtf8(role.ProjectKey);
    if (file.empty()) return;
    std::string& path = project.SupportFiles[static_cast<size_t>(role.Kind)];
    path = resolve(file);
    s.*role.ScriptField = PackageName(table, role.ProjectKey, file);
    if (!std::filesystem::is_regular_file(path)) table.Fail(role.ProjectKey, "no file " + path);
    // Read whole later: a file the format cannot hold is refused before that.
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error) table.Fail(role.ProjectKey, "cannot read the file " + path);
    if (const std::string fault = StoredSizeFault(static_cast<int64_t>(size)); !fault.empty())
      table.Fail(role.ProjectKey, path + ": " + fault);
    if (role.Kind == vantro::TSupportFile::SupportDll) {
      try {
        for (const std::string& warning :
             CheckSupportDll(ReadWholeFile(path, table.Where(role.ProjectKey))))
          project.Warnings.push_back(table.Where(role.ProjectKey) + ": " + path + " " + warning);
      } catch (const ESupportDllError& error) {
        table.Fail(role.ProjectKey, path + " " + error.what());
      }
    }
  };
  for (const vantro::TSupportFileInfo& role : vantro::kSupportFiles)
    if (role.ProjectTable == "support_files") takeSupportFile(support, role);

  const TProjectTable folders = root.Table("folders");
  folders.AllowOnly({"app", "app_common", "app_menu"}, "[folders]");
  s.AppFolder = folders.String("app");
  s.AppCommonFolder = folders.String("app_common");
  s.AppMenuFolder = folders.String("app_menu");
  for (const auto& [key, text] :
       {std::pair{"app", &s.AppFolder}, std::pair{"app_common", &s.AppCommonFolder},
        std::pair{"app_menu", &s.AppMenuFolder}})
    CheckPlaceholder(folders, key, *text, !s.SupportDllFile.empty());

  const TProjectTable identity = root.Table("identity");
  identity.AllowOnly({"fields"}, "[identity]");
  s.IdentityFlags = static_cast<uint8_t>(identity.Integer("fields", 0, 0, 15));

  const TProjectTable background = root.Table("background");
  project.UseBackground = background.Raw() != nullptr;
  if (project.UseBackground) {
    background.AllowOnly({"image", "top_caption", "bottom_caption", "color_top", "color_bottom",
                          "top_shadow_color", "bottom_shadow_color", "image_transparent",
                          "top_shadow", "bottom_shadow", "top_font", "bottom_font"},
                         "[background]");
    for (const vantro::TSupportFileInfo& role : vantro::kSupportFiles)
      if (role.ProjectTable == "background") takeSupportFile(background, role);
    s.TopCaption = background.String("top_caption");
    s.BottomCaption = background.String("bottom_caption");
    vantro::TBackgroundRecord& b = project.Background;
    b.BackColorTop = background.Color("color_top", 0x800000);
    b.BackColorBottom = background.Color("color_bottom", 0);
    b.TopShadowColor = background.Color("top_shadow_color", 0);
    b.BottomShadowColor = background.Color("bottom_shadow_color", 0);
    b.ImageTransparent = background.Bool("image_transparent");
    b.TopShadow = background.Bool("top_shadow");
    b.BottomShadow = background.Bool("bottom_shadow");
    for (const auto& [key, font] :
         {std::pair{"top_font", &b.TopFont}, std::pair{"bottom_font", &b.BottomFont}}) {
      const TProjectTable table = background.Table(key);
      table.AllowOnly({"name", "color", "size", "bold", "italic", "underline", "strikeout"},
                      "Font tables");
      font->Name = table.String("name", "Arial");
      if (font->Name.size() > vantro::TFontDescription::MaxNameLength)
        table.Fail("name", "a font name has at most 31 characters");
      font->Color = table.Color("color", 0xFFFFFF);
      font->Size = static_cast<uint8_t>(table.Integer("size", 24, 1, 255));
      font->Style =
          static_cast<uint8_t>((table.Bool("bold") ? vantro::TFontDescription::Bold : 0) |
                               (table.Bool("italic") ? vantro::TFontDescription::Italic : 0) |
                               (table.Bool("underline") ? vantro::TFontDescription::Underline : 0) |
                               (table.Bool("strikeout") ? vantro::TFontDescription::StrikeOut : 0));
    }
  }

  TSupportFileList supportFiles;
  for (const vantro::TSupportFileInfo& role : vantro::kSupportFiles) {
    const std::string& path = project.SupportFiles[static_cast<size_t>(role.Kind)];
    if (path.empty()) continue;
    supportFiles.Names.push_back(s.*role.ScriptField);
    supportFiles.Paths.push_back(path);
  }
  if (auto catalog = LoadCatalogProject(root, project.Folder, supportFiles, defaultUninstaller)) {
    project.Warnings.insert(project.Warnings.end(), catalog->Warnings.begin(),
                            catalog->Warnings.end());
    project.Catalog = std::make_shared<const TCatalogProject>(std::move(*catalog));
  }
  return project;
}

namespace {

namespace fs = std::filesystem;

fs::path Canonical(const std::string& path) {
  std::error_code error;
  fs::path canonical = fs::weakly_canonical(fs::absolute(path, error), error);
  return error ? fs::absolute(path).lexically_normal() : canonical;
}

// Whether written names the same file as input: the same path, or a hard link to it.
bool SameFile(const fs::path& written, const std::string& input) {
  if (Canonical(input) == written) return true;
  std::error_code error;
  return fs::exists(written, error) && fs::equivalent(written, input, error) && !error;
}

// Whether file is one of the further volumes of a package at output: OUTSTEM.NNN beside it.
bool IsVolumeOf(const fs::path& output, const fs::path& file) {
  if (file.parent_path() != output.parent_path()) return false;
  const std::string stem = output.stem().string() + ".";
  const std::string name = file.filename().string();
  return name.size() > stem.size() + 2 && name.compare(0, stem.size(), stem) == 0 &&
         name.find_first_not_of("0123456789", stem.size()) == std::string::npos;
}

}  // namespace

void CheckOutputPath(const TProject& project, const std::string& output,
                     const std::vector<std::string>& otherInputs) {
  const fs::path written = Canonical(output);
  std::vector<std::pair<std::string, std::string>> inputs = {{project.Path, "the project file"}};
  if (!project.UITextsFile.empty()) inputs.emplace_back(project.UITextsFile, "the UI text table");
  for (const std::string& file : project.SupportFiles)
    if (!file.empty()) inputs.emplace_back(file, "a support file of the project");
  if (project.Catalog)
    for (const std::string& file : project.Catalog->StoredPaths)
      inputs.emplace_back(file, "a file the project stores");
  for (const std::string& file : otherInputs)
    if (!file.empty()) inputs.emplace_back(file, "a program the build reads");
  for (const auto& [file, what] : inputs)
    if (SameFile(written, file) || IsVolumeOf(written, Canonical(file)))
      throw EProjectError(output + ": the output would overwrite " + file + ", " + what +
                          "; write it elsewhere (-o)");
  if (project.Catalog)
    for (const auto& [folder, where] : project.Catalog->SourceDirs) {
      const fs::path root = Canonical(folder);
      const auto [end, ignored] =
          std::mismatch(root.begin(), root.end(), written.begin(), written.end());
      if (end == root.end())
        throw EProjectError(output + ": the output would lie in the folder " + folder + " that " +
                            where + " takes, and the next build would pack it; " +
                            "write it elsewhere (-o)");
    }
}

void ApplyProject(const TProject& project, TPackageWriter& writer) {
  writer.VolumeSize = project.VolumeSize;
  writer.UITexts = project.UITexts;
  writer.Script = project.Script;
  writer.PaintGradient = project.PaintGradient ? 1 : 0;
  writer.UseBackground = project.UseBackground ? 1 : 0;
  writer.BackgroundRecord = project.Background;
  for (const vantro::TSupportFileInfo& role : vantro::kSupportFiles) {
    const std::string& path = project.SupportFiles[static_cast<size_t>(role.Kind)];
    if (!path.empty()) writer.SetSupportFile(role.Kind, ReadWholeFile(path, project.Path));
  }
  if (project.Catalog) ApplyCatalog(*project.Catalog, writer);
}

}  // namespace vantroit
