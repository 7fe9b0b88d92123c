#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/ComponentStates.h"
#include "package/CatalogFolders.h"
#include "pages/SizeLine.h"

namespace vantro {
namespace {

// A component of a case: its flags ("o" optional, "s" selected, "i" installed before) and the
// components it needs.
struct TComponentCase {
  const char* Flags;
  std::vector<uint8_t> Needs;
};

struct TSetCase {
  const char* What;
  std::vector<TComponentCase> Components;
  const char* Pictures;  // the expected state picture of each component, as digits
};

bool Has(const char* flags, char flag) {
  return std::string(flags).find(flag) != std::string::npos;
}

TComponentList MakeComponents(const std::vector<TComponentCase>& cases) {
  TComponentList components;
  for (const TComponentCase& c : cases) {
    auto component = std::make_unique<TComponentData>();
    component->Optional = Has(c.Flags, 'o');
    component->Selected = Has(c.Flags, 's');
    component->DependencyCount = static_cast<uint8_t>(c.Needs.size());
    for (size_t i = 0; i < c.Needs.size(); ++i) component->Dependencies[i] = c.Needs[i];
    components.push_back(std::move(component));
  }
  return components;
}

std::string Pictures(const TComponentList& components, const std::vector<TComponentCase>& cases) {
  std::string pictures;
  for (size_t i = 0; i < components.size(); ++i)
    pictures +=
        char('0' + static_cast<int>(StatePicture(*components[i], Has(cases[i].Flags, 'i'))));
  return pictures;
}

TEST(UpdateComponentStates, PullsInWhatTheSelectionNeedsAndPicksEachPicture) {
  const TSetCase cases[] = {
      {"a chain to later components", {{"os", {1}}, {"o", {2}}, {"o", {}}}, "244"},
      {"a chain to earlier components", {{"o", {}}, {"o", {0}}, {"os", {1}}}, "442"},
      {"a chain nothing selects", {{"o", {1}}, {"o", {2}}, {"o", {}}}, "111"},
      {"a diamond", {{"os", {1, 2}}, {"o", {3}}, {"o", {3}}, {"o", {}}}, "2444"},
      {"a cycle nothing selects", {{"o", {1}}, {"o", {0}}}, "11"},
      // What B needs back is A itself: A becomes required too and can no longer be deselected.
      {"a cycle entered by a selection", {{"os", {1}}, {"o", {0}}, {"o", {}}}, "441"},
      {"a cycle of three behind a chain",
       {{"os", {1}}, {"o", {2}}, {"o", {3}}, {"o", {1}}},
       "2444"},
      {"a component needing itself", {{"os", {0}}}, "4"},
      {"nothing flows to what needs a selection", {{"o", {1}}, {"os", {}}}, "12"},
      {"fixed components", {{"s", {}}, {"", {}}, {"o", {}}}, "431"},
      {"a fixed selection needs an optional one", {{"s", {1}}, {"o", {}}}, "44"},
      {"a fixed component nothing needs", {{"o", {}}, {"", {0}}}, "13"},
      {"installed before",
       {{"oi", {}}, {"osi", {}}, {"i", {}}, {"si", {}}, {"osi", {5}}, {"oi", {}}},
       "523424"},
      {"an unselected component's needs", {{"oi", {1}}, {"o", {}}}, "51"},
  };
  for (const TSetCase& c : cases) {
    SCOPED_TRACE(c.What);
    TComponentList components = MakeComponents(c.Components);
    UpdateComponentStates(components);
    EXPECT_EQ(Pictures(components, c.Components), c.Pictures);
    for (size_t i = 0; i < components.size(); ++i)
      EXPECT_EQ(ComponentToggleable(*components[i]),
                components[i]->Optional && !components[i]->Required)
          << i;
  }
}

TEST(UpdateComponentStates, ADeselectionReturnsWhatItNeededToItsOwnPicture) {
  const std::vector<TComponentCase> cases = {{"os", {1}}, {"o", {2}}, {"oi", {}}};
  TComponentList components = MakeComponents(cases);
  UpdateComponentStates(components);
  EXPECT_EQ(Pictures(components, cases), "244");
  EXPECT_FALSE(ComponentToggleable(*components[1]));
  components[0]->Selected = false;
  UpdateComponentStates(components);
  EXPECT_EQ(Pictures(components, cases), "115");
  EXPECT_TRUE(ComponentToggleable(*components[1]));
}

TEST(UpdateComponentStates, TheLongestChainOfTheMostComponents) {
  // Each component needs the next: every pass from last to first reaches one more.
  std::vector<TComponentCase> cases(255, TComponentCase{"o", {}});
  for (size_t i = 0; i + 1 < cases.size(); ++i) cases[i].Needs = {static_cast<uint8_t>(i + 1)};
  cases[0].Flags = "os";
  TComponentList components = MakeComponents(cases);
  UpdateComponentStates(components);
  EXPECT_FALSE(components[0]->Required);
  for (size_t i = 1; i < components.size(); ++i) EXPECT_TRUE(components[i]->Required) << i;
}

TEST(StatePicture, TheTableCoversEveryCombination) {
  struct TCase {
    bool Required, Optional, Selected, InstalledBefore;
    TCheckPicture Picture;
  };
  using enum TCheckPicture;
  const TCase cases[] = {
      {true, true, true, true, GreyTicked},    {true, false, false, false, GreyTicked},
      {true, true, false, true, GreyTicked},   {false, true, true, true, Ticked},
      {false, true, true, false, Ticked},      {false, true, false, true, Crossed},
      {false, true, false, false, Empty},      {false, false, true, true, GreyTicked},
      {false, false, true, false, GreyTicked}, {false, false, false, true, GreyEmpty},
      {false, false, false, false, GreyEmpty},
  };
  for (const TCase& c : cases) {
    TComponentData component;
    component.Required = c.Required;
    component.Optional = c.Optional;
    component.Selected = c.Selected;
    EXPECT_EQ(StatePicture(component, c.InstalledBefore), c.Picture)
        << c.Required << c.Optional << c.Selected << c.InstalledBefore;
  }
}

TFolderEntry File(uint16_t number) {
  TFolderEntry entry;
  entry.FileNumber = number;
  return entry;
}

TFolderEntry Shortcut(uint16_t target) {
  TFolderEntry entry;
  entry.Kind = TEntryKind::Shortcut;
  entry.Target = target;
  entry.LinkName = "Link";
  return entry;
}

TFolderEntry Url() {
  TFolderEntry entry;
  entry.Kind = TEntryKind::Url;
  entry.URL = "https://example.org/";
  entry.Name = "Home";
  return entry;
}

std::unique_ptr<TComponentFolder> Folder(std::vector<TFolderEntry> entries) {
  auto folder = std::make_unique<TComponentFolder>();
  folder->Entries = vantro::EncodeEntries(entries);
  return folder;
}

TEST(SelectedSize, AddsTheFilesOfEverySelectedAndRequiredComponent) {
  TCatalog catalog;
  catalog.FileSizes = {1, 10, 100, 1000, 10000, 3000000000u};
  auto add = [&](bool selected, std::vector<TFolderEntry> ownEntries) {
    auto component = std::make_unique<TComponentData>();
    component->Optional = true;
    component->Selected = selected;
    component->RootFolder.Entries = vantro::EncodeEntries(ownEntries);
    catalog.Components.push_back(std::move(component));
    return catalog.Components.back().get();
  };
  // Selected: a nested tree, shortcuts and Internet shortcuts add nothing.
  TComponentData* a = add(true, {File(0), Shortcut(4), Url()});
  auto top = Folder({File(1)});
  top->Lines.push_back({"Deeper", Folder({File(2), Url()})});
  a->RootFolder.Lines.push_back({"C:\\A", std::move(top)});
  // Needed by the first: counts; file 1 again counts twice.
  TComponentData* b = add(false, {File(1), File(3)});
  a->DependencyCount = 1;
  a->Dependencies[0] = 1;
  // Neither selected nor required.
  add(false, {File(4)});
  UpdateComponentStates(catalog.Components);
  EXPECT_EQ(SelectedSize(catalog), 1 + 10 + 100 + 10 + 1000);

  // Past 4 GB nothing wraps.
  b->RootFolder.Entries = vantro::EncodeEntries({File(5), File(5)});
  EXPECT_EQ(SelectedSize(catalog), 1 + 10 + 100 + 6000000000ll);

  for (auto& component : catalog.Components) component->Selected = false;
  UpdateComponentStates(catalog.Components);
  EXPECT_EQ(SelectedSize(catalog), 0);
}

TEST(SizeText, ChangesUnitAboveEachBoundaryWithTheUsersSeparator) {
  const struct {
    int64_t Size;
    const char* Separator;
    const char* Text;
  } cases[] = {
      {0, ".", "0.00 kB"},          {1, ".", "0.00 kB"},
      {1536, ",", "1,50 kB"},       {1048576, ".", "1024.00 kB"},
      {1048577, ".", "1.00 MB"},    {1073741824, ",", "1024,00 MB"},
      {1073741825, ".", "1.00 GB"}, {5368709120, "::", "5::00 GB"},
      {1288490189, ".", "1.20 GB"},
  };
  for (const auto& c : cases) EXPECT_EQ(SizeText(c.Size, c.Separator), c.Text) << c.Size;
}

TEST(SizeLine, WarnsAboveNinetyPercentOfTheFreeSpace) {
  const char* text = "Space needed: %s (%d%% of the free space)";
  const int64_t ceilingHundredth = kFreeSpaceCeiling / 100;
  const struct {
    int64_t Size;
    std::optional<uint64_t> Free;
    int64_t Percentage;
    bool Warning;
  } cases[] = {
      {900, 1000, 90, false},
      {910, 1000, 91, true},
      {909, 1000, 90, false},  // truncated
      {0, 1000, 0, false},
      {5, 101, 5, false},
      {0, 100, 999, true},  // too little free space to tell
      {0, 0, 999, true},
      // The query failed, or the drive holds more than the ceiling.
      {90 * ceilingHundredth, std::nullopt, 90, false},
      {91 * ceilingHundredth, std::nullopt, 91, true},
      {91 * ceilingHundredth, 1ull << 31, 91, true},
      {91 * ceilingHundredth, (1ull << 32) + 1000, 91, true},
      {91 * ceilingHundredth, 500ull << 30, 91, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Size) + " of " + (c.Free ? std::to_string(*c.Free) : "none"));
    EXPECT_EQ(SizePercentage(c.Size, FreeSpaceForPercentage(c.Free)), c.Percentage);
    const TSizeLine line = SizeLine(text, c.Size, c.Free, ".");
    EXPECT_EQ(line.Warning, c.Warning);
    EXPECT_EQ(line.Caption, "Space needed: " + SizeText(c.Size, ".") + " (" +
                                std::to_string(c.Percentage) + "% of the free space)");
  }
}

}  // namespace
}  // namespace vantro
