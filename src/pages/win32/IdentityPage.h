// The identity page's steps: entering it after the licence (or Install), going back to the
// licence or the main page, and proceeding to the installation run once the support DLL accepts
// the texts. Its group is the heading and the hint label, which the page moves below its rows
// (IdentityFields.h).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "model/ProductIdentity.h"
#include "model/win32/SupportDll.h"
#include "package/UITexts.h"
#include "pages/win32/IdentityFields.h"
#include "pages/win32/PageHost.h"

namespace vantro {

class TIdentityPage {
 public:
  // The texts, the identity and the support DLL (made by the preparation) must outlive the page.
  TIdentityPage(const TPageHost& host, const TUITexts& texts, const TProductIdentity& identity,
                const std::unique_ptr<TSupportDll>& supportDll)
      : Fields(host.Form, host.LabelIdentity, host.LabelHint, host.Cursor),
        Host(host),
        Texts(texts),
        Identity(identity),
        SupportDll(supportDll) {}

  // Enters the page; or hides BtnBack and starts the installation run when the page cannot be
  // shown (no field wanted, no support DLL, or one without the four identity routines).
  void ShowIdentityPage();
  // BtnBack: the licence page again when the package has one, else the main page.
  void IdentityBack(ui::TObject& sender);
  // BtnProceed: on to the installation run once the support DLL accepts the texts.
  void IdentityProceed(ui::TObject& sender);

  // The identity of a run with nobody at the screen, through the same routines as the page and
  // in the same order: the texts the support DLL loads, each replaced by the value given for its
  // field, then checked and saved. Empty when they were saved or the page would not show;
  // otherwise why not: a value for a field the package does not ask for, or the DLL's refusal.
  std::string TakeUnattended(const std::array<std::optional<std::string>, 4>& values);

  // The fields wanted, by the bits 1, 2, 4 and 8; 0: no identity page. Set by the preparation.
  uint8_t IdentityFlags = 0;
  TIdentityFields Fields;

 private:
  const TPageHost& Host;
  const TUITexts& Texts;
  const TProductIdentity& Identity;
  const std::unique_ptr<TSupportDll>& SupportDll;
};

}  // namespace vantro
