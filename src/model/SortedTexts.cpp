#include "model/SortedTexts.h"

#include <algorithm>
#include <unordered_set>

#include "shared/AnsiText.h"

namespace vantro {

namespace {

bool Before(std::string_view a, std::string_view b) { return AnsiCompareText(a, b) < 0; }

}  // namespace

void TSortedTexts::Add(std::string text) {
  // The run adds its paths mostly in order: one comparison with the last, not a search.
  if (Items.empty() || Before(Items.back(), text)) {
    Items.push_back(std::move(text));
    return;
  }
  const auto position = std::lower_bound(Items.begin(), Items.end(), text, Before);
  if (position != Items.end() && AnsiCompareText(*position, text) == 0) return;
  Items.insert(position, std::move(text));
}

bool TSortedTexts::Contains(std::string_view text) const {
  const auto position = std::lower_bound(Items.begin(), Items.end(), text, Before);
  return position != Items.end() && AnsiCompareText(*position, text) == 0;
}

void TSortedTexts::RemoveAll(const TSortedTexts& other) {
  std::vector<std::string> kept;
  kept.reserve(Items.size());
  auto theirs = other.Items.begin();
  for (std::string& mine : Items) {
    // Texts of the same bytes compare equal: most of the two lists match so, without a call of
    // the system's slow comparison.
    while (theirs != other.Items.end() && *theirs != mine && Before(*theirs, mine)) ++theirs;
    if (theirs != other.Items.end() && (*theirs == mine || AnsiCompareText(*theirs, mine) == 0))
      continue;
    kept.push_back(std::move(mine));
  }
  Items = std::move(kept);
}

void TSortedTexts::RemoveAll(const std::vector<std::string>& texts) {
  // Texts of the same bytes are equal without a call of the system's slow comparison: an
  // earlier installation's paths mostly come back so. A text that matched one here is equal to
  // no other text here (the list holds no two equal texts), so only the texts that matched
  // none need sorting for the rest.
  std::unordered_set<std::string_view> mine(Items.begin(), Items.end());
  std::vector<const std::string*> unmatched;
  for (const std::string& text : texts)
    if (!mine.erase(text)) unmatched.push_back(&text);
  std::erase_if(Items, [&](const std::string& item) { return !mine.count(item); });
  if (Items.empty() || unmatched.empty()) return;
  TSortedTexts others;
  for (const std::string* text : unmatched) others.Add(*text);
  RemoveAll(others);
}

}  // namespace vantro
