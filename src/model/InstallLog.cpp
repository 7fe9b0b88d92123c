#include "model/InstallLog.h"

#include <stdexcept>

#include "model/ProductIdentity.h"
#include "shared/AnsiText.h"
#include "shared/Exceptions.h"
#include "shared/PathText.h"
#include "shared/VantroTypes.h"

namespace vantro {

namespace {

constexpr size_t kFlushSize = 64 * 1024;
constexpr int kMaxLogNumber = 99999;

}  // namespace

std::string LogCommandLine(std::string_view installedPath, std::string_view params) {
  if (installedPath.empty()) return {};
  std::string line;
  if (installedPath.find(' ') != std::string_view::npos) {
    line = "\"";
    line += installedPath;
    line += '"';
  } else {
    line = installedPath;
  }
  if (!params.empty()) {
    line += ' ';
    line += params;
  }
  return line;
}

TLogPlace ChooseLogPath(std::string_view appFolder, std::string_view windowsFolder,
                        std::string_view earlierLogPath,
                        const std::function<bool(const std::string&)>& exists) {
  TLogPlace place;
  place.AppFolder =
      appFolder == "%APPFOLDER%" ? std::string(windowsFolder) : std::string(appFolder);
  const std::string folder = place.AppFolder + "\\";
  if (!earlierLogPath.empty()) {
    if (AnsiSameText(ExtractFilePath(earlierLogPath), folder)) {
      place.LogPath = earlierLogPath;
      return place;
    }
    place.ObsoleteLog = earlierLogPath;
  }
  std::string candidate = folder + "Vantro.log";
  for (int n = 2; exists(candidate); ++n) {
    if (n > kMaxLogNumber)
      throw Exception("No free name for the installation log is left in " + place.AppFolder);
    candidate = folder + "Vantro" + std::to_string(n) + ".log";
  }
  place.LogPath = std::move(candidate);
  return place;
}

std::string RegistryLine(std::string_view keyPath, std::string_view valuePart) {
  std::string line(keyPath);
  line += '\t';
  line += valuePart;
  return line;
}

TUninstallRegistration UninstallRegistration(std::string_view productName,
                                             std::string_view uninstallerPath,
                                             std::string_view logPath) {
  TUninstallRegistration registration;
  registration.UninstallKey = std::string(kUninstallKey) + std::string(productName);
  registration.UninstallString = std::string(uninstallerPath) + " \"" + std::string(logPath) + "\"";
  registration.QuietUninstallString =
      std::string(uninstallerPath) + " /S \"" + std::string(logPath) + "\"";
  const std::string root = "HKEY_LOCAL_MACHINE\\";
  registration.RegistryLines = {
      RegistryLine(root + kBuilderKey, productName),
      RegistryLine(root + registration.UninstallKey, "DisplayName"),
      RegistryLine(root + registration.UninstallKey, "UninstallString"),
      RegistryLine(root + kLogDigestKey, productName),
  };
  for (const char* name : kRegistrationDetails)
    registration.DetailLines.push_back(RegistryLine(root + registration.UninstallKey, name));
  return registration;
}

uint32_t SizeInKB(uint64_t bytes) {
  const uint64_t kb = (bytes + 1023) / 1024;
  return kb > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(kb);
}

TInstallLogWriter::TInstallLogWriter(TLogSink& sink) : Sink(sink) {}

TInstallLogWriter::~TInstallLogWriter() {
  if (State == TState::Closed || Failed) return;
  try {
    Close();
  } catch (...) {
    // The run that got here has failed already; its own error is the one to report.
  }
}

void TInstallLogWriter::CheckUsable(const char* operation) const {
  if (Failed) throw EInOutError(FailureMessage, FailureCode);
  if (State == TState::Closed)
    throw std::logic_error(std::string("installation log: ") + operation + " after Close");
}

void TInstallLogWriter::Line(std::string_view text) {
  const size_t start = Buffer.size();
  Buffer.append(text);
  for (size_t i = start; i < Buffer.size(); ++i)
    if (Buffer[i] == '\r' || Buffer[i] == '\n' || Buffer[i] == '\0') Buffer[i] = ' ';
  Buffer += "\r\n";
  if (Buffer.size() >= kFlushSize) Flush();
}

void TInstallLogWriter::Flush() {
  if (Buffer.empty()) return;
  try {
    Sink.Write(Buffer);
  } catch (const EInOutError& error) {
    Failed = true;
    FailureMessage = error.Message();
    FailureCode = error.ErrorCode;
    throw;
  } catch (const std::exception& error) {
    Failed = true;
    FailureMessage = error.what();
    throw;
  }
  Buffer.clear();
}

void TInstallLogWriter::Enter(TState state, const char* operation) {
  CheckUsable(operation);
  if (State == TState::New || State > state)
    throw std::logic_error(std::string("installation log: ") + operation + " out of order");
  while (State < state) {
    Line(kLogSectionEnd);
    State = static_cast<TState>(static_cast<int>(State) + 1);
    if (State == TState::Ended || State == state) Flush();
  }
}

void TInstallLogWriter::WriteHead(const TLogHead& head) {
  CheckUsable("WriteHead");
  if (State != TState::New) throw std::logic_error("installation log: a second head");
  const TCalendarDate date = DateOfDayNumber(head.ReleaseDate);
  Line(kLogFirstLine);
  Line("; Please do not delete or alter this file.");
  Line("; It is needed whenever you want to update or uninstall " + head.ProductTitle);
  Line("; A later setup of the product reads it to carry your choices forward,");
  Line("; and the uninstaller reads it to remove what was installed.");
  Line(std::to_string(kLogFormatNumber));
  Line(head.ProductTitle);
  Line(std::to_string(date.Year));
  Line(std::to_string(date.Month));
  Line(std::to_string(date.Day));
  Line(head.PublisherName);
  Line(head.ProductName);
  Line(head.ProductVersion);
  for (const std::string& text : head.UninstallerTexts) Line(text);
  Line(head.CommandLine);
  Line(std::to_string(head.Folders.size()));
  for (const TLogFolder& folder : head.Folders) {
    Line(folder.Name);
    Line(folder.Caption);
    Line((folder.Shared ? "*" : "") + folder.Path);
  }
  Line(std::to_string(head.Components.size()));
  for (const TLogComponent& component : head.Components) {
    Line(component.Name);
    Line(std::string(component.Selected ? "S" : "") + (component.Required ? "R" : ""));
  }
  State = TState::Files;
  Flush();
}

namespace {

void CheckSectionLine(std::string_view text, bool inRecord) {
  if (text == kLogSectionEnd || (inRecord && text == kLogRecordEnd))
    throw EConvertError("The text \"" + std::string(text) +
                        "\" cannot stand on a line of its own in the installation log");
}

}  // namespace

void TInstallLogWriter::AppendPath(std::string_view path) {
  Enter(TState::Files, "AppendPath");
  CheckSectionLine(path, false);
  Line(path);
  if (AnsiLowerCase(ExtractFileExt(path)) == ".hlp") Line(ChangeFileExt(path, ".gid"));
}

void TInstallLogWriter::WriteRegistrySection(const TRegistryLog& lines) {
  Enter(TState::Registry, "WriteRegistrySection");
  for (const std::string& line : lines.Lines()) CheckSectionLine(line, false);
  for (const std::string& line : lines.Lines()) Line(line);
  EndSection(TLogSection::Registry);
}

void TInstallLogWriter::WriteFileTypeLine(std::string_view text) {
  Enter(TState::FileTypes, "WriteFileTypeLine");
  CheckSectionLine(text, true);
  Line(text);
}

void TInstallLogWriter::EndFileTypeRecord() {
  Enter(TState::FileTypes, "EndFileTypeRecord");
  Line(kLogRecordEnd);
}

void TInstallLogWriter::WriteFileTypeLines(std::string_view crLfText) {
  Enter(TState::FileTypes, "WriteFileTypeLines");
  if (crLfText.empty()) return;
  std::vector<std::string_view> lines;
  for (size_t start = 0;;) {
    const size_t end = crLfText.find("\r\n", start);
    lines.push_back(crLfText.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) break;
    start = end + 2;
  }
  for (std::string_view line : lines) CheckSectionLine(line, true);
  for (std::string_view line : lines) Line(line);
}

namespace {

constexpr int StateOf(TLogSection section) { return static_cast<int>(section) + 1; }

}  // namespace

void TInstallLogWriter::EndSection(TLogSection section) {
  CheckUsable("EndSection");
  if (State == TState::New) throw std::logic_error("installation log: EndSection before the head");
  if (SectionEnded(section)) return;
  Enter(static_cast<TState>(StateOf(section) + 1), "EndSection");
}

bool TInstallLogWriter::SectionEnded(TLogSection section) const {
  return static_cast<int>(State) > StateOf(section);
}

void TInstallLogWriter::Close() {
  CheckUsable("Close");
  if (State != TState::New) EndSection(TLogSection::FileTypes);
  Flush();
  try {
    Sink.Close();
  } catch (const EInOutError& error) {
    Failed = true;
    FailureMessage = error.Message();
    FailureCode = error.ErrorCode;
    throw;
  }
  State = TState::Closed;
}

}  // namespace vantro
