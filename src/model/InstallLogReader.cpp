#include "model/InstallLogReader.h"

#include "model/ProductIdentity.h"
#include "shared/Exceptions.h"

namespace vantro {

namespace {

// The log's lines, one after the other.
class TLogCursor {
 public:
  explicit TLogCursor(std::string_view text) : Text(text) {}
  bool AtEnd() const { return Pos >= Text.size(); }

  // Raises EInOutError at the end of the text and EConvertError for a line holding NUL. A line
  // that the text's end cuts (no line break after it) is not whole: only the sections take one.
  std::string Next(bool mayBeCut = false) {
    if (AtEnd()) throw EInOutError(TInOutCode::ReadBeyondEndOfFile);
    const size_t end = Text.find_first_of("\r\n", Pos);
    if (end == std::string_view::npos && !mayBeCut)
      throw EInOutError(TInOutCode::ReadBeyondEndOfFile);
    const std::string_view line =
        Text.substr(Pos, end == std::string_view::npos ? std::string_view::npos : end - Pos);
    if (end == std::string_view::npos) {
      Pos = Text.size();
    } else {
      Pos = end + 1;
      if (Text[end] == '\r' && Pos < Text.size() && Text[Pos] == '\n') ++Pos;
    }
    if (line.find('\0') != std::string_view::npos)
      throw EConvertError("The installation log holds a NUL byte");
    return std::string(line);
  }

  int32_t NextInteger() { return StrToInt(Next()); }

  // A line of a section that ends with terminator: Line when it is one of the section's, End
  // for the terminator, Cut when the text ended first (the line read last is then dropped).
  enum class TSectionLine { Line, End, Cut };
  TSectionLine NextInSection(std::string& line, std::string_view terminator) {
    if (AtEnd()) return TSectionLine::Cut;
    line = Next(true);
    if (line == terminator) return TSectionLine::End;
    return AtEnd() ? TSectionLine::Cut : TSectionLine::Line;
  }

 private:
  std::string_view Text;
  size_t Pos = 0;
};

using TSectionLine = TLogCursor::TSectionLine;

void ReadHead(TLogCursor& cursor, TInstallLogData& data) {
  std::string line = cursor.Next();
  data.OwnFirstLine = line == kLogFirstLine;
  while (line.empty() || line[0] == ';') line = cursor.Next();
  data.FormatNumber = StrToInt(line);
  data.HeadReadTo = TLogPart::FormatNumber;

  std::string title = cursor.Next();
  const int32_t year = cursor.NextInteger();
  const int32_t month = cursor.NextInteger();
  const int32_t day = cursor.NextInteger();
  data.Head.ReleaseDate = DayNumberOfDate(year, month, day);
  data.Head.ProductTitle = std::move(title);
  data.HeadReadTo = TLogPart::Release;

  TLogHead rest;
  rest.PublisherName = cursor.Next();
  rest.ProductName = cursor.Next();
  rest.ProductVersion = cursor.Next();
  data.Head.PublisherName = std::move(rest.PublisherName);
  data.Head.ProductName = std::move(rest.ProductName);
  data.Head.ProductVersion = std::move(rest.ProductVersion);
  data.HeadReadTo = TLogPart::Product;
  for (std::string& text : rest.UninstallerTexts) text = cursor.Next();
  rest.CommandLine = cursor.Next();
  data.Head.UninstallerTexts = std::move(rest.UninstallerTexts);
  data.Head.CommandLine = std::move(rest.CommandLine);
  data.HeadReadTo = TLogPart::Head;
}

// Reads the lines of a section up to "%%%"; false when the text ended first.
bool ReadSection(TLogCursor& cursor, std::vector<std::string>& lines) {
  std::string line;
  for (;;) {
    switch (cursor.NextInSection(line, kLogSectionEnd)) {
      case TSectionLine::End:
        return true;
      case TSectionLine::Cut:
        return false;
      case TSectionLine::Line:
        lines.push_back(std::move(line));
        break;
    }
  }
}

// Reads file type records up to "%%%"; false when the text ended first.
bool ReadFileTypes(TLogCursor& cursor, std::vector<TLogFileType>& types) {
  std::string line;
  for (;;) {
    switch (cursor.NextInSection(line, kLogSectionEnd)) {
      case TSectionLine::End:
        return true;
      case TSectionLine::Cut:
        return false;
      case TSectionLine::Line:
        break;
    }
    TLogFileType& type = types.emplace_back();
    type.Extension = std::move(line);
    type.Complete = false;
    type.HeadLines = 1;
    for (std::string* field :
         {&type.PriorDescription, &type.Description, &type.PriorIcon, &type.Icon}) {
      switch (cursor.NextInSection(*field, kLogSectionEnd)) {
        case TSectionLine::End:
          field->clear();
          return true;
        case TSectionLine::Cut:
          field->clear();
          return false;
        case TSectionLine::Line:
          ++type.HeadLines;
          break;
      }
    }
    for (;;) {
      TLogVerb verb;
      switch (cursor.NextInSection(verb.Verb, kLogSectionEnd)) {
        case TSectionLine::End:
          return true;
        case TSectionLine::Cut:
          return false;
        case TSectionLine::Line:
          break;
      }
      if (verb.Verb == kLogRecordEnd) break;
      for (std::string* field : {&verb.PriorCommand, &verb.Command}) {
        switch (cursor.NextInSection(*field, kLogSectionEnd)) {
          case TSectionLine::End:
            return true;
          case TSectionLine::Cut:
            return false;
          case TSectionLine::Line:
            break;
        }
      }
      type.Verbs.push_back(std::move(verb));
    }
    type.Complete = true;
  }
}

void ReadRecords(TLogCursor& cursor, TInstallLogData& data) {
  const int32_t folders = cursor.NextInteger();
  for (int32_t i = 0; i < folders; ++i) {
    TLogFolder folder;
    folder.Name = cursor.Next();
    folder.Caption = cursor.Next();
    folder.Path = cursor.Next();
    if (!folder.Path.empty() && folder.Path[0] == '*') {
      folder.Shared = true;
      folder.Path.erase(0, 1);
    }
    data.Head.Folders.push_back(std::move(folder));
  }
  data.RecordsReadTo = TLogPart::Folders;

  const int32_t components = cursor.NextInteger();
  for (int32_t i = 0; i < components; ++i) {
    TLogComponent component;
    component.Name = cursor.Next();
    const std::string marks = cursor.Next();
    for (const char mark : marks) {
      if (mark == 'S' || mark == 's') component.Selected = true;
      if (mark == 'R' || mark == 'r') component.Required = true;
    }
    data.Head.Components.push_back(std::move(component));
  }
  data.RecordsReadTo = TLogPart::Components;

  if (!ReadSection(cursor, data.Files)) return;
  data.RecordsReadTo = TLogPart::Files;
  if (!ReadSection(cursor, data.RegistryLines)) return;
  data.RecordsReadTo = TLogPart::Registry;
  if (!ReadFileTypes(cursor, data.FileTypes)) return;
  data.RecordsReadTo = TLogPart::FileTypes;
}

std::string JoinLines(std::initializer_list<const std::string*> lines) {
  std::string text;
  bool first = true;
  for (const std::string* line : lines) {
    if (!first) text += "\r\n";
    text += *line;
    first = false;
  }
  return text;
}

}  // namespace

std::string TLogVerb::EarlierLines() const { return JoinLines({&Verb, &PriorCommand, &Command}); }

std::string TLogFileType::EarlierLines() const {
  return JoinLines({&Extension, &PriorDescription, &Description, &PriorIcon, &Icon});
}

TInstallLogData ReadInstallLog(std::string_view text) {
  TInstallLogData data;
  TLogCursor cursor(text);
  try {
    ReadHead(cursor, data);
  } catch (const Exception&) {
    // The head ends here; the records are read from this line on.
  }
  try {
    ReadRecords(cursor, data);
  } catch (const Exception&) {
    // The records end here; what was read stays.
  }
  return data;
}

std::optional<TRegistryLineParts> SplitRegistryLine(std::string_view line) {
  const size_t tab = line.find('\t');
  if (tab == std::string_view::npos) return std::nullopt;
  const std::string_view key = line.substr(0, tab);
  const size_t slash = key.find('\\');
  TRegistryLineParts parts;
  parts.Root = key.substr(0, slash);
  if (slash != std::string_view::npos) parts.SubKey = key.substr(slash + 1);
  parts.ValuePart = line.substr(tab + 1);
  return parts;
}

int32_t DayNumberOfDate(int32_t year, int32_t month, int32_t day) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > kDays[month - 1] + (month == 2 && leap ? 1 : 0))
    throw EConvertError("Invalid argument to date encode");
  // Days since 1 March of year 0, counted in eras of 400 years; 30 December 1899 is day
  // 693,899 of that count.
  const int64_t y = year - (month <= 2 ? 1 : 0);
  const int64_t era = y / 400;
  const int64_t yearOfEra = y - era * 400;
  const int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return static_cast<int32_t>(era * 146097 + dayOfEra - 693899);
}

}  // namespace vantro
