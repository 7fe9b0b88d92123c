// Stored files leaving the package as the installation run streams them: across volumes with a
// missing volume asked for until it is there, and into a file in use, which is replaced when
// the system restarts.
#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "E2E.h"
#include "SetupRun.h"
#include "vantroit/writer/PackageWriter.h"

using namespace vantro::e2e;

namespace {

std::string RandomBytes(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

class StoredFileTest : public testing::Test {
 protected:
  void SetUp() override {
    Folder = PrefixTempFile("stored\\");
    CreateDirectoryA(Folder.c_str(), nullptr);
    for (int i = 0; i < 75; ++i)
      Writer.UITexts += (i == 50 ? std::string("Please insert disk %d.") : "text") + "\r\n";
    Writer.Script.ProductName = "Quill";
    Writer.Script.ReleaseDate = "46376";
  }

  // Runs the host on stored file 0 and gives it; the caller answers any prompt.
  TProcess StartHost(const std::string& target) {
    return TProcess::Start(BuildFile("tests/e2e/extracthost.exe"),
                           {Folder + "SETUP.PKG", std::to_string(Layout.StoredFiles[0].Offset),
                            target, Folder + "report.txt"});
  }

  std::string Folder;
  vantroit::TPackageWriter Writer;
  vantroit::TPackageLayout Layout;
};

TEST_F(StoredFileTest, AMissingVolumeIsAskedForUntilItIsThere) {
  Writer.VolumeSize = 30000;
  const std::string content = RandomBytes(100000, 7);
  Writer.AddStoredFile(content);
  Layout = Writer.Write(Folder + "SETUP.PKG");
  ASSERT_TRUE(FileExists(Folder + "SETUP.004"));
  ASSERT_TRUE(MoveFileA((Folder + "SETUP.003").c_str(), (Folder + "away.003").c_str()));

  TProcess host = StartHost(Folder + "spanned.bin");
  TMessageBox prompt = host.WaitForMessageBox();
  EXPECT_EQ(prompt.Text, "Please insert disk 3.\r\rSETUP.003");
  EXPECT_EQ(prompt.Buttons, (std::vector<int>{IDOK, IDCANCEL}));
  // Still missing: asked again.
  Press(prompt, IDOK);
  ASSERT_TRUE(WaitFor(prompt.Handle, [&] { return !IsWindow(prompt.Handle); }));
  prompt = host.WaitForMessageBox();
  EXPECT_EQ(prompt.Text, "Please insert disk 3.\r\rSETUP.003");
  ASSERT_TRUE(MoveFileA((Folder + "away.003").c_str(), (Folder + "SETUP.003").c_str()));
  Press(prompt, IDOK);
  EXPECT_EQ(host.WaitForExit(), 0u) << ReadWholeFile(Folder + "report.txt");
  EXPECT_EQ(ReadWholeFile(Folder + "report.txt"), Folder + "spanned.bin");
  EXPECT_TRUE(ReadWholeFile(Folder + "spanned.bin") == content);
}

TEST_F(StoredFileTest, ATargetInUseIsReplacedWhenTheSystemRestarts) {
  Writer.AddStoredFile("the new library");
  Layout = Writer.Write(Folder + "SETUP.PKG");
  const std::string target = Folder + "Library.dll";
  WriteAll(target, "the old library");
  HANDLE inUse = CreateFileA(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             0, nullptr);
  ASSERT_NE(inUse, INVALID_HANDLE_VALUE);
  TProcess host = StartHost(target);
  EXPECT_EQ(host.WaitForExit(), 0u);
  CloseHandle(inUse);
  const std::string temporary = ReadWholeFile(Folder + "report.txt");
  ASSERT_EQ(temporary.rfind(Folder + "vtr", 0), 0u) << temporary;
  EXPECT_EQ(ReadWholeFile(temporary), "the new library");
  EXPECT_EQ(ReadWholeFile(target), "the old library");

  RestartSystem();
  EXPECT_EQ(ReadWholeFile(target), "the new library");
  EXPECT_FALSE(FileExists(temporary));
}

}  // namespace
