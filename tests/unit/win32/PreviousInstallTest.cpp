#include <gtest/gtest.h>

#include "pages/win32/PreviousInstall.h"

namespace vantro {
namespace {

TEST(PreviousInstallTest, PlacesTheLinesBelowEachOtherAndMovesTheDefaultButton) {
  struct TCase {
    TEarlierDefaultButton button;
    std::string installTail, componentsTail;
  };
  const TCase cases[] = {{TEarlierDefaultButton::Install, " t53", " t56"},
                         {TEarlierDefaultButton::Components, "", " t56"},
                         {TEarlierDefaultButton::Exit, "", ""}};
  for (const TCase& c : cases) {
    ui::TForm form("TPreviousInstallTestForm");
    ui::TButton install(form), components(form), exit(form);
    install.SetDefault(true);
    install.SetHint("Install it.");
    components.SetHint("Choose.");
    TPreviousInstallHead head;
    head.Labels = {"Found Tools 1.0", "second line", "third line"};
    head.Compared = true;
    head.DefaultButton = c.button;
    head.InstallHintTail = c.installTail;
    head.ComponentsHintTail = c.componentsTail;

    const auto labels = AddPreviousInstallLabels(form, head, 40);
    ASSERT_EQ(labels.size(), 3u);
    int top = 40;
    for (size_t i = 0; i < labels.size(); ++i) {
      EXPECT_EQ(labels[i]->Caption(), head.Labels[i]);
      EXPECT_EQ(labels[i]->Left(), 7);
      EXPECT_EQ(labels[i]->Top(), top);
      EXPECT_TRUE(labels[i]->Transparent());
      EXPECT_GT(labels[i]->Height(), 0);
      EXPECT_GT(labels[i]->Width(), 0);
      top += labels[i]->Height();
    }

    ApplyPreviousInstallButtons(form, head, {install, components, exit});
    EXPECT_EQ(install.Hint(), "Install it." + c.installTail);
    EXPECT_EQ(components.Hint(), "Choose." + c.componentsTail);
    ui::TButton* chosen = c.button == TEarlierDefaultButton::Install      ? &install
                          : c.button == TEarlierDefaultButton::Components ? &components
                                                                          : &exit;
    EXPECT_EQ(install.Default(), chosen == &install);
    EXPECT_EQ(components.Default(), chosen == &components);
    EXPECT_EQ(exit.Default(), chosen == &exit);
    if (chosen != &install) {
      EXPECT_EQ(form.ActiveControl(), chosen);
    }
  }
}

}  // namespace
}  // namespace vantro
