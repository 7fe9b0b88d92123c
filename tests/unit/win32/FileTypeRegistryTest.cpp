// File types registered in the real registry of the Wine prefix and read back as the shell reads
// them; the log records compared line by line.
#include <windows.h>
#include <gtest/gtest.h>
#include <shlobj.h>

#include <optional>
#include <string>
#include <vector>

#include "install/win32/FileTypeRegistry.h"
#include "shared/win32/Handles.h"

namespace vantro {
namespace {

using TLines = std::vector<std::string>;

void SetDefault(const std::string& path, const std::string& value) {
  TRegistryKey key;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            key.Receive(), nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(
      RegSetValueExA(key.Get(), nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                     static_cast<DWORD>(value.size() + 1)),
      ERROR_SUCCESS);
}

bool KeyExists(const std::string& path) {
  TRegistryKey key;
  return RegOpenKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, key.Receive()) ==
         ERROR_SUCCESS;
}

// The unnamed value with its type and stored size checked: REG_SZ with its terminating zero.
std::optional<std::string> Default(const std::string& path) {
  TRegistryKey key;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, key.Receive()) != ERROR_SUCCESS)
    return std::nullopt;
  char data[1024];
  DWORD type = 0, size = sizeof data;
  if (RegQueryValueExA(key.Get(), nullptr, nullptr, &type, reinterpret_cast<BYTE*>(data), &size) !=
      ERROR_SUCCESS)
    return std::nullopt;
  EXPECT_EQ(type, DWORD(REG_SZ)) << path;
  EXPECT_TRUE(size > 0 && data[size - 1] == '\0') << path;
  return std::string(data, size > 0 ? size - 1 : 0);
}

// Counts the shell's association notices that reach a window of the test.
class TAssociationWatch {
 public:
  TAssociationWatch() {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "VantroAssocWatch";
    RegisterClassA(&windowClass);
    Window = CreateWindowA("VantroAssocWatch", "", 0, 0, 0, 0, 0, nullptr, nullptr,
                           windowClass.hInstance, nullptr);
    SHChangeNotifyEntry entry = {nullptr, TRUE};
    Registration = SHChangeNotifyRegister(Window, SHCNRF_ShellLevel | SHCNRF_InterruptLevel,
                                          SHCNE_ASSOCCHANGED, kNotice, 1, &entry);
  }
  ~TAssociationWatch() {
    if (Registration) SHChangeNotifyDeregister(Registration);
    DestroyWindow(Window);
  }
  bool Watching() const { return Window && Registration; }
  // The notices delivered so far, after the window's queue has been emptied.
  int Count() {
    MSG message;
    while (PeekMessageA(&message, Window, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    return Received;
  }

 private:
  static constexpr UINT kNotice = WM_APP + 7;
  static inline int Received = 0;
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == kNotice && (static_cast<LONG>(l) & SHCNE_ASSOCCHANGED)) ++Received;
    return DefWindowProcA(window, message, w, l);
  }
  HWND Window = nullptr;
  ULONG Registration = 0;
};

TFileTypeVerb Verb(const std::string& verb, const std::string& program,
                   const std::string& arguments) {
  TFileTypeVerb v;
  v.Verb = verb;
  v.ProgramPath = program;
  v.Arguments = arguments;
  return v;
}

class FileTypeRegistry : public ::testing::Test {
 protected:
  void SetUp() override { Clean(); }
  void TearDown() override { Clean(); }
  static void Clean() {
    for (const char* key : {".vtxa", "OtherApp.Doc", ".vtxb", "vtxbfile", ".vtxc", "vtxcfile",
                            ".vtxd", "vtxdfile", ".vtxe", "vtxefile"})
      RegDeleteTreeA(HKEY_CLASSES_ROOT, key);
  }
  TFileTypeOutcome Register(const TFileTypeRequest& type) {
    TClassesRootRegistry registry;
    return RegisterFileType(type, registry);
  }
};

TEST_F(FileTypeRegistry, AClassOfAnotherProgramIsReusedAndItsValuesRecorded) {
  SetDefault(".vtxa", "OtherApp.Doc");
  SetDefault("OtherApp.Doc", "Other document");
  SetDefault("OtherApp.Doc\\DefaultIcon", "C:\\Other\\other.exe,1");
  SetDefault("OtherApp.Doc\\shell\\open\\command", "C:\\Other\\other.exe %1");

  TFileTypeRequest type;
  type.Register = true;
  type.Description = "Vantro document";
  type.Extension = ".vtxa";
  type.IconPath = "C:\\App\\doc.ico";
  type.IconIndex = 2;
  type.Verbs = {Verb("Open", "C:\\App\\app.exe", "\"%1\""),
                Verb("edit", "", "\"%1\""),  // its program is not installed: left out
                Verb("print", "C:\\App\\app.exe", "/p \"%1\"")};
  const TFileTypeOutcome outcome = Register(type);

  EXPECT_TRUE(outcome.Counted);
  EXPECT_EQ(outcome.Record, (TLines{".vtxa", "Other document", "Vantro document",
                                    "C:\\Other\\other.exe,1", "C:\\App\\doc.ico,2", "Open",
                                    "C:\\Other\\other.exe %1", "\"C:\\App\\app.exe\" \"%1\"",
                                    "print", "", "\"C:\\App\\app.exe\" /p \"%1\"", "%"}));
  EXPECT_EQ(Default(".vtxa"), "OtherApp.Doc");
  EXPECT_EQ(Default("OtherApp.Doc"), "Vantro document");
  EXPECT_EQ(Default("OtherApp.Doc\\DefaultIcon"), "C:\\App\\doc.ico,2");
  EXPECT_EQ(Default("OtherApp.Doc\\shell\\open\\command"), "\"C:\\App\\app.exe\" \"%1\"");
  EXPECT_EQ(Default("OtherApp.Doc\\shell\\print\\command"), "\"C:\\App\\app.exe\" /p \"%1\"");
  EXPECT_FALSE(KeyExists("OtherApp.Doc\\shell\\edit"));
}

TEST_F(FileTypeRegistry, ANewExtensionGetsItsOwnClass) {
  TFileTypeRequest type;
  type.Register = true;
  type.Description = "B file";
  type.Extension = ".vtxb";
  type.Verbs = {Verb("open", "C:\\P\\b.exe", "%1")};
  const TFileTypeOutcome outcome = Register(type);

  // No icon file: "DefaultIcon" stays untouched, both icon lines hold the earlier icon.
  EXPECT_EQ(outcome.Record,
            (TLines{".vtxb", "", "B file", "", "", "open", "", "\"C:\\P\\b.exe\" %1", "%"}));
  EXPECT_EQ(Default(".vtxb"), "vtxbfile");
  EXPECT_EQ(Default("vtxbfile"), "B file");
  EXPECT_FALSE(KeyExists("vtxbfile\\DefaultIcon"));
  EXPECT_EQ(Default("vtxbfile\\shell\\open\\command"), "\"C:\\P\\b.exe\" %1");
}

TEST_F(FileTypeRegistry, AnUpdateRecordsTheValuesFromBeforeTheFirstInstallation) {
  // What the earlier installation set; its log knows what was there before it.
  SetDefault(".vtxc", "vtxcfile");
  SetDefault("vtxcfile", "C v1");
  SetDefault("vtxcfile\\DefaultIcon", "C:\\P\\c1.ico,0");
  SetDefault("vtxcfile\\shell\\open\\command", "\"C:\\P\\c1.exe\" %1");

  TFileTypeRequest type;
  type.Register = true;
  type.EarlierRegistered = true;
  type.PriorDescription = "Original C";
  type.PriorIcon = "C:\\Orig\\c.ico,4";
  type.Description = "C v2";
  type.Extension = ".vtxc";
  type.IconPath = "C:\\P\\c2.ico";
  type.Verbs = {Verb("open", "C:\\P\\c2.exe", "%1"), Verb("view", "C:\\P\\c2.exe", "/v %1"),
                Verb("play", "", "")};
  type.Verbs[0].EarlierRegistered = true;
  type.Verbs[0].PriorCommand = "C:\\Orig\\c.exe %1";
  // A verb of the earlier installation whose program this one does not install: its earlier
  // lines are carried; an action known only from the log likewise.
  type.Verbs[2].EarlierRegistered = true;
  type.Verbs[2].EarlierLines = "play\r\n\r\n\"C:\\P\\c1.exe\" /play %1";
  TFileTypeVerb earlierOnly = Verb("show", "C:\\P\\c2.exe", "");
  earlierOnly.EarlierOnly = true;
  earlierOnly.EarlierRegistered = true;
  earlierOnly.EarlierLines = "show\r\nold show\r\n\"C:\\P\\c1.exe\" /s";
  type.Verbs.push_back(earlierOnly);

  EXPECT_EQ(Register(type).Record,
            (TLines{".vtxc", "Original C", "C v2", "C:\\Orig\\c.ico,4", "C:\\P\\c2.ico,0", "open",
                    "C:\\Orig\\c.exe %1", "\"C:\\P\\c2.exe\" %1", "view", "",
                    "\"C:\\P\\c2.exe\" /v %1", "play", "", "\"C:\\P\\c1.exe\" /play %1", "show",
                    "old show", "\"C:\\P\\c1.exe\" /s", "%"}));
  EXPECT_EQ(Default("vtxcfile"), "C v2");
  EXPECT_EQ(Default("vtxcfile\\DefaultIcon"), "C:\\P\\c2.ico,0");
  EXPECT_EQ(Default("vtxcfile\\shell\\open\\command"), "\"C:\\P\\c2.exe\" %1");
  EXPECT_FALSE(KeyExists("vtxcfile\\shell\\show"));
  EXPECT_FALSE(KeyExists("vtxcfile\\shell\\play"));
}

TEST_F(FileTypeRegistry, CarriedOverAndSkippedTypesLeaveTheRegistryAlone) {
  TFileTypeRequest carried;
  carried.Extension = ".vtxd";
  carried.EarlierLines = ".vtxd\r\nBefore\r\nD file\r\n\r\nC:\\P\\d.ico,1";
  carried.Verbs = {Verb("open", "C:\\P\\d.exe", ""), Verb("print", "C:\\P\\d.exe", "")};
  carried.Verbs[1].EarlierRegistered = true;
  carried.Verbs[1].EarlierLines = "print\r\n\r\n\"C:\\P\\d.exe\" /p";
  const TLines carriedRecord = {
      ".vtxd", "Before", "D file", "", "C:\\P\\d.ico,1", "print", "", "\"C:\\P\\d.exe\" /p", "%"};

  struct TCase {
    const char* Name;
    bool Register, EarlierOnly, EarlierRegistered;
    TLines Record;
  } cases[] = {
      {"known only from the earlier log", true, true, true, carriedRecord},
      {"unticked, registered before", false, false, true, carriedRecord},
      {"unticked, never registered", false, false, false, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TFileTypeRequest type = carried;
    type.Register = c.Register;
    type.EarlierOnly = c.EarlierOnly;
    type.EarlierRegistered = c.EarlierRegistered;
    const TFileTypeOutcome outcome = Register(type);
    EXPECT_EQ(outcome.Record, c.Record);
    EXPECT_TRUE(outcome.Counted);
    EXPECT_FALSE(KeyExists(".vtxd"));
    EXPECT_FALSE(KeyExists("vtxdfile"));
  }
}

TEST_F(FileTypeRegistry, ATypeWithoutAnInstalledProgramOrUsableKeyWritesNothing) {
  TFileTypeRequest type;
  type.Register = true;
  type.Description = "E file";
  type.Extension = ".vtxe";
  type.Verbs = {Verb("open", "", "%1"), Verb("print", "", "%1")};
  TFileTypeOutcome outcome = Register(type);
  EXPECT_TRUE(outcome.Record.empty());
  EXPECT_TRUE(outcome.Counted);
  EXPECT_FALSE(KeyExists(".vtxe"));
  EXPECT_FALSE(KeyExists("vtxefile"));

  // An extension whose key the registry refuses (a name over its limit): no class, no record,
  // and the gauge leaves its step out.
  type.Verbs[0].ProgramPath = "C:\\P\\e.exe";
  type.Extension = "." + std::string(300, 'e');
  outcome = Register(type);
  EXPECT_TRUE(outcome.Record.empty());
  EXPECT_FALSE(outcome.Counted);
  EXPECT_FALSE(KeyExists(std::string(300, 'e') + "file"));

  // An empty extension would name the classes root itself.
  type.Extension = "";
  outcome = Register(type);
  EXPECT_TRUE(outcome.Record.empty());
}

TEST_F(FileTypeRegistry, ThePhaseHandsOverEveryRecordInOrder) {
  TFileTypeRequest first;
  first.Register = true;
  first.Description = "B file";
  first.Extension = ".vtxb";
  first.Verbs = {Verb("open", "C:\\P\\b.exe", "%1")};
  TFileTypeRequest skipped = first;
  skipped.Extension = ".vtxe";
  skipped.Verbs[0].ProgramPath.clear();
  std::vector<std::pair<size_t, TLines>> seen;
  TAssociationWatch watch;
  ASSERT_TRUE(watch.Watching());
  const int before = watch.Count();
  RegisterFileTypes({first, skipped}, [&](size_t index, const TFileTypeOutcome& outcome) {
    seen.emplace_back(index, outcome.Record);
  });
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].first, 0u);
  EXPECT_EQ(seen[0].second.front(), ".vtxb");
  EXPECT_EQ(seen[1].first, 1u);
  EXPECT_TRUE(seen[1].second.empty());
  EXPECT_EQ(Default("vtxbfile"), "B file");
  // The shell hears of the change once for the whole phase.
  EXPECT_EQ(watch.Count() - before, 1);
}

}  // namespace
}  // namespace vantro
