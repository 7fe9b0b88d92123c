// File type registration under the classes root: one extension key naming a class, and the
// class key with its description, "DefaultIcon" and one "shell\VERB\command" per verb. Every
// value that is replaced is read first; the log record keeps it beside the new one, so that the
// uninstaller can put the earlier state back. The record's lines, in order:
//
//   extension (with its dot)
//   description before the type was first registered     description set now
//   "DefaultIcon" before                                  "DefaultIcon" set now (or the one before)
//   per verb: verb, command before, command set now
//   "%"
//
// A value that did not exist is an empty line. The registry is reached through TClassesRegistry,
// whose Win32 side is thin (install/win32/FileTypeRegistry.h).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/Catalog.h"
#include "model/RunState.h"

namespace vantro {

// What the registration needs of one verb. The run fills it from the catalog's action record,
// with the program's installed path resolved (empty: not installed in this run).
struct TFileTypeVerb {
  bool EarlierOnly = false;  // known only from the earlier log
  std::string Verb;          // as stored, in its own letter case
  std::string ProgramPath;   // installed path of the program; empty: none or not installed
  std::string Arguments;     // text after the quoted program in the command
  bool EarlierRegistered = false;
  std::string PriorCommand;
  std::string EarlierLines;  // the earlier log's three lines for the verb, joined by CR LF
};

// What the registration needs of one file type.
struct TFileTypeRequest {
  bool Register = false;
  bool EarlierOnly = false;
  std::string Description;
  std::string Extension;  // with its leading dot
  std::string IconPath;   // installed path of the icon file; empty: none or not installed
  int IconIndex = 0;
  std::vector<TFileTypeVerb> Verbs;  // in list order
  bool EarlierRegistered = false;
  std::string PriorDescription;
  std::string PriorIcon;
  std::string EarlierLines;  // the earlier log's lines up to its icon lines, joined by CR LF
};

struct TFileTypeOutcome {
  // The log record, "%" last; empty when the type leaves no record.
  std::vector<std::string> Record;
  // False when the extension key could not be pointed at the class: the gauge skips its step.
  bool Counted = true;
};

// One open key below the classes root. Values are string values (REG_SZ).
class TClassesKey {
 public:
  virtual ~TClassesKey() = default;
  // The key's unnamed value as text up to its first zero; nullopt when it has none (or it is
  // not a string). maxBytes > 0 reads at most that many bytes of it.
  virtual std::optional<std::string> DefaultValue(size_t maxBytes = 0) = 0;
  virtual bool SetDefaultValue(const std::string& value) = 0;
  // Opens or creates a subkey path ("DefaultIcon", "shell\open\command"); null on failure.
  virtual std::unique_ptr<TClassesKey> CreateSubKey(const std::string& path) = 0;
};

class TClassesRegistry {
 public:
  virtual ~TClassesRegistry() = default;
  // Opens an existing key below the root for reading; null when it does not open.
  virtual std::unique_ptr<TClassesKey> Open(const std::string& name) = 0;
  // Opens or creates a key below the root with full access; null on failure.
  virtual std::unique_ptr<TClassesKey> Create(const std::string& name) = 0;
};

// Registers one file type (or carries its earlier record over) and gives back its log record.
TFileTypeOutcome RegisterFileType(const TFileTypeRequest& type, TClassesRegistry& registry);

// The phase's requests, in the order it works through them: the catalog's types in package
// order, then those only the earlier installation knows, in the order of its log. A type's verbs
// are its own in package order, then those only the earlier installation had. Programs and icon
// files are looked up in the state's installed paths.
std::vector<TFileTypeRequest> FileTypeRequests(const TCatalog& catalog, const TRunState& state);

// The lines of a CR LF joined text, as they are written to the log.
std::vector<std::string> SplitLogLines(const std::string& joined);

}  // namespace vantro
