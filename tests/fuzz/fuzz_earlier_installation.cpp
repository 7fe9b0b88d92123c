// An earlier installation's log of arbitrary bytes, taken over into a small model on a machine
// where every file exists: it must end without raising, remove nothing but full paths without
// wildcards, and carry over only records a new log can hold.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "model/EarlierInstallation.h"
#include "model/RemovalRules.h"
#include "package/PackageFormat.h"
#include "shared/Sha256.h"

namespace {

using namespace vantro;

void Check(bool condition) {
  if (!condition) std::abort();
}

class TEverythingExists final : public TEarlierInstallationSystem {
 public:
  std::optional<std::string> LogPathValue(const std::string&) const override { return "C:\\L"; }
  bool FileExists(const std::string&) const override { return true; }
  std::string ReadLog(const std::string&) const override { return Text; }
  // The log is taken as authentic, so that every record reaches the checks.
  std::optional<std::string> LogDigestValue(const std::string&) const override {
    return Sha256Hex(Text);
  }
  std::string Text;
};

// A "." or ".." between separators, which would lead out of the folder the path seems to be in.
bool HasDotComponent(std::string_view path) {
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('\\', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(start, end - start);
    if (part == "." || part == "..") return true;
    start = end + 1;
  }
  return false;
}

size_t LineBreaks(std::string_view text) {
  size_t count = 0;
  for (size_t at = 0; (at = text.find("\r\n", at)) != std::string_view::npos; at += 2) ++count;
  return count;
}

const TUITexts& Texts() {
  static const TUITexts texts = [] {
    std::string table;
    for (int i = 0; i < UITextCount; ++i) table += i == 51 ? "Found %s\r\n" : "t\r\n";
    return TUITexts(table);
  }();
  return texts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  TEverythingExists system;
  system.Text.assign(reinterpret_cast<const char*>(bytes), size);
  TSpecialFolderList folders;
  folders.Add("%APPFOLDER%", {"App", "C:\\App", false});
  TCatalog catalog;
  for (const char* name : {"Core", "Docs"}) {
    auto component = std::make_unique<TComponentData>();
    component->Name = name;
    component->Optional = name[0] == 'D';
    catalog.Components.push_back(std::move(component));
  }
  auto type = std::make_unique<TFileType>();
  type->Extension = ".abc";
  auto action = std::make_unique<TFileTypeAction>();
  action->Verb = "open";
  type->Actions.push_back({"open", std::move(action)});
  catalog.FileTypes.push_back({type->DisplayText(), std::move(type)});
  TRunState state;
  state.Reset(catalog);

  const TPreviousInstallHead head =
      ReadEarlierInstallation(system, {"Tools", 45000, Texts(), folders, catalog, state});
  Check(head.Labels.size() <= 4);
  // Lines about an earlier release only from a head that gave its title, date and product.
  if (ReadInstallLog(system.Text).HeadReadTo < TLogPart::Product) Check(head.Labels.empty());
  Check(state.LogPath == "C:\\L");
  Check(state.InstalledBefore.size() == 2);
  if (!state.ObsoleteFiles) Check(!state.RegistryLog);
  if (state.ObsoleteFiles)
    for (const std::string& path : state.ObsoleteFiles->Lines())
      Check(RefuseFilePath(path) == TRefusal::None &&
            path.find_first_of("*?") == std::string::npos && !HasDotComponent(path) &&
            path.find(':', 2) == std::string::npos);
  // Only the package's own folder, never a name the log brings.
  Check(folders.Count() == 1);
  for (const TEarlierFileType& earlier : state.EarlierFileTypes) {
    Check(LineBreaks(earlier.EarlierLines) == 4);
    for (const TEarlierFileTypeAction& verb : earlier.Actions)
      Check(LineBreaks(verb.EarlierLines) == 2);
  }
  return 0;
}
