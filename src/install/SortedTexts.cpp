#include "install/SortedTexts.h"

#include <algorithm>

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

}  // namespace vantro
