// The one reader of the installation log (format in install/InstallLog.h), for the later setup
// that carries an earlier installation forward and for the uninstaller.
//
// The text is read in two stages, the way an earlier installation is taken over: the head
// (lines 1 to 12) and then the records (folders, components and the three sections). Each stage
// ends at the first line it cannot use (a line missing at the end of the text, a number that is
// not one, a date that does not exist, a NUL byte, which no text line holds) and keeps what it
// read before; the second stage reads on from wherever the first stopped. Nothing raises.
//
// Line ends are CR LF, a lone LF or a lone CR. Outside the sections a line must have its line end:
// one that the text's end cuts off is not taken (a cut path must never pass for a folder's path).
// In the three sections the end of the text counts
// only after its terminator: a section (or file type record) that the text's end cuts short
// drops the line read last, which may itself be cut, and ends the stage. A "%%%" line inside a
// file type record ends the record and the section there (a phase that ended early leaves such
// a record). Paths, names and lines are given as written; what to make of them (upper-casing a
// folder name, stripping a trailing backslash, checking a path before removing it) is the
// caller's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/InstallLog.h"

namespace vantro {

// How far a reading got, in the order of the log. Each part counts once it was read whole.
enum class TLogPart {
  None,
  FormatNumber,  // the first line that is neither empty nor a comment, read as an integer
  Release,       // the product title and the release date (year, month, day) after it
  Product,       // the publisher, product name and version after the date
  Head,          // the rest of lines 1 to 12: the uninstaller's texts, the command line
  Folders,       // the folder count and every folder's three lines
  Components,    // the component count and every component's two lines
  Files,         // the files section up to its "%%%"
  Registry,      // the registry section up to its "%%%"
  FileTypes,     // the file types section up to its "%%%"
};

struct TLogVerb {
  std::string Verb;
  std::string PriorCommand;  // the verb's command before the first installation
  std::string Command;       // the command the installation set
  // Verb, PriorCommand and Command joined by CR LF, as a carried-over verb is written again.
  std::string EarlierLines() const;
  bool operator==(const TLogVerb&) const = default;
};

struct TLogFileType {
  std::string Extension;  // with its leading dot
  std::string PriorDescription;
  std::string Description;
  std::string PriorIcon;
  std::string Icon;
  std::vector<TLogVerb> Verbs;  // whole verb groups only
  // False for a record that the section's "%%%" or the text's end cut short; it holds its
  // extension, HeadLines of its five head lines and the verb groups read whole.
  bool Complete = true;
  int HeadLines = 5;
  // Extension, PriorDescription, Description, PriorIcon and Icon joined by CR LF.
  std::string EarlierLines() const;
  bool operator==(const TLogFileType&) const = default;
};

// What a reading gave. A section was begun when the part before it was read whole: the files
// section from Components on, the registry section from Files on, the file types from Registry
// on; a section begun but not ended holds the lines before the cut. A cut file type record (the
// last one, Complete false) can be carried into a new log only once its missing lines are
// settled: written as it is, the reader would take its "%" for one of them.
struct TInstallLogData {
  TLogPart HeadReadTo = TLogPart::None;     // stage 1: None to Head
  TLogPart RecordsReadTo = TLogPart::None;  // stage 2: None, then Folders to FileTypes
  bool OwnFirstLine = false;                // line 1 is kLogFirstLine
  int32_t FormatNumber = 0;
  // Title and release date from Release on, the rest from Head on; folders and components
  // from the second stage, as many as were read whole.
  TLogHead Head;
  std::vector<std::string> Files;          // the files section's lines, as far as read
  std::vector<std::string> RegistryLines;  // the registry section's lines, as far as read
  std::vector<TLogFileType> FileTypes;     // records as far as read; the last may be cut

  bool Reached(TLogPart part) const { return HeadReadTo >= part || RecordsReadTo >= part; }
};

TInstallLogData ReadInstallLog(std::string_view text);

// A registry line taken apart at its first TAB: the key path's root name (up to the first "\"),
// the rest of the key path after that "\" (empty for the root itself), and the value part
// ("*" for the whole key). No TAB: not a registry line.
struct TRegistryLineParts {
  std::string Root;
  std::string SubKey;
  std::string ValuePart;
  bool WholeKey() const { return ValuePart == "*"; }
  bool operator==(const TRegistryLineParts&) const = default;
};
std::optional<TRegistryLineParts> SplitRegistryLine(std::string_view line);

// The day number (days since 30 December 1899) of a calendar date of the years 1 to 9999;
// a date that does not exist raises EConvertError.
int32_t DayNumberOfDate(int32_t year, int32_t month, int32_t day);

}  // namespace vantro
