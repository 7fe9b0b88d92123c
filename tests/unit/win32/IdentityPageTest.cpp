// The identity page's rows on real windows with the test support DLL that has every routine:
// the rows of the wanted fields, the buffers the routines see and change, rejection refreshing
// the edits, and the texts kept between visits.
#include <gtest/gtest.h>

#include "pages/win32/IdentityFields.h"
#include "ui/Forms.h"

namespace vantro {
namespace {

std::string DllPath(const char* name) { return std::string(VANTRO_SUPPORT_DLLS) + "\\" + name; }

std::string Journal(const TSupportDll& dll) {
  using TReadJournal = void(WINAPI*)(char*, int);
  auto read = reinterpret_cast<TReadJournal>(
      reinterpret_cast<void*>(GetProcAddress(dll.Handle(), "ReadJournal")));
  char buffer[8192] = {};
  read(buffer, sizeof buffer);
  return buffer;
}

TUITexts SampleTexts() {
  std::string text;
  for (int i = 0; i < 75; ++i) {
    const char* line = i == 19   ? "Please enter your details:"
                       : i == 20 ? "&Name:"
                       : i == 21 ? "Your name"
                       : i == 24 ? "&Serial:"
                       : i == 25 ? "Your serial number"
                                 : "text";
    text += std::string(line) + "\r\n";
  }
  return TUITexts(text);
}

class IdentityPageTest : public testing::Test {
 protected:
  void SetUp() override {
    Form.SetClientSize(511, 302);
    Heading.SetBounds(7, 70, 0, 0);
    Hint.SetAutoSize(false);
    Hint.SetBounds(259, 126, 246, 134);
    ASSERT_TRUE(Dll.Load(DllPath("FullSupport.dll")));
    Journal(Dll);
    Identity.PublisherName = "Bexlow";
    Identity.ProductName = "Quill";
  }

  ui::TForm Form{"TIdentityPageTestForm"};
  ui::TLabel Heading{Form};
  ui::TLabel Hint{Form};
  TSupportDll Dll{nullptr};
  TProductIdentity Identity;
  TUITexts Texts = SampleTexts();
  TPageCursor Cursor;
  TIdentityFields Page{Form, Heading, Hint, Cursor};
};

TEST_F(IdentityPageTest, BuildsTheWantedRowsAndHandsTheirBuffersToTheRoutines) {
  EXPECT_FALSE(TIdentityFields::CanShow(0, &Dll));
  EXPECT_TRUE(TIdentityFields::CanShow(5, &Dll));
  EXPECT_FALSE(TIdentityFields::CanShow(5, nullptr));
  TSupportDll raising{nullptr};
  ASSERT_TRUE(raising.Load(DllPath("RaisingSupport.dll")));
  EXPECT_FALSE(TIdentityFields::CanShow(5, &raising));  // lacks three of the routines

  // Fields 1 and 3.
  Page.Build(1 | 4, Texts, Identity, Dll, 266);
  EXPECT_EQ(Journal(Dll),
            "InitIdentity(Bexlow,Quill,(null));LoadIdentity(buffer,(null),buffer,(null));");
  EXPECT_TRUE(Heading.Visible());
  EXPECT_EQ(Heading.Caption(), "Please enter your details:");
  ASSERT_TRUE(Page.Rows[0].Edit && Page.Rows[2].Edit);
  EXPECT_FALSE(Page.Rows[1].Edit || Page.Rows[3].Edit);
  ui::TEdit& name = *Page.Rows[0].Edit;
  ui::TEdit& serial = *Page.Rows[2].Edit;
  EXPECT_EQ(Page.Rows[0].EditLabel->Caption(), "&Name:");
  EXPECT_EQ(Page.Rows[2].EditLabel->Caption(), "&Serial:");
  EXPECT_EQ(name.Hint(), "Your name");
  // The layout: a third of the width in, 7 pixels right of the labels, rows 7 apart.
  EXPECT_EQ(name.Left(), 170);
  EXPECT_EQ(name.Width(), 334);
  EXPECT_EQ(name.Height(), 21);
  EXPECT_EQ(name.Top(), Heading.Bottom() + 7);
  EXPECT_EQ(serial.Top(), name.Bottom() + 7);
  EXPECT_EQ(Page.Rows[0].EditLabel->Left() + Page.Rows[0].EditLabel->Width(), 170 - 7);
  EXPECT_EQ(Page.Rows[0].EditLabel->Bottom(), name.Bottom() - 2);
  EXPECT_EQ(Page.Rows[0].EditLabel->FocusControl(), &name);
  EXPECT_EQ(name.MaxLength(), 127);
  EXPECT_EQ(Hint.Top(), serial.Bottom() + 7);
  EXPECT_EQ(Hint.Bottom(), 266 - 7);
  // What LoadIdentity wrote; a buffer filled to its end gives its 128 characters.
  EXPECT_EQ(name.Text(), "Ada");
  EXPECT_EQ(serial.Text(), std::string(128, 'S'));

  // Rejected: the edits show the buffers as the routine left them.
  name.SetText("Bob");
  serial.SetText("123");
  EXPECT_FALSE(Page.Proceed(Dll));
  EXPECT_EQ(Journal(Dll), "ValidIdentity(Bob,(null));");
  EXPECT_EQ(name.Text(), "Bob");
  EXPECT_EQ(serial.Text(), "123");
  // Accepted: saved.
  name.SetText("ok");
  EXPECT_TRUE(Page.Proceed(Dll));
  EXPECT_EQ(Journal(Dll), "ValidIdentity(ok,(null));SaveIdentity(ok,(null),(null));");

  // Leaving destroys the rows; the buffers keep the texts for the next visit.
  HWND nameWindow = name.Handle();
  Page.DestroyRows();
  EXPECT_FALSE(IsWindow(nameWindow));
  EXPECT_EQ(Page.IdentityBuffers.Text(0), "ok");
  Page.Build(1 | 4, Texts, Identity, Dll, 266);
  EXPECT_EQ(Page.Rows[0].Edit->Text(), "Ada");  // LoadIdentity runs again and sets it
  EXPECT_EQ(Journal(Dll),
            "InitIdentity(Bexlow,Quill,(null));LoadIdentity(buffer,(null),buffer,(null));");
}

TEST_F(IdentityPageTest, FlagsWithoutAFieldBitShowTheHeadingAlone) {
  Page.Build(0x10, Texts, Identity, Dll, 266);
  EXPECT_EQ(Journal(Dll),
            "InitIdentity(Bexlow,Quill,(null));LoadIdentity((null),(null),(null),(null));");
  for (const TLabelledEdit& row : Page.Rows) EXPECT_FALSE(row.Edit);
  EXPECT_TRUE(Heading.Visible());
  EXPECT_EQ(Hint.Top(), Heading.Bottom() + 7);
}

TEST_F(IdentityPageTest, AFailingValidationCountsAsRejection) {
  TSupportDll faulting{nullptr};
  ASSERT_TRUE(faulting.Load(DllPath("FaultingSupport.dll")));
  Page.Build(1, Texts, Identity, Dll, 266);
  Page.Rows[0].Edit->SetText("ok");
  EXPECT_FALSE(Page.Proceed(faulting));
  EXPECT_EQ(Page.Rows[0].Edit->Text(), "ok");
}

}  // namespace
}  // namespace vantro
