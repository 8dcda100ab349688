// Resource numbers shared by the system's code and its resource script.
#pragma once

inline constexpr unsigned IDD_ABOUT = 100;
inline constexpr unsigned IDD_MAIN = 102;
inline constexpr unsigned IDR_MAINICON = 128;
inline constexpr unsigned IDS_ABOUT_ITEM = 101;

inline constexpr int IDC_STATIC = -1;
inline constexpr int IDC_SAVE = 1002;
inline constexpr int IDC_START_CHECK = 1003;
inline constexpr int IDC_FILE_LIST = 1004;
inline constexpr int IDC_SUPPORT_LINK = 1005;

inline constexpr unsigned ID_SYS_ABOUT = 0x0010;

// The support address: shown by control 1005 and carried by the link's target.
#define ORVEL_SUPPORT_ADDRESS "podpora@orvel.example"
