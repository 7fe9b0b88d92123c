#include "uninstall/UninstallCommand.h"

#include <algorithm>

#include "shared/AnsiText.h"
#include "shared/Exceptions.h"
#include "shared/Format.h"

namespace vantro {

TUninstallCommand ParseUninstallCommand(const std::vector<std::string>& args) {
  TUninstallCommand command;
  size_t next = 0;
  if (next < args.size() && AnsiSameText(args[next], "/S")) {
    command.Silent = true;
    ++next;
  }
  if (args.size() == next + 1 && !args[next].empty()) {
    command.LogPath = args[next];
    command.Valid = true;
  }
  return command;
}

TLogCheck CheckInstallLog(const TInstallLogData& log, std::string_view logPath) {
  const std::string path(logPath);
  if (!log.OwnFirstLine || !log.Reached(TLogPart::FormatNumber))
    return {TUninstallExit::NotALog, Format("\"%s\" is not an installation log.", {path})};
  if (log.FormatNumber != kLogFormatNumber)
    return {TUninstallExit::UnknownFormat,
            Format("The installation log \"%s\" is of format %d, which this uninstaller does not "
                   "know. Nothing was removed.",
                   {path, int64_t(log.FormatNumber)})};
  if (!log.Reached(TLogPart::Head))
    return {TUninstallExit::NotALog,
            Format("The installation log \"%s\" is damaged: its head is incomplete. Nothing was "
                   "removed.",
                   {path})};
  return {};
}

TLogCommand SplitLogCommand(std::string_view line) {
  TLogCommand command;
  size_t end = 0;
  if (!line.empty() && line.front() == '"') {
    end = line.find('"', 1);
    if (end == std::string_view::npos) return command;
    command.Program = std::string(line.substr(1, end - 1));
    ++end;
  } else {
    end = std::min(line.find(' '), line.size());
    command.Program = std::string(line.substr(0, end));
  }
  if (end < line.size() && line[end] == ' ') command.Params = std::string(line.substr(end + 1));
  return command;
}

std::string UninstallText(const TLogHead& head, TUninstallText which) {
  const std::string& text = head.UninstallerTexts[size_t(which)];
  if (which != TUninstallText::Caption) return text;
  // A caption the package wrote wrongly still shows the product.
  try {
    return Format(text, {head.ProductTitle});
  } catch (const Exception&) {
    return head.ProductTitle;
  }
}

std::string DoneMessage(const TLogHead& head, bool atRestart, const std::vector<std::string>& left,
                        size_t maxItems) {
  std::string message = UninstallText(head, TUninstallText::Done);
  if (atRestart) message += "\r\r" + UninstallText(head, TUninstallText::AtRestart);
  if (!left.empty()) {
    message += "\r\r" + UninstallText(head, TUninstallText::LeftHead);
    for (size_t i = 0; i < left.size() && i < maxItems; ++i) message += "\r" + left[i];
    if (left.size() > maxItems) message += "\r...";
  }
  return message;
}

}  // namespace vantro
