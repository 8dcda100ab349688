// The resource script: dialog templates, string table and icon of the
// executable. Texts are UTF-8 here; the layer hands them on as code page 1250.
#include "platform/win/resource.h"
#include "platform/win/styles.h"
#include "res/main_icon.h"
#include "res/resource.h"
#include "res/version_info.h"

namespace {

// Both templates build each control on these two bits; a control without WS_VISIBLE would be
// created hidden.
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
    {IDC_STATIC, "static", kLegalCopyright, kChild | WS_GROUP | SS_LEFT, 0, 39, 40, 119, 8},
    {1, "button", "OK", kChild | WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 178, 7, 50, 14},
};

// Positions and sizes are in dialog units, which scale with the font named in the template;
// DS_SETFONT is what makes the size and face count. Only the main dialog has WS_EX_APPWINDOW,
// which gives it a taskbar button.
constexpr DialogResource kDialogs[] = {
    {IDD_ABOUT, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 0, 0, 0, 235, 55,
     "O aplikaci ORVEL Diagnostika", 8, "MS Sans Serif", kAboutItems},
    {IDD_MAIN, WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, WS_EX_APPWINDOW,
     0, 0, 340, 215, "ORVEL Diagnostika", 8, "MS Sans Serif", kMainItems},
};

// The ampersand underlines the letter after it as the menu item's access key, here O.
constexpr StringResource kStrings[] = {
    {IDS_ABOUT_ITEM, "&O aplikaci..."},
};

// The icon is passed as a pointer and a count of 1; a second icon would need an array.
const ResourceModule kModule = {kDialogs, kStrings, {&kMainIcon, 1}};

// Adding equals OR-ing only while no bit repeats: 0x80000000 + 0x10000000 + 0xC00000 + 0x80000 +
// 0x80 + 0x40. WS_CAPTION already contains WS_BORDER.
static_assert(WS_POPUP + WS_VISIBLE + WS_CAPTION + WS_SYSMENU + DS_MODALFRAME + DS_SETFONT == 0x90C800C0);
// The same sum without WS_VISIBLE, so 0x10000000 less.
static_assert(WS_POPUP + WS_CAPTION + WS_SYSMENU + DS_MODALFRAME + DS_SETFONT == 0x80C800C0);

}  // namespace

// The tables have internal linkage, so other code reaches them through this reference, valid for
// the whole run.
const ResourceModule& GetModuleResources() { return kModule; }
