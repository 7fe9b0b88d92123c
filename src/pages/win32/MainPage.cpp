#include "pages/win32/MainPage.h"

#include <windows.h>

#include "shared/DpiScale.h"
#include "shared/Exceptions.h"
#include "shared/Format.h"

namespace vantro {

namespace {

constexpr int kLeft = 7;
constexpr int kHeaderTop = 7;
constexpr int kNotAllowedGap = 14;

}  // namespace

ui::TLabel& TMainPage::AddHeaderLabel(int left, int top, const std::string& text) {
  auto label = std::make_unique<ui::TLabel>(Form);
  label->SetTransparent(true);
  label->SetAutoSize(true);
  label->SetBounds(left, top, 0, 0);
  label->SetCaption(text);
  FLabels.push_back(std::move(label));
  return *FLabels.back();
}

TURLLabel& TMainPage::AddLinkLabel(int left, int top, const std::string& text,
                                   const std::string& url) {
  auto label = std::make_unique<TURLLabel>(Form);
  label->SetTransparent(true);
  label->Font().SetName(Form.Font().Name());
  label->SetBounds(left, top, 0, 0);
  label->SetCaption(text);
  label->URL = url;
  label->SetHint(text + "\r" + url);
  TURLLabel& result = *label;
  FLabels.push_back(std::move(label));
  return result;
}

int TMainPage::AddHeaderLine(const TUITexts& texts, const TProductIdentity& identity) {
  int x = AddHeaderLabel(kLeft, kHeaderTop, texts.Text(UITextHeaderBeforePublisher) + " ").Right();
  if (!identity.PublisherName.empty()) {
    ui::TLabel& publisher =
        identity.PublisherURL.empty()
            ? AddHeaderLabel(x, kHeaderTop, identity.PublisherName)
            : AddLinkLabel(x, kHeaderTop, identity.PublisherName, identity.PublisherURL);
    x = publisher.Right() + BlankWidth();
  }
  const std::string title = identity.NameAndVersion();
  ui::TLabel& product = identity.ProductURL.empty()
                            ? AddHeaderLabel(x, kHeaderTop, title)
                            : AddLinkLabel(x, kHeaderTop, title, identity.ProductURL);
  return AddHeaderLabel(product.Right(), kHeaderTop, " " + texts.Text(UITextHeaderAfterProduct))
      .Bottom();
}

int TMainPage::AddDateLine(const TUITexts& texts, int32_t releaseDate, int top) {
  return AddHeaderLabel(kLeft, top, texts.Format(UITextDateLine, LongDateText(releaseDate)) + " ")
      .Bottom();
}

void TMainPage::AddNotAllowedLines(const TUITexts& texts, int top) {
  const int second =
      AddHeaderLabel(kLeft, top + kNotAllowedGap, texts.Text(UITextNotAllowedFirst)).Bottom();
  AddHeaderLabel(kLeft, second, texts.Text(UITextNotAllowedSecond));
}

int TMainPage::BlankWidth() const {
  HDC dc = GetDC(Form.Handle());
  HGDIOBJ previous = SelectObject(dc, Form.Font().Handle());
  SIZE size{};
  GetTextExtentPoint32A(dc, " ", 1, &size);
  SelectObject(dc, previous);
  ReleaseDC(Form.Handle(), dc);
  // Measured at the form's DPI; the labels are placed in 96-DPI units.
  return ScaleFromDpi(size.cx, Form.PixelsPerInch());
}

std::string LongDateText(int32_t dayNumber) {
  const TCalendarDate date = DateOfDayNumber(dayNumber);
  SYSTEMTIME time{};
  time.wYear = static_cast<WORD>(date.Year);
  time.wMonth = static_cast<WORD>(date.Month);
  time.wDay = static_cast<WORD>(date.Day);
  // Day 0, 30 December 1899, was a Saturday.
  time.wDayOfWeek = static_cast<WORD>(((dayNumber % 7) + 7 + 6) % 7);
  char buffer[256];
  const int length =
      GetDateFormatA(LOCALE_USER_DEFAULT, DATE_LONGDATE, &time, nullptr, buffer, sizeof buffer);
  if (length <= 0)
    throw EConvertError("The release date " + std::to_string(dayNumber) +
                        " cannot be shown in the long date format");
  return std::string(buffer, static_cast<size_t>(length - 1));
}

}  // namespace vantro
