// The switches an administrator gives SETUP.EXE for an installation without questions
// (docs/setup-exe.md). The stub hands its command line, after its own name, to the engine
// unchanged; the engine reads it here before anything is shown or written. Parsing is pure and
// checks only what the text itself says (a switch given twice, an empty or relative folder, two
// switches that exclude each other); names of components, folders and file types are checked
// against the package later, still before anything is written.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantro {

enum class TSetupMode {
  Windowed,  // no switch: the wizard as always
  Passive,   // /PASSIVE: the setup window shows the progress and asks nothing
  Silent,    // /S: no window at all
};

enum class TRestartChoice {
  Ask,     // the completion page's choice (windowed); unattended, no restart
  Never,   // /NORESTART
  Always,  // /RESTART: restart when the installation needs it
};

enum class TFileTypeChoice {
  Package,  // the package's own ticks
  None,     // /NOFILETYPES
  Listed,   // /FILETYPES=.ext,.ext
};

struct TSetupSwitches {
  TSetupMode Mode = TSetupMode::Windowed;
  bool Usage = false;  // /?: show the usage and install nothing
  // The folders given, in the order given: /D= and /DIR= as "%APPFOLDER%", /FOLDER:%NAME%=PATH as
  // "%NAME%", each name in upper case with both percent signs, each path without a trailing "\".
  std::vector<std::pair<std::string, std::string>> Folders;
  std::optional<std::vector<std::string>> Components;  // /COMPONENTS=a,b (may be empty)
  TFileTypeChoice FileTypes = TFileTypeChoice::Package;
  std::vector<std::string> FileTypeExtensions;       // with /FILETYPES=, each with its "."
  std::array<std::optional<std::string>, 4> Fields;  // /FIELD1= to /FIELD4=
  std::optional<std::string> LogFile;                // /LOG=
  TRestartChoice Restart = TRestartChoice::Ask;
  bool Run = false;  // /RUN: start the completion page's program when unattended

  const std::string* Folder(std::string_view placeholder) const;  // the path given, or null
  bool Unattended() const { return Mode != TSetupMode::Windowed; }
  bool Any() const;  // any switch at all
};

// The outcome of parsing: the switches, or an error naming the switch that is wrong.
struct TSwitchParse {
  TSetupSwitches Switches;
  std::string Error;  // empty when the text parsed
  bool Ok() const { return Error.empty(); }
};

// Parses the arguments after the program's name, as the system's command line spells them:
// blanks separate switches; double quotes group blanks into one, anywhere in a switch
// (/D="C:\Program Files\A" and "/D=C:\Program Files\A" alike); switch names and keywords compare
// without case. /D=, /DIR= and /FOLDER: take an unquoted value with blanks when no switch follows
// it, running to the end of the line.
TSwitchParse ParseSetupSwitches(std::string_view arguments);

class TCatalog;
class TInstallFolders;

// Puts the folders, components and file types that the switches name into the installation's
// model, as the advanced pages would after the preparation: each folder's Path (the component
// folders expanded again from them), the named optional components selected with what they
// need and every other optional one cleared, and Register of the package's file types. Without
// a switch, the model keeps what the package and the earlier installation gave it. Checks every
// name against the package first and changes nothing when one is wrong: the error names it.
std::string ApplySetupSwitches(const TSetupSwitches& switches, TCatalog& catalog,
                               TInstallFolders& folders);

// The usage text that /? and a wrong switch show.
std::string SetupSwitchesUsage();

}  // namespace vantro
