// The resource script: dialog templates, string table and icon of the
// executable. Texts are UTF-8 here; the layer hands them on as code page 1250.
#include "platform/win/resource.h"
#include "platform/win/styles.h"
#include "res/resource.h"

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// IDD_MAIN: the main dialog.
constexpr DialogItemResource kMainItems[] = {
    {2, "button", "Zavřít", kChild | WS_TABSTOP | BS_PUSHBUTTON, 0, 283, 194, 50, 14},
    {IDC_SAVE, "button", "Uložit", kChild | WS_TABSTOP | BS_PUSHBUTTON, 0, 229, 194, 50, 14},
    {IDC_START_CHECK, "button", "Zahájit kontrolu", kChild | WS_TABSTOP | BS_PUSHBUTTON, 0, 253, 7, 80, 14},
    {IDC_STATIC, "static",
     "Tento program zjistí informace o verzích nainstalovaných souborů ve složce pro sdlené "
     "soubory. Tyto informace představují důležitý zdroj informací při řešení vašeho problému. "
     "Po provedení kontroly uložte informace tlačítkem Uložit  a odešlete je na adresu:",
     kChild | WS_GROUP | SS_LEFT, 0, 7, 7, 241, 39},
    {IDC_FILE_LIST, "SysListView32", "List1", kChild | WS_BORDER | WS_TABSTOP | LVS_REPORT, 0, 7, 49, 326, 137},
    {IDC_SUPPORT_LINK, "static", ORVEL_SUPPORT_ADDRESS, kChild | WS_GROUP | SS_LEFT, 0, 109, 31, 105, 8},
};

// IDD_ABOUT: the About box.
constexpr DialogItemResource kAboutItems[] = {
    {IDC_STATIC, "static", "#128", kChild | SS_ICON, 0, 7, 7, 21, 20},
    {IDC_STATIC, "static", "ORVEL Diagnostika\nPomůcka pro diagnostiku instalovaných souborů",
     kChild | WS_GROUP | SS_NOPREFIX | SS_LEFT, 0, 40, 10, 133, 27},
    {IDC_STATIC, "static", "Copyright © 2026 ORVEL s.r.o.", kChild | WS_GROUP | SS_LEFT, 0, 39, 40, 119, 8},
    {1, "button", "OK", kChild | WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 178, 7, 50, 14},
};

constexpr DialogResource kDialogs[] = {
    {IDD_ABOUT, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 0, 0, 0, 235, 55,
     "O aplikaci ORVEL Diagnostika", 8, "MS Sans Serif", kAboutItems},
    {IDD_MAIN, WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, WS_EX_APPWINDOW,
     0, 0, 340, 215, "ORVEL Diagnostika", 8, "MS Sans Serif", kMainItems},
};

constexpr StringResource kStrings[] = {
    {IDS_ABOUT_ITEM, "&O aplikaci..."},
};

// IDR_MAINICON: a placeholder picture of a desktop computer under a
// magnifying glass, 32 x 32 and 16 x 16 in the 16-colour palette.
constexpr LPCSTR kIcon32[] = {
    "................................",
    "................................",
    ".00000000000000000000000........",
    ".07777777777777777777770........",
    ".07444444444444444000070........",
    ".07444444444444400000000........",
    ".0744444444444400EEEEEE00.......",
    ".074444444444400EEEEEEEE00......",
    ".07444444444440EEEEEEEEEE0......",
    ".07444444444400EEEEEEEEEE00.....",
    ".07444444444400EEEEEEEEEE00.....",
    ".07444444444400EEEEEEEEEE00.....",
    ".07444444444400EEEEEEEEEE00.....",
    ".07444444444440EEEEEEEEEE0......",
    ".074444444444400EEEEEEEE00......",
    ".0744444444444400EEEEEE066......",
    ".07444444444444400000000.66.....",
    ".07777777777777777000070..66....",
    ".00000000000000000000000...66...",
    "..........88888.............66..",
    "..........88888..............66.",
    ".......00000000000..............",
    "................................",
    ".00000000000000000000000000000..",
    ".07AAA777777777777777777777770..",
    ".07777777777777777777777777770..",
    ".00000000000000000000000000000..",
    "................................",
    "...0000000000000000000000000....",
    "...0888888888888888888888880....",
    "...0000000000000000000000000....",
    "................................",
};
constexpr LPCSTR kIcon16[] = {
    "................",
    "000000000000....",
    "044444440000....",
    "04444440EEEE0...",
    "04444440EEEE0...",
    "0444444EEEEEE...",
    "04444440EEEE0...",
    "04444440EEEE66..",
    "000000000000.66.",
    ".....88.......66",
    "...000000.......",
    "000000000000000.",
    "000000000000000.",
    "................",
    ".0000000000000..",
    "................",
};
constexpr IconImageResource kMainIconImages[] = {{32, 32, kIcon32}, {16, 16, kIcon16}};
constexpr IconResource kIcons[] = {{IDR_MAINICON, kMainIconImages}};

const ResourceModule kModule = {kDialogs, kStrings, kIcons};

static_assert(WS_POPUP + WS_VISIBLE + WS_CAPTION + WS_SYSMENU + DS_MODALFRAME + DS_SETFONT == 0x90C800C0);
static_assert(WS_POPUP + WS_CAPTION + WS_SYSMENU + DS_MODALFRAME + DS_SETFONT == 0x80C800C0);

}  // namespace

const ResourceModule& GetModuleResources() { return kModule; }
