// The main page's own labels: the header line that names publisher, product and version (links
// where the package gives web addresses), the date line, the information line, and the two
// lines that say installing is not allowed. The labels stay on the setup window for its whole
// life; the other pages never remove or hide them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "controls/win32/URLLabel.h"
#include "model/ProductIdentity.h"
#include "package/UITexts.h"
#include "ui/Forms.h"
#include "ui/StdCtrls.h"

namespace vantro {

class TMainPage {
 public:
  explicit TMainPage(ui::TForm& form) : Form(form) {}

  // A plain, transparent label sized to its text.
  ui::TLabel& AddHeaderLabel(int left, int top, const std::string& text);
  // A link label: caption text, its hint the caption, a line break and the address; the
  // window's font name with the link's colour and underline.
  TURLLabel& AddLinkLabel(int left, int top, const std::string& text, const std::string& url);

  // The header line at the top, from UI texts 1 and 2 and the identity; gives the bottom edge.
  int AddHeaderLine(const TUITexts& texts, const TProductIdentity& identity);
  // UI text 3 with the release date in the user's long date format, at (7, top); gives the
  // bottom edge.
  int AddDateLine(const TUITexts& texts, int32_t releaseDate, int top);
  // UI texts 14 and 15, the first 14 pixels below top, the second right under it.
  void AddNotAllowedLines(const TUITexts& texts, int top);

  // The labels made here, in the order they were made.
  const std::vector<std::unique_ptr<ui::TLabel>>& Labels() const { return FLabels; }

  // The labels that describe an earlier installation of the product, in the order they were
  // made; empty when there was none. Unlike the labels above they are hidden and shown with the
  // main page.
  std::vector<std::unique_ptr<ui::TLabel>> PreviousInstallLabels;

 private:
  int BlankWidth() const;
  ui::TForm& Form;
  std::vector<std::unique_ptr<ui::TLabel>> FLabels;
};

// The day number in the user's long date format. Raises EConvertError for a date the system
// cannot show.
std::string LongDateText(int32_t dayNumber);

}  // namespace vantro
