// The run's sorted lists of texts (registry lines, installed paths, obsolete paths): sorted
// without regard to case in the ANSI sense, and a text equal in that sense to one already
// present is dropped, so the first spelling stays.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vantro {

class TSortedTexts {
 public:
  void Add(std::string text);
  bool Contains(std::string_view text) const;
  // Removes every text that other holds too: both lists are walked together once.
  void RemoveAll(const TSortedTexts& other);
  // The same for texts in any order, equal spellings allowed.
  void RemoveAll(const std::vector<std::string>& texts);

  const std::vector<std::string>& Lines() const { return Items; }
  size_t Count() const { return Items.size(); }
  bool Empty() const { return Items.empty(); }

 private:
  std::vector<std::string> Items;
};

}  // namespace vantro
