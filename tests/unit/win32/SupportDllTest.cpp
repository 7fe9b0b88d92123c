#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/Folders.h"
#include "model/win32/SupportDll.h"

namespace vantro {
namespace {

std::string DllPath(const char* name) { return std::string(VANTRO_SUPPORT_DLLS) + "\\" + name; }

struct TShownBox {
  std::string Caption;
  std::string Text;
};

class SupportDll : public testing::Test {
 protected:
  TSupportDll Load(const char* name) {
    TSupportDll dll([this](const std::string& caption, const std::string& text) {
      Boxes.push_back({caption, text});
    });
    EXPECT_TRUE(dll.Load(DllPath(name))) << name;
    return dll;
  }
  static std::string Journal(const TSupportDll& dll) {
    using TReadJournal = void(WINAPI*)(char*, int);
    auto read = reinterpret_cast<TReadJournal>(
        reinterpret_cast<void*>(GetProcAddress(dll.Handle(), "ReadJournal")));
    if (!read) return "(no journal)";
    char text[8192];
    read(text, sizeof text);
    return text;
  }
  std::vector<TShownBox> Boxes;
};

TEST_F(SupportDll, CallsEveryRoutineWithItsConventions) {
  TSupportDll dll = Load("FullSupport.dll");
  for (size_t i = 0; i < kSupportRoutineCount; ++i)
    EXPECT_TRUE(dll.Has(static_cast<TSupportRoutine>(i))) << i;
  EXPECT_TRUE(dll.HasIdentityRoutines());

  EXPECT_TRUE(dll.AllowInstallation(GetDesktopWindow()));
  EXPECT_EQ(dll.GetSystemFolders(), "%FONTS%*C:\\F%X%D:\\Y");
  EXPECT_EQ(dll.GetInstallFolders(),
            "%Data%|Data files|*C:\\Data\\|%DOCS%|Documents|%APPFOLDER%\\Docs|%CUT%|x");
  EXPECT_EQ(Journal(dll),
            "AllowInstallation(window);GetSystemFolders(32768,zeroed);GetInstallFolders(32768);");

  // True goes over as all bits set; a non-zero answer reads as true.
  bool optional = true, selected = false;
  dll.GetComponentSelection("Extras", optional, selected, true);
  EXPECT_FALSE(optional);
  EXPECT_TRUE(selected);
  optional = false, selected = true;
  dll.GetComponentSelection("Base", optional, selected, false);
  EXPECT_FALSE(optional);
  EXPECT_TRUE(selected);
  EXPECT_EQ(Journal(dll),
            "GetComponentSelection(Extras,-1,0,-1);GetComponentSelection(Base,0,-1,0);");

  dll.InitIdentity("Publisher", "", "1.0");
  TIdentityBuffers fields;
  fields.Show(0, true);
  fields.Show(2, true);
  fields.Show(3, true);
  dll.LoadIdentity(fields);
  EXPECT_EQ(fields.Text(0), "Ada");
  EXPECT_EQ(fields.Text(1), "");
  EXPECT_EQ(fields.Text(2), std::string(128, 'S'));  // a buffer filled to its end stays in it
  EXPECT_FALSE(dll.ValidIdentity(fields));
  fields.SetText(0, "ok");
  EXPECT_TRUE(dll.ValidIdentity(fields));
  fields.SetText(3, std::string(200, 'x'));
  EXPECT_EQ(fields.Text(3), std::string(127, 'x'));
  dll.SaveIdentity(fields);
  dll.FinishVantroment("C:\\App\\install.log");
  EXPECT_EQ(Journal(dll),
            "InitIdentity(Publisher,(null),1.0);LoadIdentity(buffer,(null),buffer,buffer);"
            "ValidIdentity(Ada,(null));ValidIdentity(ok,(null));"
            "SaveIdentity(ok,(null)," +
                std::string(127, 'x') +
                ");"
                "FinishVantroment(C:\\App\\install.log);");
  EXPECT_TRUE(Boxes.empty());
}

// The DLL's folder texts feed the folders as the preparation merges them; its last install
// folder entry lacks its separators and is left out.
TEST_F(SupportDll, FolderTextsBecomeFolders) {
  TSupportDll dll = Load("FullSupport.dll");
  TInstallFolders folders;
  folders.ReadAppFolders({"D:\\App", "", ""}, {"Program", "", ""});
  folders.DllSystemFolders = dll.GetSystemFolders();
  folders.AddInstallFolders(dll.GetInstallFolders());
  folders.ExpandSpecialFolders();
  ASSERT_EQ(folders.SpecialFolders.Count(), 3u);
  EXPECT_EQ(folders.SpecialFolders.Name(1), "%DATA%");
  EXPECT_EQ(folders.SpecialFolders.Folder(1).Path, "C:\\Data");
  EXPECT_TRUE(folders.SpecialFolders.Folder(1).Shared);
  EXPECT_EQ(folders.SpecialFolders.Folder(2).Caption, "Documents");
  EXPECT_EQ(folders.SpecialFolders.Folder(2).Path, "D:\\App\\Docs");
  bool shared = false;
  EXPECT_EQ(folders.ExpandPlaceholder("%fonts%\\a", shared), "C:\\F\\a");
  EXPECT_TRUE(shared);
  EXPECT_EQ(folders.ExpandPlaceholder("%CUT%"), "%CUT%");
}

TEST_F(SupportDll, MissingRoutinesAndAMissingDllGiveTheFallbacks) {
  TSupportDll dll = Load("FaultingSupport.dll");
  EXPECT_FALSE(dll.Has(TSupportRoutine::GetComponentSelection));
  EXPECT_FALSE(dll.HasIdentityRoutines());
  bool optional = true, selected = false;
  dll.GetComponentSelection("A", optional, selected, false);
  EXPECT_TRUE(optional);
  EXPECT_FALSE(selected);

  TSupportDll none;
  EXPECT_FALSE(none.Load(DllPath("NoSuchSupport.dll")));
  EXPECT_FALSE(none.Loaded());
  EXPECT_TRUE(none.AllowInstallation(nullptr));
  EXPECT_EQ(none.GetSystemFolders(), "");
  TIdentityBuffers fields;
  EXPECT_FALSE(none.ValidIdentity(fields));
  none.FinishVantroment("C:\\log");
  EXPECT_TRUE(Boxes.empty());
}

TEST_F(SupportDll, ARaisedExceptionShowsTheErrorBoxAndTheEngineGoesOn) {
  TSupportDll dll = Load("RaisingSupport.dll");
  EXPECT_TRUE(dll.AllowInstallation(nullptr));    // a failed call allows
  EXPECT_EQ(dll.GetSystemFolders(), "%A%C:\\A");  // what it wrote before it raised
  // An exception the DLL handles itself is not the engine's affair.
  EXPECT_EQ(dll.GetInstallFolders(), "%HANDLED%|Handled|C:\\H|");
  bool optional = true, selected = false;
  dll.GetComponentSelection("A", optional, selected, false);
  EXPECT_FALSE(optional);  // stored back although it raised
  EXPECT_TRUE(selected);
  TIdentityBuffers fields;
  EXPECT_FALSE(dll.ValidIdentity(fields));
  dll.FinishVantroment("C:\\log");
  EXPECT_EQ(Journal(dll), "FinishVantroment(C:\\log);");

  const std::vector<std::string> routines = {"AllowInstallation", "GetSystemFolders",
                                             "GetComponentSelection", "ValidIdentity",
                                             "FinishVantroment"};
  ASSERT_EQ(Boxes.size(), routines.size());
  for (size_t i = 0; i < routines.size(); ++i) {
    EXPECT_EQ(Boxes[i].Caption, "Quarvell Setup");
    EXPECT_EQ(Boxes[i].Text, "An error occurred while calling the routine " + routines[i] +
                                 "() in the support DLL: \rExternal exception E0001234");
  }
}

TEST_F(SupportDll, AHardwareFaultShowsTheErrorBoxAndTheEngineGoesOn) {
  TSupportDll dll = Load("FaultingSupport.dll");
  for (int round = 0; round < 2; ++round) {  // the guard still holds after a fault
    EXPECT_TRUE(dll.AllowInstallation(nullptr));
    EXPECT_EQ(dll.GetSystemFolders(), "%B%C:\\B");
    EXPECT_EQ(dll.GetInstallFolders(), "");
    TIdentityBuffers fields;
    EXPECT_FALSE(dll.ValidIdentity(fields));
  }
  ASSERT_EQ(Boxes.size(), 8u);
  const std::string prefix = "An error occurred while calling the routine ";
  const std::string zeros(sizeof(void*) * 2 - 2, '0');
  EXPECT_EQ(Boxes[0].Caption, "Quarvell Setup");
  EXPECT_EQ(Boxes[0].Text.rfind(prefix + "AllowInstallation() in the support DLL: \r"
                                         "Access violation at address ",
                                0),
            0u)
      << Boxes[0].Text;
  EXPECT_NE(
      Boxes[0].Text.find(" in module 'FaultingSupport.dll'. Write of address " + zeros + "00"),
      std::string::npos)
      << Boxes[0].Text;
  EXPECT_NE(Boxes[1].Text.find("Read of address " + zeros + "10"), std::string::npos)
      << Boxes[1].Text;
  EXPECT_EQ(Boxes[2].Text, prefix + "GetInstallFolders() in the support DLL: \rDivision by zero");
  EXPECT_EQ(Boxes[3].Text.rfind(prefix + "ValidIdentity()", 0), 0u);
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(Boxes[i + 4].Text, Boxes[i].Text);
}

// Faults in code of our own are not the guard's: only the foreign routine's call is guarded,
// and C++ exceptions keep working around it.
TEST_F(SupportDll, CppExceptionsStillWorkAfterGuardedFaults) {
  TSupportDll dll = Load("FaultingSupport.dll");
  EXPECT_TRUE(dll.AllowInstallation(nullptr));
  EXPECT_THROW(throw std::runtime_error("ours"), std::runtime_error);
  EXPECT_EQ(Boxes.size(), 1u);
}

}  // namespace
}  // namespace vantro
