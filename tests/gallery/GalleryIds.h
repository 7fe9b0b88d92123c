// Control ids of the gallery's forms, for the gallery and its end-to-end tests.
#pragma once

namespace vantro::gallery {

// TFormGallery
inline constexpr int LabelTitle = 101;
inline constexpr int LabelLink = 102;
inline constexpr int ImageIcon = 103;
inline constexpr int LabelCentred = 104;
inline constexpr int LabelName = 105;
inline constexpr int EditName = 106;
inline constexpr int LabelEcho = 107;
inline constexpr int MemoNotes = 108;
inline constexpr int RichText = 109;
inline constexpr int TreeGallery = 110;
inline constexpr int LabelHint = 111;
inline constexpr int CheckDetail = 112;
inline constexpr int CheckDisabled = 113;
inline constexpr int GaugeProgress = 114;
inline constexpr int BtnDialog = 115;
inline constexpr int LabelStatus = 116;
inline constexpr int BtnAsk = 117;
inline constexpr int BtnStep = 118;
inline constexpr int BtnFail = 119;
inline constexpr int BtnQuiet = 120;
inline constexpr int BtnExit = 121;
inline constexpr int LabelShadow = 122;  // made before LabelShadowed, so drawn under it
inline constexpr int LabelShadowed = 123;

// TFormDialog, the modal dialog.
inline constexpr int EditValue = 201;
inline constexpr int BtnOK = 202;
inline constexpr int BtnCancel = 203;

// TFormFolders, the folder tree's gallery (gallery.exe /folders [START]).
inline constexpr int DirTreeFolders = 401;
inline constexpr int LabelReads = 402;
inline constexpr int LabelSelected = 403;
inline constexpr int LabelChosen = 404;
inline constexpr int CheckHidden = 405;
inline constexpr int BtnBrowse = 406;
inline constexpr int BtnRefresh = 407;
inline constexpr int LabelRefresh = 408;

// What the gallery posts to itself to show that a private message arrives.
inline constexpr unsigned MessagePosted = 0x0400 + 1;  // WM_USER + 1

}  // namespace vantro::gallery
