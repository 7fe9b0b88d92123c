// Control ids of the named controls of every form of the setup, one include for the forms and
// for the end-to-end driver that finds the controls by id. Controls built at run time take ids
// from the reserved range of ui/IdRange.h (vantro::ui::kFirstRunTimeId and up). Also the page
// the setup window shows, which the driver reads from the window. It lies with the pages, which
// the setup window's controls belong to; the folder dialog's ids lie lower, with the dialog.
#pragma once

#include <cstdint>

#include "controls/DirSelIds.h"
#include "ui/IdRange.h"

namespace vantro {

// The pages of the setup window, and the installation run, which shows none of them.
enum class TSetupPage : uint8_t {
  Main,
  Readme,
  License,
  Identity,
  Components,
  Advanced,
  Installation,
};

}  // namespace vantro

namespace vantro::ids {

// The setup window's property (GetProp) that holds the current TSetupPage plus one, so that a
// window without it reads 0.
inline constexpr char PageProperty[] = "VantroSetupPage";

// TFormSetup, the setup window.
inline constexpr int ImageIconTop = 101;
inline constexpr int ImageIconBottom = 102;
inline constexpr int LabelLicense = 103;
inline constexpr int LabelIdentity = 104;
inline constexpr int LabelHint = 105;
inline constexpr int LabelDone = 106;
inline constexpr int LabelReboot = 107;
inline constexpr int MemoLicense = 108;
inline constexpr int TreeComponents = 109;
inline constexpr int MemoComponent = 110;
inline constexpr int BtnInstall = 111;
inline constexpr int BtnReadme = 112;
inline constexpr int BtnComponents = 113;
inline constexpr int BtnAdvanced = 114;
inline constexpr int BtnExit = 115;
inline constexpr int BtnBack = 116;
inline constexpr int BtnPrint = 117;
inline constexpr int CheckComponentsDetail = 118;
inline constexpr int BtnLicenseYes = 119;
inline constexpr int BtnProceed = 120;
inline constexpr int BtnLicenseNo = 121;
inline constexpr int BtnAbort = 122;
inline constexpr int BtnDone = 123;
inline constexpr int BtnRebootNow = 124;
inline constexpr int BtnRebootLater = 125;

// TFormBackground, the full-screen background window.
namespace background {
inline constexpr int LabelBottomShadow = 201;
inline constexpr int LabelTopShadow = 202;
inline constexpr int Image = 203;
inline constexpr int LabelTop = 204;
inline constexpr int LabelBottom = 205;
}  // namespace background

// TFormDirSel, the folder selection dialog: controls/DirSelIds.h, below the pages that open it.

inline constexpr int FirstRunTimeId = ui::kFirstRunTimeId;
inline constexpr int LastRunTimeId = ui::kLastRunTimeId;

}  // namespace vantro::ids
