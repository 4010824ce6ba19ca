// The core's design table on Win32: controls made from it, placed in pixels for the window's DPI,
// with Arial fonts of its point sizes.
#pragma once

#include <bolthold/platform/win32/Windows.h>

#include <bolthold/core/Design.h>

#include "Ids.h"

#include <initializer_list>
#include <map>
#include <span>
#include <utility>
#include <vector>

namespace bolthold::ui::win32 {

// Twips of the design as pixels at dpi.
int Pixels(int twips, UINT dpi);

// Arial fonts of one window, made once per size for the window's DPI.
class Fonts
{
public:
    Fonts() = default;
    ~Fonts();
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;

    HFONT Get(double points, bool bold, UINT dpi);
    // Deletes the fonts of an earlier DPI: call it once no control uses them any more.
    void DropOld();

private:
    std::map<std::pair<int, bool>, HFONT> made_;
    std::vector<HFONT> old_;
    UINT dpi_ = 0;
};

// Makes the controls of window, in the order given (the tab order), each with its design text.
void AddControls(HWND window, const core::design::Window& design, std::span<const ControlKind> kinds);

// Puts the labels below every other control: a label of the design overlaps the box under it by a
// pixel, and must not paint over its border.
void LabelsToBack(HWND window, std::initializer_list<int> labels);

// Moves each control of window to its place of the design and gives it its font.
void PlaceControls(HWND window, const core::design::Window& design, std::span<const ControlKind> kinds,
                   Fonts& fonts, UINT dpi);

// The window's size for the design's client area, and its position centred on the work area of the
// monitor that holds it.
void SizeAndCentre(HWND window, const core::design::Window& design, UINT dpi);

} // namespace bolthold::ui::win32
