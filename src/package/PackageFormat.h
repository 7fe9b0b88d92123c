// The package format's constants, in one place for the engine, vantroit and the tests: the kind
// bytes, flag bits and end marks that records use, the limits a package must keep, the settings
// script's fields and the support files in their order, the ceilings on how far a compressed
// block may inflate, and the UI text table's lines, each with the placeholders the engine passes
// when it formats it. The byte layouts themselves are pictured at the top of each section's
// codec, which reads and writes it with these constants (PackageFile.h, HeaderBlocks.h, the
// catalog's Catalog*.h and RegistryData.h, listed in model/Catalog.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

namespace vantro {

// --- Files -----------------------------------------------------------------------------------

// File numbers are 16 bits; FFFF stands for "no file", so a package holds at most 65535 files,
// numbered 0 to 65534.
inline constexpr uint16_t kNoFile = 0xFFFF;
inline constexpr size_t kMaxFiles = 65535;
// The file table's FileOffsets entry of a file that is not stored: a support file, already in the
// temporary folder.
inline constexpr int32_t kFileInTempFolder = -1;
// The low word of a FileVersions entry when the file has no version information.
inline constexpr uint32_t kNoFileVersion = 0xB669FD2E;
// The file table's five tables hold this many bytes per file: offset, date, version (two
// words), size, CRC.
inline constexpr size_t kFileTableBytesPerFile = 24;

// --- Catalog ---------------------------------------------------------------------------------

// The component count is one byte.
inline constexpr size_t kMaxComponents = 255;
// The flag byte that opens a component's record; other bits are ignored.
inline constexpr uint8_t kComponentSelected = 0x01;
inline constexpr uint8_t kComponentOptional = 0x02;
// A text stored behind one length byte (component names, shortcut texts).
inline constexpr size_t kMaxShortText = 255;

// A component folder's content: subfolders, each a length byte below kFolderEntriesMark and its
// name, then one of the two marks.
inline constexpr uint8_t kFolderEntriesMark = 0xFE;  // then a compressed string of entries
inline constexpr uint8_t kFolderEndMark = 0xFF;      // no entries
inline constexpr size_t kMaxFolderName = 253;
// Deeper trees cannot name a folder the system accepts (each level adds at least a backslash to
// a path of at most 260 characters); the limit keeps the reader's recursion bounded.
inline constexpr int kMaxFolderDepth = 260;

// The kind of a folder entry: the high four bits of its first byte.
enum class TEntryKind : uint8_t { File = 8, Shortcut = 4, Url = 2 };
inline constexpr int kEntryKindShift = 4;
// The first byte of an entry of this kind, its low bits clear.
constexpr uint8_t EntryKindByte(TEntryKind kind) {
  return static_cast<uint8_t>(static_cast<uint8_t>(kind) << kEntryKindShift);
}
// The low bits of a file entry's first byte (bit 3 is ignored).
inline constexpr uint8_t kFileEntryOverwrite = 0x03;  // Overwrite: 0 replace, 1 replace an older
                                                      // file, 2 or 3 keep an existing file
inline constexpr uint8_t kFileEntrySelfRegister = 0x04;
// The icon byte of both kinds of shortcut: IconIndex in the low four bits, the rest ignored.
inline constexpr uint8_t kIconIndexMask = 0x0F;

// The finish options' CompletionFlags; other bits are ignored.
enum TCompletionFlag : uint8_t {
  cfRestart = 0x01,         // a restart is needed
  cfOpenMenuFolder = 0x02,  // open the folder of "%APPMENU%" on Done
  cfRunFile = 0x04,         // start RunFile on Done; RunFile and RunParams follow the flags
  cfKeepPage = 0x80,        // keep the completion page until Done
};

// The log options' LogCommandFile when the log names no command (no LogCommandParams follow).
inline constexpr uint16_t kNoLogCommand = 0;

// --- The settings script ---------------------------------------------------------------------

// Ends each settings script field and each text field of a file type record.
inline constexpr char kFieldEndMark = '\x0C';

// Every field of a script in one record.
struct TScriptFields {
  std::string PublisherName, PublisherURL, ProductName, ProductURL, ProductVersion, ReleaseDate,
      InfoLine, IconFile, ReadmeFile, LicenseFile, SupportDllFile, AppFolder, AppCommonFolder,
      AppMenuFolder, BackImageFile, TopCaption, BottomCaption;
  uint8_t IdentityFlags = 0;

  bool operator==(const TScriptFields&) const = default;
};

// The text fields in the order the script holds them, each ended by kFieldEndMark; the
// character IdentityFlags follows the last one present, with no end mark.
struct TScriptField {
  std::string_view Name;
  std::string TScriptFields::*Field;
  bool BackgroundOnly;  // present only when the package uses the background
};
inline constexpr TScriptField kScriptFields[] = {
    {"PublisherName", &TScriptFields::PublisherName, false},
    {"PublisherURL", &TScriptFields::PublisherURL, false},
    {"ProductName", &TScriptFields::ProductName, false},
    {"ProductURL", &TScriptFields::ProductURL, false},
    {"ProductVersion", &TScriptFields::ProductVersion, false},
    {"ReleaseDate", &TScriptFields::ReleaseDate, false},  // days since 30 December 1899
    {"InfoLine", &TScriptFields::InfoLine, false},
    {"IconFile", &TScriptFields::IconFile, false},
    {"ReadmeFile", &TScriptFields::ReadmeFile, false},
    {"LicenseFile", &TScriptFields::LicenseFile, false},
    {"SupportDllFile", &TScriptFields::SupportDllFile, false},
    {"AppFolder", &TScriptFields::AppFolder, false},
    {"AppCommonFolder", &TScriptFields::AppCommonFolder, false},
    {"AppMenuFolder", &TScriptFields::AppMenuFolder, false},
    {"BackImageFile", &TScriptFields::BackImageFile, true},
    {"TopCaption", &TScriptFields::TopCaption, true},
    {"BottomCaption", &TScriptFields::BottomCaption, true},
};

// --- Support files ---------------------------------------------------------------------------

// The support files a package may carry, in the order they lie in it, each one compressed block
// after the header blocks and only when its field of the settings script names it (the
// background image only with the background). They take the first file numbers, in the order
// they are extracted.
enum class TSupportFile : uint8_t { Icon, Readme, License, SupportDll, BackImage };

// What each of them is, in that order.
struct TSupportFileInfo {
  TSupportFile Kind;
  std::string TScriptFields::*ScriptField;  // its package name; empty = none
  bool BackgroundOnly;                      // named only when the package uses the background
  std::string_view ProjectTable;            // where a project file names it
  std::string_view ProjectKey;
  std::string_view Wording;  // what messages call it
};
inline constexpr TSupportFileInfo kSupportFiles[] = {
    {TSupportFile::Icon, &TScriptFields::IconFile, false, "support_files", "icon", "icon"},
    {TSupportFile::Readme, &TScriptFields::ReadmeFile, false, "support_files", "readme", "readme"},
    {TSupportFile::License, &TScriptFields::LicenseFile, false, "support_files", "license",
     "licence"},
    {TSupportFile::SupportDll, &TScriptFields::SupportDllFile, false, "support_files",
     "support_dll", "support DLL"},
    {TSupportFile::BackImage, &TScriptFields::BackImageFile, true, "background", "image",
     "background image"},
};
inline constexpr size_t kSupportFileKinds = std::size(kSupportFiles);
static_assert([] {
  for (size_t i = 0; i < kSupportFileKinds; ++i)
    if (static_cast<size_t>(kSupportFiles[i].Kind) != i) return false;
  return true;
}());

constexpr const TSupportFileInfo& SupportFileInfo(TSupportFile kind) {
  return kSupportFiles[static_cast<size_t>(kind)];
}

// Whether the package holds this support file: the script names it, and for the background
// image the package uses the background.
inline bool HoldsSupportFile(const TScriptFields& fields, const TSupportFileInfo& file,
                             bool useBackground) {
  return (useBackground || !file.BackgroundOnly) && !(fields.*file.ScriptField).empty();
}

// --- Registry data ---------------------------------------------------------------------------

// The code bytes of a key's content; other codes are skipped.
enum class TRegistryCode : uint8_t {
  Subkey = 1,       // text run: a subkey name, then its content
  ValueName = 2,    // text run: the current value name
  RecordValue = 3,  // record the current value name without writing
  StringValue = 4,  // text run: REG_SZ data
  DwordValue = 5,   // 4 bytes: REG_DWORD data
  RecordKey = 31,   // record the whole key
  EndKey = 255,     // end of the current key
};
// A text run holds the bytes 32 to 254; anything else ends it.
inline constexpr uint8_t kTextRunFirst = 32;
// Keys nest at most this deep: the reader's levels stay bounded.
inline constexpr size_t kMaxRegistryDepth = 512;
// The registry's own limit for a key name. The engine reads a longer name (its key then fails to
// open when written, as the system refuses it); vantroit refuses to write one.
inline constexpr size_t kMaxRegistryKeyName = 255;

// --- Compressed blocks -----------------------------------------------------------------------

// How far a compressed block of each kind may inflate: well above any real package, so that a
// few damaged bytes cannot ask for gigabytes.
struct TBlockCeiling {
  std::string_view Name;  // "the UI text table", for the error
  size_t Bytes;
};
inline constexpr TBlockCeiling kUITextsBlock{"the UI text table", size_t(16) << 20};
inline constexpr TBlockCeiling kScriptBlock{"the settings script", size_t(16) << 20};
inline constexpr TBlockCeiling kBackgroundBlock{"the background record", size_t(1) << 20};
// Readme, licence, icon, support DLL and background image.
inline constexpr TBlockCeiling kSupportFileBlock{"a support file", size_t(256) << 20};
inline constexpr TBlockCeiling kCatalogBlock{"a catalog section", size_t(64) << 20};

// --- The UI text table -----------------------------------------------------------------------

// The values a UI text's placeholders take: "%s" a text, "%d" a number.
struct TText {
  using Arg = std::string_view;
  static constexpr char Kind = 's';
};
struct TNumber {
  using Arg = int64_t;
  static constexpr char Kind = 'd';
};

// One line of the table, typed by the values the engine formats it with (none: the text is
// used as it is). TUITexts::Format takes exactly these values, so a call site that passes
// others does not compile.
template <typename... Places>
struct TUITextLine {
  int Index;
  static constexpr char Kinds[] = {Places::Kind..., '\0'};
};

// Every line the engine knows: name, number, then the placeholders it fills, in order.
#define VANTRO_UI_TEXT_LINES(X)                                                      \
  X(Caption, 0, TText) /* the window caption and application title: product title */ \
  X(HeaderBeforePublisher, 1)                                                        \
  X(HeaderAfterProduct, 2)                                                           \
  X(DateLine, 3, TText) /* the release date */                                       \
  X(InstallCaption, 4)                                                               \
  X(InstallHint, 5, TText) /* product title */                                       \
  X(ReadmeCaption, 6)                                                                \
  X(ReadmeHint, 7)                                                                   \
  X(ComponentsCaption, 8)                                                            \
  X(ComponentsHint, 9)                                                               \
  X(AdvancedCaption, 10)                                                             \
  X(AdvancedHint, 11)                                                                \
  X(ExitCaption, 12)                                                                 \
  X(ExitHint, 13) /* also the hint of BtnAbort */                                    \
  X(NotAllowedFirst, 14)                                                             \
  X(NotAllowedSecond, 15)                                                            \
  X(LicenseLabel, 16)                                                                \
  X(LicenseYes, 17)                                                                  \
  X(LicenseNo, 18)                                                                   \
  X(IdentityHeading, 19)                                                             \
  X(IdentityField1Caption, 20)                                                       \
  X(IdentityField1Hint, 21)                                                          \
  X(IdentityField2Caption, 22)                                                       \
  X(IdentityField2Hint, 23)                                                          \
  X(IdentityField3Caption, 24)                                                       \
  X(IdentityField3Hint, 25)                                                          \
  X(IdentityField4Caption, 26)                                                       \
  X(IdentityField4Hint, 27)                                                          \
  X(BackCaption, 28)                                                                 \
  X(ProceedCaption, 29)                                                              \
  X(AbortCaption, 30)                                                                \
  X(AppFolderName, 31)                                                               \
  X(AppCommonFolderName, 32)                                                         \
  X(AppMenuName, 33)                                                                 \
  X(FileTypesHeading, 34)                                                            \
  X(FolderDialogOk, 35) /* also BtnDone after an aborted installation */             \
  X(FolderDialogCancel, 36)                                                          \
  X(SpaceLine, 37, TText, TNumber) /* total size, percentage of the free space */    \
  X(ComponentsDetail, 38)                                                            \
  X(ComponentPhase, 39)                                                              \
  X(InstallingFile, 40, TText)   /* the target path */                               \
  X(CreatingShortcut, 41, TText) /* the path it points to */                         \
  X(RegistryPhase, 42)                                                               \
  X(FileTypePhase, 43)                                                               \
  X(ObsoleteFilesPhase, 44)                                                          \
  X(Completion, 45, TText) /* product name and version */                            \
  X(DoneCaption, 46)                                                                 \
  X(RebootLabel, 47)                                                                 \
  X(RebootNow, 48)                                                                   \
  X(RebootLater, 49)                                                                 \
  X(MissingVolume, 50, TNumber) /* the volume number */                              \
  X(EarlierFound, 51, TText)    /* the installed release's version */                \
  X(OlderFirst, 52)                                                                  \
  X(OlderSecond, 53)                                                                 \
  X(SameFirst, 54)                                                                   \
  X(SameSecond, 55)                                                                  \
  X(SameThird, 56)                                                                   \
  X(NewerFirst, 57)                                                                  \
  X(NewerSecond, 58)                                                                 \
  X(Uninstaller1, 59, TText) /* to the log as it is; formatted: product title */     \
  X(Uninstaller2, 60)                                                                \
  X(Uninstaller3, 61)                                                                \
  X(Uninstaller4, 62)                                                                \
  X(Uninstaller5, 63)                                                                \
  X(Uninstaller6, 64)                                                                \
  X(UninstallShortcutName, 65, TText) /* product title */                            \
  X(InstallErrorFirst, 66, TText)     /* product title */                            \
  X(FailedFileQuestion, 67, TText)    /* product title, formatted like line 66 */    \
  X(AbortedLabel, 68)                                                                \
  X(CompletionWithErrors, 69, TText) /* product name and version */                  \
  X(ErrorClosingLine, 70)                                                            \
  X(Unused71, 71)                                                                    \
  X(ReadFailed, 72, TText, TText) /* the file name, the publisher line */            \
  X(WriteFailed, 73, TText)       /* the target path */                              \
  X(FolderFailed, 74, TText)      /* the folder path */

#define VANTRO_UI_TEXT_LINE(name, index, ...) \
  inline constexpr TUITextLine<__VA_ARGS__> UIText##name{index};
VANTRO_UI_TEXT_LINES(VANTRO_UI_TEXT_LINE)
#undef VANTRO_UI_TEXT_LINE

// The lines as data, in order, for the table's check.
struct TUITextSignature {
  int Index;
  std::string_view Name;
  std::string_view Kinds;  // "s", "sd", ...; empty: the text is used as it is
};
#define VANTRO_UI_TEXT_SIGNATURE(name, index, ...) \
  TUITextSignature{index, #name, TUITextLine<__VA_ARGS__>::Kinds},
inline constexpr TUITextSignature UITextSignatures[] = {
    VANTRO_UI_TEXT_LINES(VANTRO_UI_TEXT_SIGNATURE)};
#undef VANTRO_UI_TEXT_SIGNATURE

// The lines the engine uses: a table must hold at least this many.
inline constexpr int UITextCount = 75;

static_assert(std::size(UITextSignatures) == UITextCount);
static_assert([] {
  for (int i = 0; i < UITextCount; ++i)
    if (UITextSignatures[i].Index != i) return false;
  return true;
}());

}  // namespace vantro
