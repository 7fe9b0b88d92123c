#include "vantroit/writer/SourceTree.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "shared/Exceptions.h"
#include "vantroit/writer/Windows1252.h"

namespace vantroit {

namespace fs = std::filesystem;

namespace {

std::string Utf8Of(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The length in bytes of the UTF-8 character that begins with c (1 for a stray byte).
size_t CharLength(unsigned char c) { return c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1; }

// Matches a bracket expression at pattern[p] (just after '[') against the character text[t];
// returns the pattern position after ']' or npos when the character is not in the set.
size_t MatchSet(std::string_view pattern, size_t p, std::string_view text, size_t t,
                size_t& charLength) {
  charLength = CharLength(static_cast<unsigned char>(text[t]));
  const std::string_view character = text.substr(t, charLength);
  const bool negate = p < pattern.size() && (pattern[p] == '!' || pattern[p] == '^');
  if (negate) ++p;
  bool found = false;
  bool first = true;
  while (p < pattern.size() && (pattern[p] != ']' || first)) {
    first = false;
    const size_t length = CharLength(static_cast<unsigned char>(pattern[p]));
    const std::string_view low = pattern.substr(p, length);
    p += length;
    if (p + 1 < pattern.size() && pattern[p] == '-' && pattern[p + 1] != ']') {
      const size_t highLength = CharLength(static_cast<unsigned char>(pattern[p + 1]));
      const std::string_view high = pattern.substr(p + 1, highLength);
      p += 1 + highLength;
      // Byte-wise order of UTF-8 is the order of the code points.
      found = found || (character.size() == low.size() && character.size() == high.size() &&
                        character >= low && character <= high);
    } else {
      found = found || character == low;
    }
  }
  // An unclosed set (the matcher also visits positions inside a set) matches nothing.
  if (p >= pattern.size()) return std::string_view::npos;
  return found != negate && character != "/" ? p + 1 : std::string_view::npos;
}

// Matches by dynamic programming over (pattern position, text position), from the ends back:
// a backtracking matcher would take exponential time on patterns with many stars.
bool Glob(std::string_view pattern, std::string_view text) {
  const size_t columns = text.size() + 1;
  std::vector<char> matches((pattern.size() + 1) * columns, 0);
  const auto at = [&](size_t p, size_t t) -> char& { return matches[p * columns + t]; };
  at(pattern.size(), text.size()) = 1;
  for (size_t p = pattern.size(); p-- > 0;) {
    for (size_t t = text.size() + 1; t-- > 0;) {
      bool match = false;
      const char c = pattern[p];
      if (pattern.compare(p, 3, "**/") == 0) {
        // None, or one whole folder more.
        const size_t slash = text.find('/', t);
        match = at(p + 3, t) || (slash != std::string_view::npos && at(p, slash + 1));
      } else if (pattern.compare(p, 2, "**") == 0 && p + 2 == pattern.size()) {
        match = true;
      } else if (c == '*') {
        match = at(p + 1, t) || (t < text.size() && text[t] != '/' && at(p, t + 1));
      } else if (t == text.size()) {
        match = false;
      } else if (c == '?') {
        const size_t next =
            std::min(text.size(), t + CharLength(static_cast<unsigned char>(text[t])));
        match = text[t] != '/' && at(p + 1, next);
      } else if (c == '[') {
        size_t length = 0;
        const size_t next = MatchSet(pattern, p + 1, text, t, length);
        match = next != std::string_view::npos && at(next, std::min(text.size(), t + length));
      } else {
        match = text[t] == c && at(p + 1, t + 1);
      }
      at(p, t) = match ? 1 : 0;
    }
  }
  return at(0, 0) != 0;
}

struct TWalk {
  const std::vector<TPathPattern>& Include;
  const std::vector<TPathPattern>& Exclude;
  size_t MaxFiles;
  size_t Count = 0;
  std::vector<bool> Matched = std::vector<bool>(Include.size() + Exclude.size());

  // Every pattern is tried, so that one that matches nothing can be told.
  bool Takes(const std::string& relative) {
    bool included = Include.empty(), excluded = false;
    for (size_t i = 0; i < Include.size(); ++i)
      if (Include[i].Matches(relative)) included = Matched[i] = true;
    for (size_t i = 0; i < Exclude.size(); ++i)
      if (Exclude[i].Matches(relative)) excluded = Matched[Include.size() + i] = true;
    return included && !excluded;
  }

  // Fills folder with what directory holds; relative is its path below the source directory.
  void Walk(const fs::path& directory, const std::string& relative, TSourceFolder& folder) {
    struct TEntry {
      std::string Name;  // UTF-8
      fs::path Path;
      fs::file_type Type;
    };
    std::vector<TEntry> entries;
    std::error_code error;
    fs::directory_iterator it(directory, error), end;
    for (; !error && it != end; it.increment(error)) {
      const fs::file_status status = it->symlink_status(error);
      if (error) break;
      entries.push_back({Utf8Of(it->path().filename()), it->path(), status.type()});
    }
    if (error)
      throw vantro::Exception(Utf8Of(directory) + ": cannot read the folder (" + error.message() +
                              ")");
    // Byte-wise order of the names, the same on every system and file system.
    std::sort(entries.begin(), entries.end(),
              [](const TEntry& a, const TEntry& b) { return a.Name < b.Name; });

    for (const TEntry& entry : entries) {
      const std::string shown = Utf8Of(entry.Path);
      if (entry.Type == fs::file_type::symlink)
        throw vantro::Exception(shown + ": a symbolic link; name its target instead");
      if (entry.Type == fs::file_type::directory) continue;
      if (entry.Type != fs::file_type::regular)
        throw vantro::Exception(shown + ": not a regular file");
      const std::string path = relative.empty() ? entry.Name : relative + "/" + entry.Name;
      if (!Takes(path)) continue;
      TSourceFile file;
      file.Path = entry.Path.string();
      file.RelativePath = path;
      try {
        file.Name = StoredName(entry.Name, MaxStoredFileName);
      } catch (const vantro::EConvertError& problem) {
        throw vantro::Exception(shown + ": the name cannot be stored: " + problem.what());
      }
      file.Size = static_cast<int64_t>(fs::file_size(entry.Path, error));
      if (error || !std::ifstream(entry.Path, std::ios::binary))
        throw vantro::Exception(shown + ": cannot read the file" +
                                (error ? " (" + error.message() + ")" : std::string()));
      if (++Count > MaxFiles)
        throw vantro::Exception(Utf8Of(directory) + ": more than " + std::to_string(MaxFiles) +
                                " files, more than a package can hold");
      folder.Files.push_back(std::move(file));
    }
    for (const TEntry& entry : entries) {
      if (entry.Type != fs::file_type::directory) continue;
      TSourceFolder sub;
      try {
        sub.Name = StoredName(entry.Name, MaxFolderName);
      } catch (const vantro::EConvertError& problem) {
        throw vantro::Exception(Utf8Of(entry.Path) +
                                ": the folder name cannot be stored: " + problem.what());
      }
      Walk(entry.Path, relative.empty() ? entry.Name : relative + "/" + entry.Name, sub);
      if (!sub.Files.empty() || !sub.Folders.empty()) folder.Folders.push_back(std::move(sub));
    }
  }
};

}  // namespace

bool IsDeviceName(std::string_view name) {
  std::string stem(name.substr(0, name.find('.')));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  for (char& c : stem) c = UpperAscii(c);
  if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL" || stem == "CONIN$" ||
      stem == "CONOUT$")
    return true;
  // COM and LPT with a digit, or with the superscripts one to three (Windows-1252 B9, B2, B3).
  return stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0) &&
         ((stem[3] >= '0' && stem[3] <= '9') || stem[3] == '\xB9' || stem[3] == '\xB2' ||
          stem[3] == '\xB3');
}

std::string NameFault(std::string_view name, size_t maxBytes) {
  if (name.empty() || name == "." || name == "..") return "not a name of its own";
  if (name.size() > maxBytes) return "longer than " + std::to_string(maxBytes) + " characters";
  for (const char c : name) {
    if (static_cast<unsigned char>(c) < 32) return "holds a control character";
    if (std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos)
      return std::string("holds the character ") + c + ", which Windows forbids in file names";
  }
  if (name.back() == '.' || name.back() == ' ')
    return "ends in a dot or a blank, which Windows drops";
  if (IsDeviceName(name)) return "a name Windows keeps for a device";
  return {};
}

std::string StoredName(std::string_view utf8Name, size_t maxBytes) {
  const std::string name = Windows1252FromUtf8(utf8Name);
  if (const std::string fault = NameFault(name, maxBytes); !fault.empty())
    throw vantro::EConvertError(fault);
  return name;
}

TPathPattern::TPathPattern(std::string pattern)
    : Pattern(std::move(pattern)), NameOnly(Pattern.find('/') == std::string::npos) {
  if (Pattern.empty()) throw vantro::EConvertError("an empty pattern");
  for (size_t i = 0; i < Pattern.size(); ++i) {
    if (Pattern[i] != '[') continue;
    const size_t close = Pattern.find(
        ']', i + 2 + (i + 1 < Pattern.size() && (Pattern[i + 1] == '!' || Pattern[i + 1] == '^')));
    if (close == std::string::npos) throw vantro::EConvertError("a [ without its ]");
    i = close;
  }
}

bool TPathPattern::Matches(std::string_view relativePath) const {
  if (NameOnly) {
    const size_t slash = relativePath.rfind('/');
    if (slash != std::string_view::npos) relativePath.remove_prefix(slash + 1);
  }
  return Glob(Pattern, relativePath);
}

TSourceFolder WalkSourceDir(const std::string& directory, const std::vector<TPathPattern>& include,
                            const std::vector<TPathPattern>& exclude, size_t maxFiles,
                            std::vector<bool>* matched) {
  std::error_code error;
  const fs::file_status status = fs::symlink_status(directory, error);
  if (status.type() == fs::file_type::not_found)
    throw vantro::Exception(directory + ": no such folder");
  if (status.type() == fs::file_type::symlink)
    throw vantro::Exception(directory + ": a symbolic link; name its target instead");
  if (status.type() != fs::file_type::directory)
    throw vantro::Exception(directory + ": not a folder");
  TWalk walk{include, exclude, maxFiles};
  TSourceFolder root;
  walk.Walk(directory, "", root);
  if (matched) *matched = walk.Matched;
  if (walk.Count == 0)
    throw vantro::Exception(directory + (include.empty() && exclude.empty()
                                             ? ": the folder holds no files"
                                             : ": no file of the folder matches the patterns"));
  return root;
}

}  // namespace vantroit
