#include "pages/win32/PreviousInstall.h"

namespace vantro {

std::vector<std::unique_ptr<ui::TLabel>> AddPreviousInstallLabels(ui::TForm& form,
                                                                  const TPreviousInstallHead& head,
                                                                  int top) {
  std::vector<std::unique_ptr<ui::TLabel>> labels;
  for (const std::string& text : head.Labels) {
    auto label = std::make_unique<ui::TLabel>(form);
    label->SetTransparent(true);
    label->SetAutoSize(true);
    label->SetBounds(7, top, 0, 0);
    label->SetCaption(text);
    top += label->Height();
    labels.push_back(std::move(label));
  }
  return labels;
}

void ApplyPreviousInstallButtons(ui::TForm& form, const TPreviousInstallHead& head,
                                 TMainButtons buttons) {
  if (!head.InstallHintTail.empty())
    buttons.Install.SetHint(buttons.Install.Hint() + head.InstallHintTail);
  if (!head.ComponentsHintTail.empty())
    buttons.Components.SetHint(buttons.Components.Hint() + head.ComponentsHintTail);
  ui::TButton* chosen = nullptr;
  switch (head.DefaultButton) {
    case TEarlierDefaultButton::Install:
      return;
    case TEarlierDefaultButton::Components:
      chosen = &buttons.Components;
      break;
    case TEarlierDefaultButton::Exit:
      chosen = &buttons.Exit;
      break;
  }
  buttons.Install.SetDefault(false);
  chosen->SetDefault(true);
  form.SetActiveControl(chosen);
}

std::vector<std::unique_ptr<ui::TLabel>> TakeOverEarlierInstallation(
    const TEarlierInstallationSystem& system, const TEarlierInstallationModel& model,
    ui::TForm& form, int labelTop, TMainButtons buttons) {
  const TPreviousInstallHead head = ReadEarlierInstallation(system, model);
  auto labels = AddPreviousInstallLabels(form, head, labelTop);
  ApplyPreviousInstallButtons(form, head, buttons);
  return labels;
}

}  // namespace vantro
