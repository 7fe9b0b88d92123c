// The state the setup keeps beside the catalog: what an earlier installation of the product
// left on the machine (filled by the earlier-installation reader) and where the run places each
// file. The catalog's records say what the package holds and stay as read; these records say
// what the machine held before and holds now, and the run and the log work from both.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/Catalog.h"
#include "model/SortedTexts.h"

namespace vantro {

// A verb of a file type as the earlier installation registered it.
struct TEarlierFileTypeAction {
  std::string Verb;          // in ANSI lower case
  bool EarlierOnly = false;  // this package's type has no such verb
  bool EarlierRegistered = false;
  std::string PriorCommand;  // the command from before the first installation
  std::string EarlierLines;  // the verb's lines of the earlier log, carried over unchanged
};

// A file type as the earlier installation registered it, and the values it had before.
struct TEarlierFileType {
  std::string Extension;
  // This package's type of that extension; null when only the earlier installation knows it.
  const TFileType* Type = nullptr;
  bool EarlierRegistered = false;
  std::string PriorDescription;
  std::string PriorIcon;
  std::string EarlierLines;  // the type's lines of the earlier log, carried over unchanged
  std::vector<TEarlierFileTypeAction> Actions;

  bool EarlierOnly() const { return Type == nullptr; }
  // The first verb under this key (compared in ANSI lower case), or null.
  const TEarlierFileTypeAction* FindAction(std::string_view verb) const;
};

class TRunState {
 public:
  // Per component number: the earlier installation had the component.
  std::vector<uint8_t> InstalledBefore;
  // The earlier installation's file types, in the order of its log.
  std::vector<TEarlierFileType> EarlierFileTypes;
  // The earlier installation's log; empty when there is none.
  std::string LogPath;
  // The earlier installation's files that still exist, and its registry lines; absent when its
  // log did not reach that section.
  std::optional<TSortedTexts> ObsoleteFiles;
  std::optional<TSortedTexts> RegistryLog;
  // The folders the earlier log's head names, as written: its obsolete files go only from
  // there (and from the shell's shortcut folders, or as files the run counted as shared).
  std::vector<std::string> EarlierFolders;
  // Per file number: the destination path once the run has placed the file; empty while it is
  // not installed.
  std::vector<std::string> InstalledPaths;

  // Starts afresh for a catalog just read: one empty slot per component and per file, no
  // earlier installation.
  void Reset(const TCatalog& catalog);
  // What the earlier installation had of this package's file type, or null.
  const TEarlierFileType* EarlierFileType(const TFileType& type) const;
};

}  // namespace vantro
