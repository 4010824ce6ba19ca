// Window classes and control ids of the two windows, shared with the tests that drive them.
#pragma once

#include <bolthold/platform/win32/Windows.h>

namespace bolthold::ui::win32 {

inline constexpr wchar_t GateClass[] = L"Bolthold.password";
inline constexpr wchar_t MainClass[] = L"Bolthold.Form1";

namespace gate {
inline constexpr int Label1 = 101;
inline constexpr int Text1 = 102;
inline constexpr int Label3 = 103;
inline constexpr int Text2 = 104;
inline constexpr int Label2 = 105;
// IDOK: the id Enter and the dialog manager give the default button.
inline constexpr int Command1 = IDOK;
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
} // namespace main

} // namespace bolthold::ui::win32
