// The installation log reader on arbitrary bytes: it must end without raising, report a reading
// that fits what it gives, and a log it read whole must read back the same once written again.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "model/InstallLog.h"
#include "model/InstallLogReader.h"
#include "shared/AnsiText.h"
#include "shared/Exceptions.h"
#include "shared/PathText.h"

namespace {

using namespace vantro;

void Check(bool condition) {
  if (!condition) std::abort();
}

// Writes what was read as a new log; false when the writer refuses one of its texts.
bool Rewrite(const TInstallLogData& data, std::string& text) {
  TStringLogSink sink;
  try {
    TInstallLogWriter log(sink);
    log.WriteHead(data.Head);
    for (const std::string& path : data.Files) log.AppendPath(path);
    TRegistryLog registry;
    for (const std::string& line : data.RegistryLines) registry.Add(line);
    log.WriteRegistrySection(registry);
    for (const TLogFileType& type : data.FileTypes) {
      log.WriteFileTypeLines(type.EarlierLines());
      for (const TLogVerb& verb : type.Verbs) log.WriteFileTypeLines(verb.EarlierLines());
      log.EndFileTypeRecord();
    }
    log.Close();
  } catch (const EConvertError&) {
    return false;
  }
  text = sink.Text;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(bytes), size);
  const TInstallLogData data = ReadInstallLog(text);
  Check(data.HeadReadTo <= TLogPart::Head);
  Check(data.RecordsReadTo == TLogPart::None || data.RecordsReadTo >= TLogPart::Folders);
  if (data.RecordsReadTo < TLogPart::Components) Check(data.Files.empty());
  if (data.RecordsReadTo < TLogPart::Files) Check(data.RegistryLines.empty());
  if (data.RecordsReadTo < TLogPart::Registry) Check(data.FileTypes.empty());
  for (size_t i = 0; i < data.FileTypes.size(); ++i) {
    const TLogFileType& type = data.FileTypes[i];
    Check(type.HeadLines >= 1 && type.HeadLines <= 5);
    if (type.Complete)
      Check(type.HeadLines == 5);
    else
      Check(i + 1 == data.FileTypes.size());  // only the last record may be cut
  }

  // Only a log read whole, whose records are all complete, can come back the same.
  if (data.HeadReadTo != TLogPart::Head || data.RecordsReadTo != TLogPart::FileTypes) return 0;
  for (const TLogFileType& type : data.FileTypes)
    if (!type.Complete) return 0;
  std::string rewritten;
  if (!Rewrite(data, rewritten)) return 0;
  const TInstallLogData again = ReadInstallLog(rewritten);
  Check(again.OwnFirstLine && again.FormatNumber == kLogFormatNumber);
  Check(again.HeadReadTo == TLogPart::Head && again.RecordsReadTo == TLogPart::FileTypes);
  Check(again.Head == data.Head);
  Check(again.FileTypes == data.FileTypes);
  // The files come back with a ".gid" line after each ".hlp" path; the registry lines sorted.
  size_t j = 0;
  for (const std::string& path : data.Files) {
    Check(j < again.Files.size() && again.Files[j++] == path);
    if (AnsiLowerCase(ExtractFileExt(path)) == ".hlp")
      Check(j < again.Files.size() && again.Files[j++] == ChangeFileExt(path, ".gid"));
  }
  Check(j == again.Files.size());
  Check(again.RegistryLines.size() <= data.RegistryLines.size());
  return 0;
}
