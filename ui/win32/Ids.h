// Window classes, control ids and the kind of each control of the two windows, shared with the
// tests that drive them. Where the controls stand, and their texts, is the core's design table.
#pragma once

#include <bolthold/platform/win32/Windows.h>

#include <commctrl.h>

#include <array>
#include <string_view>

namespace bolthold::ui::win32 {

inline constexpr wchar_t GateClass[] = L"Bolthold.password";
inline constexpr wchar_t MainClass[] = L"Bolthold.Form1";

// A control of the design as Win32 makes it: its id, window class and styles (WS_CHILD is added).
struct ControlKind
{
    std::string_view name;
    int id;
    const wchar_t* className;
    DWORD style;
    DWORD exStyle;
};

namespace gate {
inline constexpr int Label1 = 101;
inline constexpr int Text1 = 102;
inline constexpr int Label3 = 103;
inline constexpr int Text2 = 104;
inline constexpr int Label2 = 105;
// IDOK: the id Enter and the dialog manager give the default button.
inline constexpr int Command1 = IDOK;

// In tab order; the design state shows only the first box and the button.
inline constexpr DWORD Prompt = SS_CENTER | SS_NOPREFIX;
inline constexpr DWORD Box = WS_TABSTOP | ES_PASSWORD | ES_AUTOHSCROLL;
inline constexpr std::array<ControlKind, 6> Controls{{
    {"Label1", Label1, L"STATIC", Prompt, 0},
    {"Text1", Text1, L"EDIT", WS_VISIBLE | Box, WS_EX_CLIENTEDGE},
    {"Label3", Label3, L"STATIC", Prompt, 0},
    {"Text2", Text2, L"EDIT", Box, WS_EX_CLIENTEDGE},
    {"Label2", Label2, L"STATIC", Prompt, 0},
    {"Command1", Command1, L"BUTTON", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0},
}};
} // namespace gate

namespace main {
inline constexpr int Drive1 = 201;
inline constexpr int Dir1 = 202;
inline constexpr int Label1 = 203;
inline constexpr int Text1 = 204;
inline constexpr int Protect = 205;
inline constexpr int Unprotect = 206;
inline constexpr int Command5 = 207;
inline constexpr int Image2 = 208;
inline constexpr int CreaSecPass = 301; // File > Change / Create Secure Password

// In tab order.
inline constexpr DWORD Button = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
inline constexpr std::array<ControlKind, 8> Controls{{
    {"Drive1", Drive1, WC_COMBOBOXW, WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0},
    {"Dir1", Dir1, WC_TREEVIEWW,
     WS_VISIBLE | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS |
         TVS_DISABLEDRAGDROP,
     WS_EX_CLIENTEDGE},
    {"Label1", Label1, L"STATIC", WS_VISIBLE | SS_NOPREFIX, 0},
    {"Text1", Text1, L"EDIT", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE},
    {"Protect", Protect, L"BUTTON", Button, 0},
    {"Unprotect", Unprotect, L"BUTTON", Button, 0},
    {"Command5", Command5, L"BUTTON", Button, 0},
    {"Image2", Image2, L"STATIC", WS_VISIBLE | SS_BITMAP | SS_NOTIFY | SS_REALSIZECONTROL, 0},
}};
} // namespace main

} // namespace bolthold::ui::win32
