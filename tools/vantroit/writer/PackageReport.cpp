#include "vantroit/writer/PackageReport.h"

#include <charconv>

#include "package/CrcUnit.h"
#include "package/HeaderBlocks.h"
#include "package/SettingsScript.h"
#include "package/unZLIB.h"
#include "stub/StubLayout.h"
#include "vantroit/writer/CatalogReport.h"
#include "vantroit/writer/SetupExe.h"
#include "vantroit/writer/Windows1252.h"

namespace vantroit {

namespace {

std::string Text(const std::string& ansi) { return Utf8FromWindows1252(ansi); }

TJson FontJson(const vantro::TFontDescription& font) {
  return TJson{
      {"Name", Text(font.Name)}, {"Color", font.Color}, {"Size", font.Size}, {"Style", font.Style}};
}

// Runs one reading step; an error says which part of the package was being read.
template <typename TStep>
auto Reading(const char* part, TStep step) {
  try {
    return step();
  } catch (const vantro::Exception& error) {
    throw vantro::EPackageError(std::string(part) + ": " + error.what());
  }
}

// The stub's record of a SETUP.EXE; null for a bare package. A SETUP.EXE shorter than its record
// says was cut short, whatever its package readers would still find.
TJson ProgramJson(const std::string& path, vantro::TPackageFileSystem& files) {
  const std::unique_ptr<vantro::TByteSource> file = files.OpenRead(path);
  std::string head(vantro::stub::ProgramHeaderOffset, '\0');
  head.resize(file->ReadSome(head.data(), head.size()));
  const std::optional<TSetupExeRecord> record = ReadSetupExeRecord(head);
  if (!record) return nullptr;
  if (file->Size() < record->FileSize)
    throw vantro::EPackageError("the file is cut short: it holds " + std::to_string(file->Size()) +
                                " of its " + std::to_string(record->FileSize) + " bytes");
  return TJson{{"EngineOffset", record->EngineOffset},
               {"EngineSize", record->EngineSize},
               {"FileSize", record->FileSize},
               {"Checksum", record->Checksum}};
}

}  // namespace

TJson InspectPackage(const std::string& path, vantro::TPackageFileSystem& files) {
  const TJson program =
      Reading("the program before the package", [&] { return ProgramJson(path, files); });
  vantro::TPackageReader reader(files);
  // A file whose data pointer leads nowhere is no package at all, rather than a damaged one.
  try {
    reader.OpenPackage(path);
  } catch (const vantro::EInOutError& error) {
    if (error.Is(vantro::TInOutCode::FileNotFound)) throw;
    throw vantro::EPackageError(
        std::string("not a setup package (its DataStart and VolumeSize lead nowhere: ") +
        error.what() + ")");
  }
  const vantro::THeaderBlocks header =
      Reading("the header blocks", [&] { return vantro::ReadHeaderBlocks(reader); });
  vantro::TSettingsScript script(header.Script);
  const bool useBackground = header.UseBackground != 0;
  const vantro::TScriptFields f = vantro::ReadScriptFields(script, useBackground);

  int64_t releaseDate = 0;
  const auto [end, error] = std::from_chars(
      f.ReleaseDate.data(), f.ReleaseDate.data() + f.ReleaseDate.size(), releaseDate);
  if (f.ReleaseDate.empty() || error != std::errc() ||
      end != f.ReleaseDate.data() + f.ReleaseDate.size())
    throw vantro::EConvertError("'" + Text(f.ReleaseDate) +
                                "' is not a valid integer value (the script's ReleaseDate)");

  TJson json;
  json["DataStart"] = reader.DataStart;
  json["VolumeSize"] = reader.VolumeSize;
  json["Program"] = program;
  TJson texts = TJson::array();
  for (const std::string& line : header.UITexts.Strings()) texts.push_back(Text(line));
  json["UITexts"] = texts;

  TJson s;
  s["PublisherName"] = Text(f.PublisherName);
  s["PublisherURL"] = Text(f.PublisherURL);
  s["ProductName"] = Text(f.ProductName);
  s["ProductURL"] = Text(f.ProductURL);
  s["ProductVersion"] = Text(f.ProductVersion);
  s["ReleaseDate"] = releaseDate;
  s["InfoLine"] = Text(f.InfoLine);
  s["IconFile"] = Text(f.IconFile);
  s["ReadmeFile"] = Text(f.ReadmeFile);
  s["LicenseFile"] = Text(f.LicenseFile);
  s["SupportDllFile"] = Text(f.SupportDllFile);
  s["AppFolder"] = Text(f.AppFolder);
  s["AppCommonFolder"] = Text(f.AppCommonFolder);
  s["AppMenuFolder"] = Text(f.AppMenuFolder);
  if (useBackground) {
    s["BackImageFile"] = Text(f.BackImageFile);
    s["TopCaption"] = Text(f.TopCaption);
    s["BottomCaption"] = Text(f.BottomCaption);
  }
  s["IdentityFlags"] = f.IdentityFlags;
  json["Script"] = s;
  json["PaintGradient"] = header.PaintGradient;
  json["UseBackground"] = header.UseBackground;
  if (useBackground) {
    const vantro::TBackgroundRecord& b = header.BackgroundRecord;
    json["BackgroundRecord"] =
        TJson{{"BackColorTop", b.BackColorTop},         {"BackColorBottom", b.BackColorBottom},
              {"TopShadowColor", b.TopShadowColor},     {"BottomShadowColor", b.BottomShadowColor},
              {"ImageTransparent", b.ImageTransparent}, {"TopShadow", b.TopShadow},
              {"BottomShadow", b.BottomShadow},         {"TopFont", FontJson(b.TopFont)},
              {"BottomFont", FontJson(b.BottomFont)}};
  } else {
    json["BackgroundRecord"] = nullptr;
  }

  // The support files lie in the order the script names them, each one compressed block.
  TJson support = TJson::array();
  std::vector<std::string> supportNames;
  for (const vantro::TSupportFileInfo& role : vantro::kSupportFiles) {
    if (!vantro::HoldsSupportFile(f, role, useBackground)) continue;
    const std::string* name = &(f.*role.ScriptField);
    const std::string content = Reading("the support files", [&] {
      return vantro::ReadCompressedBlock(reader, vantro::kSupportFileBlock);
    });
    support.push_back(TJson{
        {"Name", Text(*name)}, {"Size", content.size()}, {"Crc", vantro::UpdateCrc32(content)}});
    supportNames.push_back(*name);
  }
  json["SupportFiles"] = support;
  // A package built without catalog tables ends after its support files.
  if (reader.BytesLeft() > 0)
    Reading("the catalog", [&] {
      InspectCatalog(reader, supportNames, json);
      return 0;
    });
  return json;
}

namespace {

void ListFolder(const TJson& inspected, const TJson& folder, const std::string& parent,
                const std::string& component, std::string& out) {
  const std::string name = folder["RawName"].get<std::string>();
  const std::string path = name.empty() ? parent : parent.empty() ? name : parent + "\\" + name;
  const TJson& files = inspected["Files"];
  const auto fileName = [&files](const TJson& number) -> std::string {
    const size_t n = number.get<size_t>();
    return n < files.size() ? files[n]["Name"].get<std::string>() : "?";
  };
  const auto row = [&](const std::string& leaf, const std::string& size, const std::string& from) {
    out += path + "\\" + leaf + "\t" + size + "\t" + component + "\t" + from + "\n";
  };
  for (const TJson& entry : folder["Entries"]) {
    const std::string kind = entry["Kind"].get<std::string>();
    if (kind == "file") {
      const size_t n = entry["FileNumber"].get<size_t>();
      if (n >= files.size()) continue;
      const TJson& file = files[n];
      row(file["Name"].get<std::string>(), std::to_string(file["Size"].get<int64_t>()),
          file["Offset"].get<int64_t>() < 0
              ? "support file " + file["Name"].get<std::string>()
              : "stored file " + std::to_string(n) + " " + file["Name"].get<std::string>());
    } else if (kind == "shortcut") {
      std::string link = entry["LinkName"].get<std::string>();
      if (link.empty()) {
        link = fileName(entry["Target"]);
        link = link.substr(0, link.rfind('.'));
      }
      row(link + ".lnk", "-", "shortcut to " + fileName(entry["Target"]));
    } else if (kind == "url") {
      row(entry["Name"].get<std::string>() + ".url", "-",
          "Internet shortcut to " + entry["URL"].get<std::string>());
    }
  }
  for (const TJson& sub : folder["Folders"]) ListFolder(inspected, sub, path, component, out);
}

}  // namespace

std::string ListInstalledFiles(const TJson& inspected) {
  std::string out;
  if (!inspected.contains("Folders")) return out;
  const TJson& roots = inspected["Folders"];
  for (size_t i = 0; i < roots.size(); ++i) {
    const std::string component = i < inspected["Components"].size()
                                      ? inspected["Components"][i]["Name"].get<std::string>()
                                      : std::to_string(i);
    ListFolder(inspected, roots[i], "", component, out);
  }
  return out;
}

}  // namespace vantroit
