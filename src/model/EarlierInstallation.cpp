#include "model/EarlierInstallation.h"

#include "model/RemovalRules.h"
#include "package/PackageFormat.h"
#include "shared/AnsiText.h"
#include "shared/Exceptions.h"
#include "shared/Sha256.h"
#include "shared/VantroTypes.h"

namespace vantro {

namespace {

std::string JoinCrLf(std::initializer_list<std::string_view> lines) {
  std::string text;
  bool first = true;
  for (const std::string_view line : lines) {
    if (!first) text += "\r\n";
    text += line;
    first = false;
  }
  return text;
}

// The type a log record of this extension updates: one the earlier log alone knew, read before
// (they come last in the list), else this package's, each searched from the last to the first.
TEarlierFileType& EarlierTypeFor(const std::string& extension, TCatalog& catalog,
                                 TRunState& state) {
  auto& earlier = state.EarlierFileTypes;
  for (auto it = earlier.rbegin(); it != earlier.rend(); ++it)
    if (it->EarlierOnly() && AnsiSameText(it->Extension, extension)) return *it;
  for (auto it = catalog.FileTypes.rbegin(); it != catalog.FileTypes.rend(); ++it) {
    TFileType& type = *it->Type;
    if (!AnsiSameText(type.Extension, extension)) continue;
    // Registered before: offered ticked.
    type.Register = true;
    for (TEarlierFileType& known : earlier)
      if (known.Type == &type) return known;
    TEarlierFileType& added = earlier.emplace_back();
    added.Extension = type.Extension;
    added.Type = &type;
    return added;
  }
  TEarlierFileType& added = earlier.emplace_back();
  added.Extension = extension;
  return added;
}

void TakeFileType(const TLogFileType& record, TCatalog& catalog, TRunState& state) {
  TEarlierFileType& type = EarlierTypeFor(record.Extension, catalog, state);
  type.EarlierRegistered = true;
  type.PriorDescription = record.PriorDescription;
  type.PriorIcon = record.PriorIcon;
  type.EarlierLines = JoinCrLf(
      {type.Extension, record.PriorDescription, record.Description, record.PriorIcon, record.Icon});
  for (const TLogVerb& verb : record.Verbs) {
    const std::string key = AnsiLowerCase(verb.Verb);
    const TFileTypeAction* own = nullptr;
    if (type.Type)
      for (const TFileType::TAction& candidate : type.Type->Actions)
        if (candidate.Key == key) {
          own = candidate.Action.get();
          break;
        }
    TEarlierFileTypeAction* action = nullptr;
    for (TEarlierFileTypeAction& known : type.Actions)
      if (known.Verb == key) {
        action = &known;
        break;
      }
    if (!action) {
      action = &type.Actions.emplace_back();
      action->Verb = key;
      action->EarlierOnly = own == nullptr;
    }
    action->EarlierRegistered = true;
    action->PriorCommand = verb.PriorCommand;
    action->EarlierLines = JoinCrLf({own ? std::string_view(own->Verb) : std::string_view(key),
                                     verb.PriorCommand, verb.Command});
  }
}

}  // namespace

bool IsObsoleteFileCandidate(std::string_view path) {
  return RefuseFilePath(path) == TRefusal::None;
}

bool IsAuthenticText(std::string_view text, const std::optional<std::string>& recordedDigest) {
  return recordedDigest && AnsiSameText(*recordedDigest, Sha256Hex(text));
}

TPreviousInstallHead TakeEarlierHead(const TInstallLogData& log, int32_t releaseDate,
                                     const TUITexts& texts) {
  TPreviousInstallHead head;
  // The head's own stage only: the records may have been read on from a first line that was no
  // number.
  // The main page's lines come once the three lines after the date are there too.
  if (log.HeadReadTo < TLogPart::Product) return head;
  try {
    head.Labels.push_back(texts.Format(UITextEarlierFound, log.Head.ProductTitle));
    const int32_t earlier = log.Head.ReleaseDate;
    head.Order = releaseDate > earlier    ? TReleaseOrder::Newer
                 : releaseDate == earlier ? TReleaseOrder::Same
                                          : TReleaseOrder::Older;
    head.Compared = true;
    switch (head.Order) {
      case TReleaseOrder::Newer:
        head.Labels.push_back(texts.Text(UITextOlderFirst));
        head.Labels.push_back(texts.Text(UITextOlderSecond));
        head.InstallHintTail = " " + texts.Text(UITextOlderSecond);
        head.ComponentsHintTail = " " + texts.Text(UITextSameThird);
        break;
      case TReleaseOrder::Same:
        head.Labels.push_back(texts.Text(UITextSameFirst));
        head.Labels.push_back(texts.Text(UITextSameSecond));
        head.Labels.push_back(texts.Text(UITextSameThird));
        head.ComponentsHintTail = " " + texts.Text(UITextSameThird);
        head.DefaultButton = TEarlierDefaultButton::Components;
        break;
      case TReleaseOrder::Older:
        head.Labels.push_back(texts.Text(UITextNewerFirst));
        head.Labels.push_back(texts.Text(UITextNewerSecond));
        head.DefaultButton = TEarlierDefaultButton::Exit;
        break;
    }
  } catch (const Exception&) {
    // A text that cannot be made ends the head here; what was made stays.
  }
  return head;
}

void TakeEarlierRecords(const TInstallLogData& log, const TEarlierInstallationSystem& system,
                        TEarlierInstallationModel& model) {
  // Folders, as many as were read whole.
  // Only the application's folders: a name this package does not define would otherwise take
  // precedence over a system folder of that name, and a system folder's path is the machine's.
  for (const TLogFolder& listed : log.Head.Folders) {
    if (!listed.Path.empty()) model.RunState.EarlierFolders.push_back(StripBackslash(listed.Path));
    const std::string name = AnsiUpperCase(listed.Name);
    TSpecialFolder* folder = model.SpecialFolders.Find(name);
    // The nine folders the system defines: a log may not move them, whoever defines a name.
    if (!folder || IsSystemFolderName(name)) continue;
    // The reader took a leading "*" off: a path line of "*" alone was not empty.
    if (listed.Path.empty() && !listed.Shared) continue;
    if (listed.Shared) folder->Shared = true;
    folder->Path = StripBackslash(listed.Path);
  }

  // Components by name, the last of equal names first.
  auto& components = model.Catalog.Components;
  for (const TLogComponent& listed : log.Head.Components) {
    for (size_t i = components.size(); i-- > 0;) {
      TComponentData& component = *components[i];
      if (!AnsiSameText(component.Name, listed.Name)) continue;
      if (component.Optional) component.Selected = listed.Selected;
      if (i < model.RunState.InstalledBefore.size())
        model.RunState.InstalledBefore[i] = listed.Selected || listed.Required;
      break;
    }
  }

  if (!log.Reached(TLogPart::Components)) return;
  TSortedTexts& obsolete = model.RunState.ObsoleteFiles.emplace();
  for (const std::string& path : log.Files)
    if (IsObsoleteFileCandidate(path) && system.FileExists(path)) obsolete.Add(path);

  if (!log.Reached(TLogPart::Files)) return;
  TSortedTexts& registry = model.RunState.RegistryLog.emplace();
  for (const std::string& line : log.RegistryLines) registry.Add(line);

  if (!log.Reached(TLogPart::Registry)) return;
  for (const TLogFileType& record : log.FileTypes) {
    // A record whose head was cut cannot be written into a new log as it stands.
    if (record.HeadLines < 5) break;
    TakeFileType(record, model.Catalog, model.RunState);
  }
}

TPreviousInstallHead ReadEarlierInstallation(const TEarlierInstallationSystem& system,
                                             TEarlierInstallationModel model) {
  model.RunState.LogPath.clear();
  const std::optional<std::string> value = system.LogPathValue(std::string(model.ProductName));
  if (!value) return {};
  if (!system.FileExists(*value)) return {};
  const std::string text = system.ReadLog(*value);
  const TInstallLogData log = ReadInstallLog(text);
  TPreviousInstallHead head = TakeEarlierHead(log, model.ReleaseDate, model.Texts);
  if (!IsAuthenticText(text, system.LogDigestValue(std::string(model.ProductName)))) return head;
  model.RunState.LogPath = *value;
  TakeEarlierRecords(log, system, model);
  return head;
}

}  // namespace vantro
