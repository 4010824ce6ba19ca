// The two windows as they were designed: each control's place and size in twips (1/1440 inch) in
// its window's client area, its Arial font, its text and its tip. Both frontends lay their windows
// out from these tables, turning twips into pixels for the screen.
#pragma once

#include <array>
#include <span>
#include <string_view>

#include <bolthold/core/Texts.h>

namespace bolthold::core::design {

struct Control
{
    // The control's name in both frontends (the Qt object name; the Win32 id is found by it).
    std::string_view name;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    // Arial in points; 0 for a picture, which has no font.
    double points = 0;
    bool bold = false;
    // The text it shows as designed (a window may change it at load), and its tooltip.
    std::string_view text;
    std::string_view tip;
};

struct Window
{
    std::string_view name;
    // The client area, in twips.
    int width = 0;
    int height = 0;
    // The window's own Arial font, in points.
    double points = 0;
    std::span<const Control> controls;

    // The control of that name; nullptr when the window has none.
    const Control* Find(std::string_view controlName) const;
};

// clang-format off
inline constexpr std::array GateControls{
    Control{"Label1",   840,  120, 3495, 495, 8.25, true,  texts::CreatePrompt,   {}},
    Control{"Text1",    840,  720, 3495, 375, 8.25, false, {},                    {}},
    Control{"Label3",   840, 1200, 3495, 495, 8.25, true,  texts::RepeatPrompt,   {}},
    Control{"Text2",    840, 1680, 3495, 375, 8.25, false, {},                    {}},
    Control{"Label2",   840, 2160, 3495, 615, 8.25, true,  texts::RememberPrompt, {}},
    Control{"Command1", 1680, 3000, 1695, 375, 8.25, false, texts::EnterButton,   {}},
};

inline constexpr std::array MainControls{
    Control{"Drive1",    120,    0, 3015,  360, 8.25, false, {},                       {}},
    Control{"Dir1",      120,  480, 3015, 2970, 8.25, false, {},                       texts::FolderListTip},
    Control{"Label1",    120, 3600, 3015,  255, 8.25, false, texts::ChosenFolderLabel, {}},
    Control{"Text1",     120, 3840, 3015,  405, 8.25, false, {},                       texts::ChosenFolderTip},
    Control{"Protect",  3240,    0, 5175, 2415, 13.5, false, texts::LockButton,        texts::LockTip},
    Control{"Unprotect",3240, 2520, 5175, 1095, 13.5, false, texts::UnlockButton,      texts::UnlockTip},
    Control{"Command5", 3240, 3720, 2655,  495, 8.25, false, texts::ShowButton,        {}},
    Control{"Image2",    120, 4320, 8295,  450, 0,    false, {},                       {}},
};
// clang-format on

// The gate window `password`, in its design state (create mode's texts, all controls listed).
inline constexpr Window Gate{"password", 5100, 3570, 8.25, GateControls};
// The main window `Form1`: its client area below the menu.
inline constexpr Window Main{"Form1", 8460, 4905, 18, MainControls};

// Twips as pixels at dpi dots per inch (15 twips to the pixel at 96), rounded to the nearest pixel,
// halves away from zero.
int TwipsToPixels(int twips, int dpi);

// A font's character height in pixels at dpi, rounded to the nearest.
int FontPixels(double points, int dpi);

} // namespace bolthold::core::design
