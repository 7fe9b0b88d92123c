// The uninstaller's removal on a real prefix: an installation is made by hand the way a run
// leaves it (files, counts, registry values, file types, the registration and the log written
// by the log writer), removed from its log, and the prefix compared with its state before.
#include <windows.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "../TempFolder.h"
#include "install/win32/UninstallRegistration.h"
#include "model/InstallLog.h"
#include "model/InstallLogReader.h"
#include "model/win32/LogDigest.h"
#include "model/win32/LogFile.h"
#include "model/win32/SharedDlls.h"
#include "shared/Sha256.h"
#include "shared/VantroTypes.h"
#include "shared/win32/Handles.h"
#include "support/PrefixSnapshot.h"
#include "support/UnixLink.h"
#include "uninstall/win32/Removal.h"

namespace vantro {
namespace {

using testing::Difference;
using testing::Snapshot;

void SetString(HKEY root, const std::string& key, const std::string& name,
               const std::string& data) {
  TRegistryKey k;
  ASSERT_EQ(RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, k.Receive(),
                            nullptr),
            ERROR_SUCCESS);
  RegSetValueExA(k.Get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                 DWORD(data.size() + 1));
}

std::optional<std::string> GetString(HKEY root, const std::string& key, const std::string& name) {
  TRegistryKey k;
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, k.Receive()) != ERROR_SUCCESS)
    return std::nullopt;
  char data[1024] = {};
  DWORD size = sizeof data - 1;
  if (RegQueryValueExA(k.Get(), name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(data),
                       &size) != ERROR_SUCCESS)
    return std::nullopt;
  return std::string(data);
}

void SetCount(const std::string& path, DWORD count) {
  TRegistryKey k;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kSharedDllsKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, k.Receive(), nullptr),
            ERROR_SUCCESS);
  RegSetValueExA(k.Get(), path.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&count),
                 sizeof count);
}

std::optional<uint32_t> Count(const std::string& path) { return TSharedDlls().Read(path); }

bool Exists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The head of a product's log whose application folder is appFolder.
TLogHead Head(const std::string& product, const std::string& appFolder) {
  TLogHead head;
  head.Folders = {{"%APPFOLDER%", "Program folder", appFolder, false}};
  head.ProductTitle = "Bexlow " + product + " 1.0";
  head.ReleaseDate = 46000;
  head.PublisherName = "Bexlow";
  head.ProductName = product;
  head.ProductVersion = "1.0";
  return head;
}

// Writes the log of an installation whose files, registry lines and file type records are given.
void WriteLog(const std::string& path, const TLogHead& head, const std::vector<std::string>& files,
              const TRegistryLog& registry, const std::vector<std::string>& typeLines) {
  TLogFile file(path);
  TInstallLogWriter log(file);
  log.WriteHead(head);
  for (const std::string& line : files) log.AppendPath(line);
  log.WriteRegistrySection(registry);
  for (const std::string& line : typeLines)
    line == "%" ? log.EndFileTypeRecord() : log.WriteFileTypeLine(line);
  log.Close();
}

TRemovalReport RemoveFromLog(const std::string& logPath, const std::string& ownPath = "") {
  return RemoveInstallation(ReadInstallLog(ReadLogText(logPath)), logPath,
                            ownPath.empty() ? "C:\\nowhere\\UnVantro.exe" : ownPath);
}

TEST(Removal, UndoesAnInstallationAndLeavesThePrefixAsItWas) {
  testing::TTempFolder folder;
  const std::string base = folder.Path.string();
  // What was there before: a file another product counts once, a file type with a command.
  const std::string sharedOld = base + "\\Common\\shared.dll";
  std::filesystem::create_directories(base + "\\Common");
  testing::WriteFile(sharedOld, "shared");
  SetCount(sharedOld, 1);
  SetString(HKEY_CLASSES_ROOT, ".vtxt", "", "vtxtclass");
  SetString(HKEY_CLASSES_ROOT, "vtxtclass", "", "Old text");
  SetString(HKEY_CLASSES_ROOT, "vtxtclass\\shell\\open\\command", "", "old.exe %1");
  // The setup's start-up writes the builder key before it installs anything.
  SetString(HKEY_LOCAL_MACHINE, kBuilderKey, "Setup", "C:\\windows\\Setup.exe");
  const auto before = Snapshot();

  // The installation.
  const std::string app = base + "\\Demo App";
  std::filesystem::create_directories(app + "\\Docs\\Deep");
  const std::vector<std::string> files = {app + "\\demo.exe",       app + "\\Docs\\Deep\\guide.hlp",
                                          app + "\\new shared.dll", sharedOld,
                                          app + "\\Demo.lnk",       app + "\\Site.url"};
  for (const std::string& f : files)
    if (f != sharedOld) testing::WriteFile(f, "x");
  testing::WriteFile(app + "\\Docs\\Deep\\guide.gid", "x");
  SetCount(app + "\\new shared.dll", 1);
  SetCount(sharedOld, 2);
  SetString(HKEY_CURRENT_USER, "Software\\VantroTestMaker\\Demo\\Settings", "Name", "x");
  SetString(HKEY_CURRENT_USER, "Software\\VantroTestMaker\\Demo\\Settings", "", "x");
  SetString(HKEY_CURRENT_USER, "Software\\VantroTestMaker\\Demo\\Cache\\Sub", "Item", "x");
  SetString(HKEY_CLASSES_ROOT, "vtxtclass", "", "Demo text");
  SetString(HKEY_CLASSES_ROOT, "vtxtclass\\DefaultIcon", "", app + "\\demo.exe,0");
  SetString(HKEY_CLASSES_ROOT, "vtxtclass\\shell\\open\\command", "", "\"demo.exe\" %1");
  SetString(HKEY_CLASSES_ROOT, "vtxtclass\\shell\\print\\command", "", "\"demo.exe\" /p %1");
  SetString(HKEY_CLASSES_ROOT, ".vxyz", "", "vxyzfile");
  SetString(HKEY_CLASSES_ROOT, "vxyzfile", "", "Demo drawing");
  SetString(HKEY_CLASSES_ROOT, "vxyzfile\\shell\\open\\command", "", "\"demo.exe\" %1");
  const std::string logPath = app + "\\Vantro.log";
  TRegistryLog registry;
  // With the details the system's list of programs shows, which go with the registration.
  TRegistrationDetails details;
  details.DisplayVersion = "1.0";
  details.Publisher = "Bexlow";
  details.InstallLocation = app;
  details.InstallDate = "20270102";
  details.EstimatedSizeKB = 12;
  details.URLInfoAbout = "https://bexlow.example/";
  RegisterUninstall("VantroRemovalDemo", "Bexlow Demo 1.0", "C:\\windows\\UnVantro.exe", logPath,
                    details, registry);
  for (const char* line :
       {"HKEY_CURRENT_USER\\Software\\VantroTestMaker\\Demo\\Settings\tName",
        "HKEY_CURRENT_USER\\Software\\VantroTestMaker\\Demo\\Settings\t(Default)",
        "HKEY_CURRENT_USER\\Software\\VantroTestMaker\\Demo\\Cache\t*",
        "HKEY_CURRENT_USER\\Software\\VantroTestMaker\\Gone\tNever written"})
    registry.Add(line);
  WriteLog(logPath, Head("VantroRemovalDemo", app), files, registry,
           {".vtxt",
            "Old text",
            "Demo text",
            "",
            app + "\\demo.exe,0",
            "open",
            "old.exe %1",
            "\"demo.exe\" %1",
            "print",
            "",
            "\"demo.exe\" /p %1",
            "%",
            ".vxyz",
            "",
            "Demo drawing",
            "",
            "",
            "open",
            "",
            "\"demo.exe\" %1",
            "%"});
  ASSERT_TRUE(GetString(HKEY_LOCAL_MACHINE, std::string(kUninstallKey) + "VantroRemovalDemo",
                        "UninstallString"));

  const TRemovalReport report = RemoveFromLog(logPath);
  EXPECT_TRUE(report.Left.empty()) << ::testing::PrintToString(report.Left);
  EXPECT_FALSE(report.LogKept);
  EXPECT_TRUE(report.AtRestart.empty());
  EXPECT_FALSE(report.OwnFileAtRestart);
  EXPECT_EQ(Difference(before, Snapshot()), "");
  EXPECT_EQ(Count(sharedOld), 1u);
}

TEST(Removal, AFileInUseGoesAtTheRestartAndTheUninstallerLastOfAll) {
  testing::TTempFolder folder;
  const std::string base = folder.Path.string();
  const std::string busy = base + "\\busy.dll", own = base + "\\UnVantro.exe";
  const std::string log1 = base + "\\Vantro.log", log2 = base + "\\Vantro2.log";
  testing::WriteFile(busy, "x");
  testing::WriteFile(own, "x");
  // Two products share the uninstaller; the first one's removal leaves it for the second.
  SetCount(own, 2);
  WriteLog(log1, Head("VantroRemovalOne", base), {own, busy}, {}, {});
  WriteLog(log2, Head("VantroRemovalTwo", base), {own}, {}, {});
  {
    TFileHandle open(CreateFileA(busy.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(open);
    const TRemovalReport report = RemoveFromLog(log1, own);
    EXPECT_EQ(report.AtRestart, std::vector<std::string>{busy});
    EXPECT_FALSE(report.OwnFileAtRestart);
    EXPECT_TRUE(report.Left.empty()) << ::testing::PrintToString(report.Left);
  }
  EXPECT_EQ(Count(own), 1u);
  EXPECT_FALSE(Exists(log1));
  const TRemovalReport report = RemoveFromLog(log2, own);
  EXPECT_TRUE(report.AllRemoved());
  EXPECT_TRUE(report.OwnFileAtRestart);
  EXPECT_EQ(Count(own), std::nullopt);
  EXPECT_TRUE(Exists(own));  // running: it goes at the restart
  MoveFileExA(own.c_str(), nullptr, 0);
  MoveFileExA(busy.c_str(), nullptr, 0);
}

TEST(Removal, ALogCutOffRemovesWhatItListsAndNothingElse) {
  testing::TTempFolder folder;
  const std::string base = folder.Path.string();
  const std::string a = base + "\\a.txt", b = base + "\\b.txt", c = base + "\\c.txt";
  for (const std::string& f : {a, b, c}) testing::WriteFile(f, "x");
  SetString(HKEY_CURRENT_USER, "Software\\VantroTestMaker\\Cut", "Value", "x");
  const std::string logPath = base + "\\Vantro.log";
  TRegistryLog registry;
  registry.Add("HKEY_CURRENT_USER\\Software\\VantroTestMaker\\Cut\tValue");
  WriteLog(logPath, Head("VantroRemovalCut", base), {a, b, c}, registry, {});
  // Cut inside the line of the third file: the second is the last one listed whole.
  std::string text = ReadLogText(logPath);
  text.resize(text.find(c) + 5);
  testing::WriteFile(logPath, text);

  const TRemovalReport report = RemoveFromLog(logPath);
  EXPECT_TRUE(report.AllRemoved());
  EXPECT_FALSE(Exists(a));
  EXPECT_FALSE(Exists(b));
  EXPECT_TRUE(Exists(c)) << "a line the cut went through is not taken";
  EXPECT_EQ(GetString(HKEY_CURRENT_USER, "Software\\VantroTestMaker\\Cut", "Value"), "x");
  RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\VantroTestMaker");
}

// Something left in place keeps the installation's record: the log is rewritten with exactly
// what is left (and its digest recorded), the registration stays, and a second run goes on from
// there.
TEST(Removal, WhatIsLeftStaysInTheLogAndTheRegistrationForTheNextRun) {
  testing::TTempFolder folder;
  const std::string app = folder.Path.string() + "\\App";
  std::filesystem::create_directories(app);
  const std::string gone = app + "\\gone.txt", protectedFile = app + "\\read-only.txt";
  testing::WriteFile(gone, "x");
  testing::WriteFile(protectedFile, "x");
  SetFileAttributesA(protectedFile.c_str(), FILE_ATTRIBUTE_READONLY);
  SetString(HKEY_CURRENT_USER, "Software\\VantroTestMaker\\Left", "Value", "x");
  const std::string product = "VantroRemovalLeft", logPath = app + "\\Vantro.log";
  TRegistryLog registry;
  RegisterUninstall(product, "Bexlow Left 1.0", "C:\\windows\\UnVantro.exe", logPath, {}, registry);
  const TRegistryLog registration = registry;
  const std::string refusedKey = "HKEY_LOCAL_MACHINE\\Software\\Classes\\CLSID\t*";
  registry.Add(refusedKey);
  registry.Add("HKEY_CURRENT_USER\\Software\\VantroTestMaker\\Left\tValue");
  const std::vector<std::string> refusedFiles = {"C:\\windows\\*.*", app + "\\..\\up.txt"};
  std::vector<std::string> files = {gone, protectedFile};
  files.insert(files.end(), refusedFiles.begin(), refusedFiles.end());
  WriteLog(logPath, Head(product, app), files, registry, {});

  const TRemovalReport first = RemoveFromLog(logPath);
  EXPECT_TRUE(first.LogKept);
  EXPECT_EQ(first.Left.size(), 4u) << ::testing::PrintToString(first.Left);
  EXPECT_FALSE(Exists(gone));
  EXPECT_TRUE(Exists(protectedFile));
  EXPECT_EQ(GetString(HKEY_CURRENT_USER, "Software\\VantroTestMaker\\Left", "Value"), std::nullopt);
  const TInstallLogData kept = ReadInstallLog(ReadLogText(logPath));
  EXPECT_EQ(kept.Head, Head(product, app));
  std::vector<std::string> keptFiles = {protectedFile};
  keptFiles.insert(keptFiles.end(), refusedFiles.begin(), refusedFiles.end());
  EXPECT_EQ(kept.Files, keptFiles);
  TRegistryLog keptLines = registration;
  keptLines.Add(refusedKey);
  EXPECT_EQ(kept.RegistryLines, keptLines.Lines());
  EXPECT_EQ(ReadLogDigest(product), Sha256Hex(ReadLogText(logPath)));
  EXPECT_EQ(GetString(HKEY_LOCAL_MACHINE, kBuilderKey, product), logPath);
  EXPECT_TRUE(
      GetString(HKEY_LOCAL_MACHINE, std::string(kUninstallKey) + product, "UninstallString"));

  // The user unprotects the file and runs the uninstaller again: only the refused lines stay.
  SetFileAttributesA(protectedFile.c_str(), FILE_ATTRIBUTE_NORMAL);
  const TRemovalReport second = RemoveFromLog(logPath);
  EXPECT_EQ(second.Left.size(), 3u) << ::testing::PrintToString(second.Left);
  EXPECT_FALSE(Exists(protectedFile));
  EXPECT_EQ(ReadInstallLog(ReadLogText(logPath)).Files, refusedFiles);
  EXPECT_EQ(ReadLogDigest(product), Sha256Hex(ReadLogText(logPath)));

  // What is left of the record is the test's to clear.
  RegDeleteKeyValueA(HKEY_LOCAL_MACHINE, kBuilderKey, product.c_str());
  RegDeleteTreeA(HKEY_LOCAL_MACHINE, (std::string(kUninstallKey) + product).c_str());
  DeleteLogDigest(product);
  RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\VantroTestMaker");
}

// Whatever spelling the log uses, a file goes only from the installation's folders, by its
// one canonical path, and never through a link put in place of one of its folders.
TEST(Removal, AFileGoesOnlyFromTheInstallationsFoldersAndNeverThroughALink) {
  testing::TTempFolder folder;
  const std::string base = folder.Path.string();
  const std::string app = base + "\\App", victims = base + "\\Victims";
  std::filesystem::create_directories(app + "\\Real");
  std::filesystem::create_directories(victims);
  const std::string victim = victims + "\\victim.txt";
  const std::string inside = app + "\\a long file name.txt";
  testing::WriteFile(victim, "x");
  testing::WriteFile(inside, "x");
  char shortVictim[MAX_PATH] = {}, shortInside[MAX_PATH] = {};
  ASSERT_NE(GetShortPathNameA(victim.c_str(), shortVictim, MAX_PATH), 0u);
  ASSERT_NE(GetShortPathNameA(inside.c_str(), shortInside, MAX_PATH), 0u);
  ASSERT_NE(std::string(shortInside), inside);
  // A link in place of the application's subfolder Linked, leading to the victims' folder.
  ASSERT_TRUE(testsupport::MakeUnixLink(app + "\\Linked", victims));
  ASSERT_TRUE(Exists(app + "\\Linked\\victim.txt"));
  const std::string logPath = app + "\\Vantro.log";
  WriteLog(logPath, Head("VantroRemovalSpellings", app),
           {shortInside, std::string(shortVictim), app + "\\Linked\\victim.txt",
            app + "\\..\\Victims\\victim.txt", "\\\\.\\" + victim, "\\\\?\\" + victim, victim + ".",
            victim + " ", victim + "::$DATA"},
           {}, {});

  const TRemovalReport report = RemoveFromLog(logPath);
  EXPECT_FALSE(Exists(inside)) << "a short name inside the folder is the file's other spelling";
  EXPECT_TRUE(Exists(victim));
  EXPECT_EQ(report.Left.size(), 8u) << ::testing::PrintToString(report.Left);
  EXPECT_TRUE(report.LogKept);
  DeleteLogDigest("VantroRemovalSpellings");
  // The link itself, not the target's files.
  RemoveDirectoryA((app + "\\Linked").c_str());
}

}  // namespace
}  // namespace vantro
