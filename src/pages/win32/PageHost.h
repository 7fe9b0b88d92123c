// What a page of the setup window stands on. A page is a group of the window's controls, shown
// while it is on, and an object that owns its steps: entering it, and the back and proceed
// operations it binds to the shared buttons. It reaches the window only through this host: the
// shared buttons and labels, the layout cursor of the rows it builds, the page switch, and the
// steps of the setup that it hands over to. Its own controls and the state it shows are given to
// each page on its own. The setup window (app/) is the host; only app/ knows it.
#pragma once

#include <cstdint>

#include "pages/win32/PageRows.h"
#include "pages/win32/PageSwitch.h"
#include "ui/Forms.h"
#include "ui/StdCtrls.h"

namespace vantro {

// The steps that pages hand over to, in the order of the setup: the licence, the identity page,
// the installation run.
enum class TSetupStep : uint8_t {
  License,   // the licence page; without a licence, straight on as if it had been accepted
  Identity,  // the identity page, or the run when the page cannot be shown
  Run,       // the installation run, with BtnBack, BtnProceed and BtnAbort hidden
};

// The moves from one step of the setup to the next, which the setup window makes.
class TSetupSteps {
 public:
  // Whether the setup has the step: the licence step only when the package has a licence.
  virtual bool HasStep(TSetupStep step) const = 0;
  // Goes on to the step from the page that is on.
  virtual void EnterStep(TSetupStep step) = 0;
  // Ends the setup as every exit button does: the window closes once the click handler that
  // asked has returned.
  virtual void ExitSetup() = 0;

 protected:
  ~TSetupSteps() = default;
};

struct TPageHost {
  ui::TForm& Form;
  TPageSwitch& Pages;
  // The shared page buttons: each page binds its own back and proceed operations to the first
  // two; BtnAbort leaves the setup throughout.
  ui::TButton& BtnBack;
  ui::TButton& BtnProceed;
  ui::TButton& BtnAbort;
  ui::TLabel& LabelIdentity;  // the heading of a page that builds rows
  ui::TLabel& LabelHint;      // the hint of the control under the mouse
  TPageCursor& Cursor;        // where the next row of such a page goes
  TSetupSteps& Steps;
};

}  // namespace vantro
