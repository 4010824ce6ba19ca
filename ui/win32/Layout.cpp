/*
 * Turns the core's design table, measured in twips and points, into Win32 controls. It creates
 * each ControlKind's child window with its design text, then places it in pixels for a DPI and
 * gives it a cached font. Fonts keeps one font per point size and weight at the current DPI. On a
 * DPI change the cached fonts move to a list that is kept until PlaceControls has handed out the
 * new ones. SizeAndCentre sizes a window so its client area matches the design, then centres it on
 * its monitor's work area.
 */
#include "Layout.h"

#include <bolthold/platform/win32/Text.h>

#include <cmath>

namespace bolthold::ui::win32 {

int Pixels(int twips, UINT dpi)
{
    return core::design::TwipsToPixels(twips, static_cast<int>(dpi));
}

Fonts::~Fonts()
{
    // Both the retired fonts and the current ones are deleted.
    DropOld();
    for (const auto& [key, font] : made_)
        ::DeleteObject(font);
}

HFONT Fonts::Get(double points, bool bold, UINT dpi)
{
    // On a new DPI every cached font is retired rather than deleted, since controls may still draw
    // with it until they get the new one.
    if (dpi != dpi_) {
        for (const auto& [key, font] : made_)
            old_.push_back(font);
        made_.clear();
        dpi_ = dpi;
    }
    // Points are rounded to hundredths for the key: 8.25 gives 825, so nearly equal sizes share
    // one font.
    const std::pair<int, bool> key{static_cast<int>(std::lround(points * 100.0)), bold};
    if (const auto found = made_.find(key); found != made_.end())
        return found->second;
    // A negative height asks for the character height, as a point size means.
    const HFONT font =
        ::CreateFontW(-core::design::FontPixels(points, static_cast<int>(dpi)), 0, 0, 0,
                      bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                      CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Arial");
    made_.emplace(key, font);
    return font;
}

void Fonts::DropOld()
{
    for (const HFONT font : old_)
        ::DeleteObject(font);
    old_.clear();
}

void AddControls(HWND window, const core::design::Window& design, std::span<const ControlKind> kinds)
{
    for (const ControlKind& kind : kinds) {
        const core::design::Control* control = design.Find(kind.name);
        // A kind with no design entry gets an empty text; every control starts at 10 by 10 at the
        // origin until PlaceControls moves it, and its id goes in the HMENU slot as child windows
        // take it.
        const std::wstring text = control != nullptr ? platform::win32::Wide(control->text) : std::wstring();
        ::CreateWindowExW(kind.exStyle, kind.className, text.c_str(), WS_CHILD | kind.style, 0, 0, 10, 10,
                          window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kind.id)),
                          ::GetModuleHandleW(nullptr), nullptr);
    }
}

void LabelsToBack(HWND window, std::initializer_list<int> labels)
{
    for (const int id : labels) {
        const HWND label = ::GetDlgItem(window, id);
        ::SetWindowLongPtrW(label, GWL_STYLE, ::GetWindowLongPtrW(label, GWL_STYLE) | WS_CLIPSIBLINGS);
        ::SetWindowPos(label, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
}

void PlaceControls(HWND window, const core::design::Window& design, std::span<const ControlKind> kinds,
                   Fonts& fonts, UINT dpi)
{
    for (const ControlKind& kind : kinds) {
        const HWND control = ::GetDlgItem(window, kind.id);
        const core::design::Control* place = design.Find(kind.name);
        if (control == nullptr || place == nullptr)
            continue;
        // A control with no point size keeps the font it has.
        if (place->points > 0)
            ::SendMessageW(control, WM_SETFONT,
                           reinterpret_cast<WPARAM>(fonts.Get(place->points, place->bold, dpi)), FALSE);
        ::SetWindowPos(control, nullptr, Pixels(place->x, dpi), Pixels(place->y, dpi),
                       Pixels(place->width, dpi), Pixels(place->height, dpi), SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Every control now has a font for dpi, so fonts retired by a DPI change can be deleted.
    fonts.DropOld();
}

void SizeAndCentre(HWND window, const core::design::Window& design, UINT dpi)
{
    const int clientHeight = Pixels(design.height, dpi);
    RECT frame{0, 0, Pixels(design.width, dpi), clientHeight};
    const auto style = static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_EXSTYLE));
    ::AdjustWindowRectExForDpi(&frame, style, ::GetMenu(window) != nullptr, exStyle, dpi);
    const int width = frame.right - frame.left;
    int height = frame.bottom - frame.top;
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ::GetMonitorInfoW(::MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT& area = monitor.rcWork;
    ::SetWindowPos(window, nullptr, area.left + (area.right - area.left - width) / 2,
                   area.top + (area.bottom - area.top - height) / 2, width, height,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    // A menu bar that wraps onto a second line takes client height: the client area must be whole.
    RECT client{};
    ::GetClientRect(window, &client);
    const int missing = clientHeight - (client.bottom - client.top);
    // For example, design 400 pixels and a client of 380 after a menu wraps: the window grows by
    // 20.
    if (missing > 0) {
        height += missing;
        ::SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    }
}

} // namespace bolthold::ui::win32
