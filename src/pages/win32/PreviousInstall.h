// The main page's lines about an earlier installation, and the hints and default button that go
// with them.
#pragma once

#include <memory>
#include <vector>

#include "model/EarlierInstallation.h"
#include "ui/Forms.h"
#include "ui/StdCtrls.h"

namespace vantro {

// The lines as transparent labels sized to their text, at left 7, each below the one before,
// the first at top (LabelIdentity's top - 7). They belong to the main page: it shows and hides
// them with its buttons.
std::vector<std::unique_ptr<ui::TLabel>> AddPreviousInstallLabels(ui::TForm& form,
                                                                  const TPreviousInstallHead& head,
                                                                  int top);

// Appends the hint texts and moves the default button (and the focus with it) away from Install
// to Components or Exit, as the release comparison asks.
struct TMainButtons {
  ui::TButton& Install;
  ui::TButton& Components;
  ui::TButton& Exit;
};
void ApplyPreviousInstallButtons(ui::TForm& form, const TPreviousInstallHead& head,
                                 TMainButtons buttons);

// The preparation's step for an earlier installation: takes it over into the model
// (ReadEarlierInstallation), then puts its lines on the main page from labelTop (LabelIdentity's
// top - 7) and sets the hints and default button. Gives the labels, for the main page to show
// and hide with its buttons. A log that exists but cannot be opened raises EInOutError naming
// it, before anything is shown.
std::vector<std::unique_ptr<ui::TLabel>> TakeOverEarlierInstallation(
    const TEarlierInstallationSystem& system, const TEarlierInstallationModel& model,
    ui::TForm& form, int labelTop, TMainButtons buttons);

}  // namespace vantro
