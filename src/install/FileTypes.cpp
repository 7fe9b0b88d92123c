#include "install/FileTypes.h"

namespace vantro {

namespace {

// The class name read from an extension key: at most this many bytes of its unnamed value.
constexpr size_t kClassNameBytes = 256;

void Append(std::vector<std::string>& record, const std::vector<std::string>& lines) {
  record.insert(record.end(), lines.begin(), lines.end());
}

std::string ValueOrEmpty(TClassesKey& key) { return key.DefaultValue().value_or(std::string()); }

bool HasInstalledProgram(const TFileTypeRequest& type) {
  for (const TFileTypeVerb& verb : type.Verbs)
    if (!verb.ProgramPath.empty()) return true;
  return false;
}

// A type this run does not register but an earlier one did: its record goes into the new log
// unchanged and the registry is left alone.
TFileTypeOutcome CarriedOver(const TFileTypeRequest& type) {
  TFileTypeOutcome outcome;
  Append(outcome.Record, SplitLogLines(type.EarlierLines));
  for (const TFileTypeVerb& verb : type.Verbs)
    if (verb.EarlierRegistered) Append(outcome.Record, SplitLogLines(verb.EarlierLines));
  outcome.Record.push_back("%");
  return outcome;
}

// Gives an empty path for kNoFile and for a number past the end of the list; callers read empty as
// not installed.
std::string InstalledPath(uint16_t file, const TRunState& state) {
  return file != kNoFile && file < state.InstalledPaths.size() ? state.InstalledPaths[file]
                                                               : std::string();
}

void TakeEarlier(TFileTypeRequest& request, const TEarlierFileType& earlier) {
  request.EarlierRegistered = earlier.EarlierRegistered;
  request.PriorDescription = earlier.PriorDescription;
  request.PriorIcon = earlier.PriorIcon;
  request.EarlierLines = earlier.EarlierLines;
}

void TakeEarlier(TFileTypeVerb& verb, const TEarlierFileTypeAction& earlier) {
  verb.EarlierRegistered = earlier.EarlierRegistered;
  verb.PriorCommand = earlier.PriorCommand;
  verb.EarlierLines = earlier.EarlierLines;
}

// The verbs only the earlier installation had.
void AddEarlierOnlyVerbs(TFileTypeRequest& request, const TEarlierFileType& earlier) {
  for (const TEarlierFileTypeAction& action : earlier.Actions) {
    // Verbs the catalog also has were merged by FileTypeRequests and would appear twice. When the
    // whole type is known only from the earlier log, no catalog verb took them, so all are added.
    if (!action.EarlierOnly && !earlier.EarlierOnly()) continue;
    TFileTypeVerb verb;
    verb.EarlierOnly = true;
    verb.Verb = action.Verb;
    TakeEarlier(verb, action);
    request.Verbs.push_back(std::move(verb));
  }
}

}  // namespace

std::vector<TFileTypeRequest> FileTypeRequests(const TCatalog& catalog, const TRunState& state) {
  std::vector<TFileTypeRequest> requests;
  for (const TCatalog::TFileTypeLine& line : catalog.FileTypes) {
    const TFileType& type = *line.Type;
    TFileTypeRequest request;
    request.Register = type.Register;
    request.Description = type.Description;
    request.Extension = type.Extension;
    request.IconPath = InstalledPath(type.IconFile, state);
    request.IconIndex = type.IconIndex;
    const TEarlierFileType* earlier = state.EarlierFileType(type);
    if (earlier) TakeEarlier(request, *earlier);
    for (const TFileType::TAction& action : type.Actions) {
      TFileTypeVerb verb;
      verb.Verb = action.Action->Verb;
      verb.ProgramPath = InstalledPath(action.Action->Program, state);
      verb.Arguments = action.Action->Arguments;
      if (earlier)
        if (const TEarlierFileTypeAction* before = earlier->FindAction(action.Key))
          TakeEarlier(verb, *before);
      request.Verbs.push_back(std::move(verb));
    }
    if (earlier) AddEarlierOnlyVerbs(request, *earlier);
    requests.push_back(std::move(request));
  }
  // The loop above has merged the types the catalog has; these are the rest. EarlierOnly sends
  // them straight to CarriedOver, so Register and IconPath can keep their defaults.
  for (const TEarlierFileType& earlier : state.EarlierFileTypes) {
    if (!earlier.EarlierOnly()) continue;
    TFileTypeRequest request;
    request.EarlierOnly = true;
    request.Extension = earlier.Extension;
    TakeEarlier(request, earlier);
    AddEarlierOnlyVerbs(request, earlier);
    requests.push_back(std::move(request));
  }
  return requests;
}

// Splits at CR LF pairs; a lone CR or LF stays in its line. The part after the last pair counts
// too, so an empty text gives one empty line and a text ending in CR LF an empty last line.
std::vector<std::string> SplitLogLines(const std::string& joined) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = joined.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(joined.substr(start, end - start));
  lines.push_back(joined.substr(start));
  return lines;
}

TFileTypeOutcome RegisterFileType(const TFileTypeRequest& type, TClassesRegistry& registry) {
  // A type the earlier installation registered keeps its record, with the values from before
  // the first installation, whenever this run does not register it: the uninstaller needs it.
  if (type.EarlierOnly ||
      (type.EarlierRegistered && (!type.Register || !HasInstalledProgram(type))))
    return CarriedOver(type);
  TFileTypeOutcome outcome;
  // An empty extension would name the classes root itself.
  if (!type.Register || type.Extension.empty() || !HasInstalledProgram(type)) return outcome;

  // The class the extension already names is reused; otherwise "abc" gets "abcfile".
  std::string className;
  if (auto extensionKey = registry.Open(type.Extension))
    className = extensionKey->DefaultValue(kClassNameBytes).value_or(std::string());
  if (className.empty()) {
    className = type.Extension.substr(1) + "file";
    auto extensionKey = registry.Create(type.Extension);
    if (!extensionKey || !extensionKey->SetDefaultValue(className)) {
      outcome.Counted = false;
      return outcome;
    }
  }
  auto classKey = registry.Create(className);
  if (!classKey) return outcome;

  std::vector<std::string>& record = outcome.Record;
  record.push_back(type.Extension);
  // The earlier values are those before the first installation: an update keeps the ones its
  // earlier log holds, not the ones that installation set.
  record.push_back(type.EarlierRegistered ? type.PriorDescription : ValueOrEmpty(*classKey));
  classKey->SetDefaultValue(type.Description);
  record.push_back(type.Description);

  if (!type.IconPath.empty()) {
    const std::string icon = type.IconPath + "," + std::to_string(type.IconIndex);
    auto iconKey = classKey->CreateSubKey("DefaultIcon");
    record.push_back(type.EarlierRegistered ? type.PriorIcon
                     : iconKey              ? ValueOrEmpty(*iconKey)
                                            : std::string());
    record.push_back(icon);
    if (iconKey) iconKey->SetDefaultValue(icon);
  } else {
    record.push_back(type.PriorIcon);
    record.push_back(type.PriorIcon);
  }

  for (const TFileTypeVerb& verb : type.Verbs) {
    std::unique_ptr<TClassesKey> commandKey;
    if (!verb.EarlierOnly && !verb.ProgramPath.empty())
      commandKey = classKey->CreateSubKey("shell\\" + verb.Verb + "\\command");
    if (!commandKey) {
      if (verb.EarlierRegistered) Append(record, SplitLogLines(verb.EarlierLines));
      continue;
    }
    record.push_back(verb.Verb);
    record.push_back(verb.EarlierRegistered ? verb.PriorCommand : ValueOrEmpty(*commandKey));
    const std::string command = "\"" + verb.ProgramPath + "\" " + verb.Arguments;
    commandKey->SetDefaultValue(command);
    record.push_back(command);
  }
  record.push_back("%");
  return outcome;
}

}  // namespace vantro
