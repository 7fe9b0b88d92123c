#include "model/SetupSwitches.h"

#include <algorithm>

#include "model/Catalog.h"
#include "model/ComponentStates.h"
#include "model/Folders.h"
#include "model/RemovalRules.h"
#include "shared/AnsiText.h"

namespace vantro {
namespace {

constexpr std::string_view kAppFolder = "%APPFOLDER%";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string AsciiUpper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return upper;
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// One switch as the command line spells it: its text with the quotes taken out, where it ends in
// the line, and whether a quote stood after its "=" (a quoted value never runs on).
struct TToken {
  std::string Text;
  size_t End = 0;
  bool QuotedValue = false;
};

std::vector<TToken> SplitArguments(std::string_view line) {
  std::vector<TToken> tokens;
  size_t at = 0;
  while (true) {
    while (at < line.size() && IsBlank(line[at])) ++at;
    if (at >= line.size()) break;
    TToken token;
    bool quoted = false;
    bool pastEquals = false;
    for (; at < line.size() && (quoted || !IsBlank(line[at])); ++at) {
      if (line[at] == '"') {
        quoted = !quoted;
        if (pastEquals) token.QuotedValue = true;
        continue;
      }
      // A quote anywhere before the "=" ("/D=..." quoted whole) quotes the value too.
      if (line[at] == '=' && !pastEquals) {
        pastEquals = true;
        if (quoted) token.QuotedValue = true;
      }
      token.Text += line[at];
    }
    token.End = at;
    tokens.push_back(std::move(token));
  }
  return tokens;
}

std::vector<std::string> SplitList(std::string_view list) {
  std::vector<std::string> items;
  while (true) {
    const size_t comma = list.find(',');
    const std::string_view item = TrimBlanks(list.substr(0, comma));
    if (!item.empty()) items.emplace_back(item);
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return items;
}

// A folder for the installation: a full local path, in the one spelling the system gives back,
// and no drive's root.
std::optional<std::string> CheckFolder(std::string_view path) {
  std::string folder(path);
  if (folder.size() > 3 && folder.back() == '\\') folder.pop_back();
  if (folder.size() <= 3 || RefuseFilePath(folder) != TRefusal::None) return std::nullopt;
  return folder;
}

class TParser {
 public:
  explicit TParser(std::string_view line) : Line(line), Tokens(SplitArguments(line)) {}

  TSwitchParse Parse() {
    TSwitchParse result;
    for (Index = 0; Index < Tokens.size() && result.Error.empty(); ++Index)
      result.Error = Take(result.Switches);
    // These stand for what a user at the screen would do on the pages; with someone there, the
    // pages ask instead.
    const TSetupSwitches& s = result.Switches;
    if (result.Error.empty() && s.Mode == TSetupMode::Windowed) {
      const char* alone = nullptr;
      for (size_t field = 0; field < s.Fields.size() && !alone; ++field)
        if (s.Fields[field]) alone = "/FIELD1 to /FIELD4";
      if (!alone && s.Restart == TRestartChoice::Never) alone = "/NORESTART";
      if (!alone && s.Restart == TRestartChoice::Always) alone = "/RESTART";
      if (!alone && s.Run) alone = "/RUN";
      if (alone) result.Error = std::string(alone) + " needs /S or /PASSIVE.";
    }
    return result;
  }

 private:
  std::string_view Line;
  std::vector<TToken> Tokens;
  size_t Index = 0;

  // The value of a folder switch: with no quote and no switch after it, it runs to the end of
  // the line, so that /D=C:\Program Files\Demo needs no quotes as the last switch.
  std::string FolderValue(std::string_view value) {
    const TToken& token = Tokens[Index];
    if (token.QuotedValue) return std::string(value);
    for (size_t next = Index + 1; next < Tokens.size(); ++next)
      if (!Tokens[next].Text.empty() && Tokens[next].Text[0] == '/') return std::string(value);
    std::string_view rest = Line.substr(token.End);
    while (!rest.empty() && IsBlank(rest.back())) rest.remove_suffix(1);
    Index = Tokens.size() - 1;
    return std::string(value) + std::string(rest);
  }

  // Each switch belongs to a group whose switches exclude each other; a group is taken once.
  std::string Claim(std::string_view group, const std::string& name, const std::string& spelled) {
    for (const auto& [takenGroup, takenName] : Taken) {
      if (takenGroup != group) continue;
      if (takenName == name) return spelled + " is given twice.";
      if (group == "MODE") return "/S and /PASSIVE exclude each other.";
      if (group == "RESTART") return "/RESTART and /NORESTART exclude each other.";
      if (group == "TYPES") return "/NOFILETYPES and /FILETYPES= exclude each other.";
      if (group == "FOLDER %APPFOLDER%") return "The application folder is given twice.";
      return spelled + " is given twice.";
    }
    Taken.emplace_back(std::string(group), name);
    return {};
  }

  std::string AddFolder(TSetupSwitches& switches, std::string name, std::string_view value,
                        const std::string& spelled) {
    if (std::string error = Claim("FOLDER " + name, AsciiUpper(spelled), spelled); !error.empty())
      return error;
    const std::string path = FolderValue(value);
    if (path.empty()) return spelled + " names no folder.";
    const std::optional<std::string> folder = CheckFolder(path);
    if (!folder)
      return spelled + ": \"" + path +
             "\" is not a full local folder path (a drive letter, \":\\\" and a folder).";
    switches.Folders.emplace_back(std::move(name), *folder);
    return {};
  }

  std::string Take(TSetupSwitches& switches) {
    const std::string& text = Tokens[Index].Text;
    if (text.empty() || text[0] != '/')
      return "\"" + text +
             "\" is not a switch: switches begin with \"/\", and a value that holds blanks is "
             "quoted.";
    const size_t equals = text.find('=');
    const std::string name = AsciiUpper(text.substr(0, equals));
    const std::string_view value = equals == std::string::npos
                                       ? std::string_view()
                                       : std::string_view(text).substr(equals + 1);
    const bool hasValue = equals != std::string::npos;
    const std::string spelled = text.substr(0, equals == std::string::npos ? text.size() : equals);

    struct TFlag {
      std::string_view Name;
      std::string_view Group;  // switches of one group exclude each other
    };
    static constexpr TFlag kFlags[] = {
        {"/S", "MODE"},
        {"/PASSIVE", "MODE"},
        {"/?", "USAGE"},
        {"/NOFILETYPES", "TYPES"},
        {"/NORESTART", "RESTART"},
        {"/RESTART", "RESTART"},
        {"/RUN", "RUN"},
    };
    for (const TFlag& flag : kFlags) {
      if (name != flag.Name) continue;
      if (hasValue) return spelled + " takes no value.";
      if (std::string error = Claim(flag.Group, name, spelled); !error.empty()) return error;
      if (name == "/S") switches.Mode = TSetupMode::Silent;
      if (name == "/PASSIVE") switches.Mode = TSetupMode::Passive;
      if (name == "/?") switches.Usage = true;
      if (name == "/NOFILETYPES") switches.FileTypes = TFileTypeChoice::None;
      if (name == "/NORESTART") switches.Restart = TRestartChoice::Never;
      if (name == "/RESTART") switches.Restart = TRestartChoice::Always;
      if (name == "/RUN") switches.Run = true;
      return {};
    }

    if (name == "/D" || name == "/DIR") {
      if (!hasValue) return spelled + " needs a folder: " + spelled + "=FOLDER.";
      return AddFolder(switches, std::string(kAppFolder), value, spelled);
    }
    if (name.rfind("/FOLDER:", 0) == 0) {
      const std::string placeholder = AnsiUpperCase(text.substr(8, equals - 8));
      if (!hasValue || placeholder.size() < 3 || placeholder.front() != '%' ||
          placeholder.back() != '%' || placeholder.find('%', 1) != placeholder.size() - 1)
        return spelled + " needs a folder's name and path: /FOLDER:%NAME%=PATH.";
      return AddFolder(switches, placeholder, value, spelled);
    }

    struct TValued {
      std::string_view Name;
      std::string_view Group;
    };
    static constexpr TValued kValued[] = {
        {"/COMPONENTS", "COMPONENTS"}, {"/FILETYPES", "TYPES"}, {"/LOG", "LOG"},
        {"/FIELD1", "FIELD1"},         {"/FIELD2", "FIELD2"},   {"/FIELD3", "FIELD3"},
        {"/FIELD4", "FIELD4"},
    };
    for (const TValued& valued : kValued) {
      if (name != valued.Name) continue;
      if (!hasValue) return spelled + " needs a value: " + spelled + "=...";
      if (std::string error = Claim(valued.Group, name, spelled); !error.empty()) return error;
      if (name == "/COMPONENTS") {
        switches.Components = SplitList(value);
      } else if (name == "/FILETYPES") {
        switches.FileTypes = TFileTypeChoice::Listed;
        switches.FileTypeExtensions = SplitList(value);
        if (switches.FileTypeExtensions.empty()) return spelled + " names no file type.";
        for (const std::string& extension : switches.FileTypeExtensions)
          if (extension.size() < 2 || extension[0] != '.')
            return spelled + ": \"" + extension + "\" is not an extension such as \".txt\".";
      } else if (name == "/LOG") {
        if (value.empty()) return spelled + " names no file.";
        switches.LogFile = std::string(value);
      } else {
        switches.Fields[size_t(name.back() - '1')] = std::string(value);
      }
      return {};
    }
    return spelled + " is not a switch of this setup.";
  }

  // The groups taken so far, each with the switch that took it.
  std::vector<std::pair<std::string, std::string>> Taken;
};

}  // namespace

bool TSetupSwitches::Any() const {
  return Mode != TSetupMode::Windowed || Usage || !Folders.empty() || Components ||
         FileTypes != TFileTypeChoice::Package ||
         std::any_of(Fields.begin(), Fields.end(), [](const auto& field) { return bool(field); }) ||
         LogFile || Restart != TRestartChoice::Ask || Run;
}

const std::string* TSetupSwitches::Folder(std::string_view placeholder) const {
  for (const auto& [name, path] : Folders)
    if (AnsiSameText(name, placeholder)) return &path;
  return nullptr;
}

TSwitchParse ParseSetupSwitches(std::string_view arguments) { return TParser(arguments).Parse(); }

std::string ApplySetupSwitches(const TSetupSwitches& switches, TCatalog& catalog,
                               TInstallFolders& folders) {
  // Every name is looked up before anything changes.
  std::vector<TSpecialFolder*> targets;
  for (const auto& [name, path] : switches.Folders) {
    TSpecialFolder* folder = folders.SpecialFolders.Find(name);
    if (!folder) {
      return name == kAppFolder ? "This package has no application folder for /D."
                                : "This package has no folder " + name + ".";
    }
    targets.push_back(folder);
  }
  std::vector<bool> named(catalog.Components.size(), false);
  if (switches.Components) {
    for (const std::string& name : *switches.Components) {
      size_t index = 0;
      while (index < catalog.Components.size() &&
             !AnsiSameText(catalog.Components[index]->Name, name))
        ++index;
      if (index == catalog.Components.size())
        return "This package has no component \"" + name + "\".";
      named[index] = true;
    }
  }
  std::vector<bool> listed(catalog.FileTypes.size(), false);
  for (const std::string& extension : switches.FileTypeExtensions) {
    size_t index = 0;
    while (index < catalog.FileTypes.size() &&
           !AnsiSameText(catalog.FileTypes[index].Type->Extension, extension))
      ++index;
    if (index == catalog.FileTypes.size())
      return "This package registers no file type " + extension + ".";
    listed[index] = true;
  }

  for (size_t i = 0; i < targets.size(); ++i) targets[i]->Path = switches.Folders[i].second;
  if (!targets.empty()) catalog.ReexpandComponentFolders(folders);
  if (switches.Components) {
    for (size_t i = 0; i < catalog.Components.size(); ++i)
      if (catalog.Components[i]->Optional) catalog.Components[i]->Selected = named[i];
    UpdateComponentStates(catalog.Components);
  }
  if (switches.FileTypes != TFileTypeChoice::Package)
    for (size_t i = 0; i < catalog.FileTypes.size(); ++i)
      catalog.FileTypes[i].Type->Register = listed[i];
  return {};
}

std::string SetupSwitchesUsage() {
  return "Usage: SETUP.EXE [switches]\r\n"
         "\r\n"
         "/S\tinstall without any window\r\n"
         "/PASSIVE\tshow the progress, ask nothing\r\n"
         "/D=FOLDER\tthe application folder (also /DIR=)\r\n"
         "/FOLDER:%NAME%=PATH\tanother folder of the package\r\n"
         "/COMPONENTS=a,b\tthe optional components to install\r\n"
         "/FILETYPES=.a,.b\tthe file types to register\r\n"
         "/NOFILETYPES\tregister no file type\r\n"
         "/FIELD1= to /FIELD4=\tthe identity fields\r\n"
         "/LOG=FILE\twrite an account of the installation\r\n"
         "/NORESTART\tnever restart (exit code 3010 when one is needed)\r\n"
         "/RESTART\trestart when the installation needs it\r\n"
         "/RUN\tstart the program the setup offers at the end\r\n"
         "/?\tthis text\r\n"
         "\r\n"
         "/S and /PASSIVE accept the licence. Quote values with blanks:\r\n"
         "/D=\"C:\\Program Files\\Product\", or give /D= last.";
}

}  // namespace vantro
