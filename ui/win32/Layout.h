// Positions in twips, as the windows were designed, turned into pixels for the window's DPI; and
// the fonts, from point sizes.
#pragma once

#include <bolthold/platform/win32/Windows.h>

#include <initializer_list>
#include <map>
#include <span>
#include <utility>
#include <vector>

namespace bolthold::ui::win32 {

// 15 twips to the pixel at 96 DPI.
int TwipsToPixels(int twips, UINT dpi);

// The font height for CreateFontW: negative, the character height in pixels.
int FontHeight(double points, UINT dpi);

// One control's place in its window's client area, in twips, and its Arial font (none for 0 points).
struct Place
{
    int id;
    int x;
    int y;
    int width;
    int height;
    double points;
    bool bold = false;
};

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

// Puts the labels below every other control: a label of the design overlaps the box under it by a
// pixel, and must not paint over its border.
void LabelsToBack(HWND window, std::initializer_list<int> labels);

// Moves each control of window to its place and gives it its font.
void PlaceControls(HWND window, std::span<const Place> places, Fonts& fonts, UINT dpi);

// The window's size for a client area of these twips, and its position centred on the work area
// of the monitor that holds it.
void SizeAndCentre(HWND window, int clientWidthTwips, int clientHeightTwips, UINT dpi);

} // namespace bolthold::ui::win32
