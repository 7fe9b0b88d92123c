// The installation log: a text file in the application folder that lists everything a run
// created or changed. The uninstaller undoes the installation from it, and a later setup of the
// same product reads it to carry the earlier installation forward. ANSI text, every line ended by
// CR LF, numbers in decimal without leading zeros, written in one pass:
//
//   1  "; Quarvell Installation Log"
//   2  "; Please do not delete or alter this file."
//   3  "; It is needed whenever you want to update or uninstall " + ProductTitle
//   4  two further comment lines
//   5  the format number, "1"
//   6  ProductTitle
//   7  year, month and day of the release date, one line each
//   8  PublisherName
//   9  ProductName
//   10 ProductVersion
//   11 UI texts 59 to 64, one line each, unformatted (the uninstaller's texts)
//   12 the log command line (LogCommandLine), or an empty line
//   13 the number of folders
//   14 per folder: its placeholder name; its caption; its path, with "*" directly before it when
//      the folder is shared
//   15 the number of components
//   16 per component: its name; its marks, "S" when selected then "R" when required
//   17 files section: one full path per line, then "%%%"
//   18 registry section: the registry lines (key path, TAB, value name or "*"), sorted without
//      regard to case and free of duplicates, then "%%%"
//   19 file types section: per type a record, then "%%%"; a record is the extension, the
//      description before and after, the "DefaultIcon" value before and after, per verb three
//      lines (verb, command before, command after), and "%"
//
// Lines 1 to 16 are the head. The reader of this format is install/InstallLogReader.h.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/SortedTexts.h"

namespace vantro {

inline constexpr char kLogFirstLine[] = "; Quarvell Installation Log";
inline constexpr int32_t kLogFormatNumber = 1;
inline constexpr char kLogSectionEnd[] = "%%%";
inline constexpr char kLogRecordEnd[] = "%";
// The most of a log that is read: far beyond what any installation writes (a line per file,
// registry value and verb), and a bound for a file that something else put in its place.
inline constexpr size_t kLogSizeLimit = size_t(64) << 20;

// The system's uninstall key under HKEY_LOCAL_MACHINE, to which the product's name is appended.
inline constexpr char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
// The uninstaller's name in the Windows folder.
inline constexpr char kUninstallerName[] = "UnVantro.exe";

struct TLogFolder {
  std::string Name;  // placeholder name, "%APPFOLDER%"
  std::string Caption;
  std::string Path;     // as written, without the shared mark
  bool Shared = false;  // the path line began with "*"
  bool operator==(const TLogFolder&) const = default;
};

struct TLogComponent {
  std::string Name;
  bool Selected = false;
  bool Required = false;
  bool operator==(const TLogComponent&) const = default;
};

// Lines 5 to 16: what the head says about the installation.
struct TLogHead {
  std::string ProductTitle;
  int32_t ReleaseDate = 0;  // days since 30 December 1899
  std::string PublisherName;
  std::string ProductName;
  std::string ProductVersion;
  std::array<std::string, 6> UninstallerTexts;  // UI texts 59 to 64
  std::string CommandLine;                      // line 12
  std::vector<TLogFolder> Folders;
  std::vector<TLogComponent> Components;
  bool operator==(const TLogHead&) const = default;
};

// Line 12: the installed path of the log command's file, in double quotes when it holds a blank,
// then one blank and the parameters when there are any. Empty when the file has no installed path.
std::string LogCommandLine(std::string_view installedPath, std::string_view params);

// Where the log goes. appFolder is "%APPFOLDER%" expanded; when the expansion left it unchanged
// (no application folder is defined) the Windows folder takes its place. An earlier log in
// another folder is given back as ObsoleteLog for the caller to remove (DeleteAtRestart); one in
// the same folder is overwritten in place. Otherwise the first of "Vantro.log", "Vantro2.log",
// "Vantro3.log", ... in the folder that exists() denies is the log. Raises Exception when no
// such name is free among the first 99,999.
struct TLogPlace {
  std::string AppFolder;
  std::string LogPath;
  std::string ObsoleteLog;  // empty when there is nothing to remove
};
TLogPlace ChooseLogPath(std::string_view appFolder, std::string_view windowsFolder,
                        std::string_view earlierLogPath,
                        const std::function<bool(const std::string&)>& exists);

// The registry lines of a run, sorted and free of duplicates.
using TRegistryLog = TSortedTexts;

// A registry line: the key path (root name as written, then "\" and each subkey), a TAB, and the
// value name ("(Default)" for the default value) or "*" for the key as a whole.
std::string RegistryLine(std::string_view keyPath, std::string_view valuePart);

// The uninstall registration: the value under the builder's key that names the log, the
// uninstall key's "DisplayName" and "UninstallString", and the log's digest (kLogDigestKey), with
// the four registry lines that record them.
// Beside those, the values the system's list of installed programs shows (kRegistrationDetails),
// each logged with a line of its own (DetailLines).
struct TUninstallRegistration {
  std::string UninstallKey;     // under HKEY_LOCAL_MACHINE
  std::string UninstallString;  // the uninstaller's path, a blank, the log path in double quotes
  // The same with "/S" before the log path: the uninstaller without a question or a window.
  std::string QuietUninstallString;
  std::array<std::string, 4> RegistryLines;
  std::vector<std::string> DetailLines;
};

// The values of the uninstall key beyond DisplayName and UninstallString. The DWORDs are
// EstimatedSize (KB), NoModify and NoRepair; the others are REG_SZ.
inline constexpr const char* kRegistrationDetails[] = {
    "DisplayVersion", "Publisher",     "DisplayIcon",         "InstallLocation",
    "InstallDate",    "EstimatedSize", "URLInfoAbout",        "HelpLink",
    "NoModify",       "NoRepair",      "QuietUninstallString"};

// What the run knows of the product for those values; an empty text is not written.
struct TRegistrationDetails {
  std::string DisplayVersion;
  std::string Publisher;
  std::string DisplayIcon;      // a program file's path, ",0" added when written
  std::string InstallLocation;  // the application folder
  std::string InstallDate;      // YYYYMMDD
  uint32_t EstimatedSizeKB = 0;
  std::string URLInfoAbout;  // the publisher's address
  std::string HelpLink;      // the product's address
};

// The KB that bytes take, rounded up (what the system's list shows as the size).
uint32_t SizeInKB(uint64_t bytes);
TUninstallRegistration UninstallRegistration(std::string_view productName,
                                             std::string_view uninstallerPath,
                                             std::string_view logPath);

// Where the log's bytes go: the file on disk (install/win32/LogFile.h) or memory.
class TLogSink {
 public:
  virtual ~TLogSink() = default;
  // Writes all bytes or raises (EInOutError with the system's code); after a raise, how much
  // arrived is unknown.
  virtual void Write(std::string_view bytes) = 0;
  // Ends the writing; raises like Write.
  virtual void Close() = 0;
};

class TStringLogSink final : public TLogSink {
 public:
  void Write(std::string_view bytes) override { Text.append(bytes); }
  void Close() override { Closed = true; }
  std::string Text;
  bool Closed = false;
};

enum class TLogSection { Files, Registry, FileTypes };

// Writes one log, in order: the head, then the three sections. A section is open from the end of
// the one before until it is ended; ending a section ends every earlier one still open, and
// closing the log ends every section still open, so whatever way a run ends (a phase cut short,
// an abort, an exception) the log it leaves holds all three "%%%" lines and each section holds
// what was written into it. Calls out of this order raise std::logic_error.
//
// Lines are collected and handed to the sink in large pieces. After the sink failed once, every
// later call raises that failure again: nothing is reported as written that was not.
//
// A line never breaks the layout: CR, LF and NUL inside a text are written as blanks, and a text
// that would read as a terminator ("%%%" anywhere, "%" in a file type record) raises
// EConvertError.
class TInstallLogWriter {
 public:
  explicit TInstallLogWriter(TLogSink& sink);
  // Closes the log if Close was not called, reporting nothing (the path of a run that failed).
  ~TInstallLogWriter();
  TInstallLogWriter(const TInstallLogWriter&) = delete;
  TInstallLogWriter& operator=(const TInstallLogWriter&) = delete;

  // Lines 1 to 16; first and once. A release date outside the years 1601 to 9999 raises
  // EConvertError before anything is written.
  void WriteHead(const TLogHead& head);

  // Files section: the path, and directly after a path whose extension is ".hlp" (in any case)
  // the same path with the extension ".gid".
  void AppendPath(std::string_view path);

  // Registry section: every line in order, then "%%%". Ends the files section first.
  void WriteRegistrySection(const TRegistryLog& lines);

  // File types section (ends the registry section first): one line of a record, the record's
  // "%", or a record carried over whole as lines joined by CR LF.
  void WriteFileTypeLine(std::string_view text);
  void EndFileTypeRecord();
  void WriteFileTypeLines(std::string_view crLfText);

  // Writes "%%%" for this section (and every earlier one still open); nothing when it has ended.
  void EndSection(TLogSection section);
  bool SectionEnded(TLogSection section) const;

  // Ends every open section, hands the rest to the sink and closes it. Raises the sink's failure.
  void Close();
  bool Closed() const { return State == TState::Closed; }

 private:
  enum class TState { New, Files, Registry, FileTypes, Ended, Closed };
  void Line(std::string_view text);
  void Enter(TState state, const char* operation);
  void Flush();
  void CheckUsable(const char* operation) const;

  TLogSink& Sink;
  TState State = TState::New;
  std::string Buffer;
  bool Failed = false;
  std::string FailureMessage;
  int FailureCode = 0;
};

}  // namespace vantro
