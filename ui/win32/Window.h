// A top-level window whose messages go to a C++ object.
#pragma once

#include <bolthold/platform/win32/Windows.h>

#include <string>

namespace bolthold::ui::win32 {

class Window
{
public:
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // The window, or nullptr once it is destroyed.
    HWND Handle() const { return handle_; }
    // Destroys the window now; the object lives on until its owner lets it go. A derived window's
    // destructor calls it, so that its own WM_DESTROY handling still runs.
    void Destroy();

protected:
    Window() = default;
    // Registers the class once per process, with this window's procedure.
    static void Register(const wchar_t* className, HBRUSH background);
    // Creates the window hidden, at the primary monitor's corner so that it takes that monitor's DPI.
    bool Create(const wchar_t* className, const std::wstring& title, DWORD style, DWORD exStyle, HMENU menu);
    UINT Dpi() const;

    virtual LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
    LRESULT Default(UINT message, WPARAM wParam, LPARAM lParam);
    // WM_DPICHANGED: lays the controls out for the new DPI and takes the size Windows suggests.
    void FollowDpiChange(WPARAM wParam, LPARAM lParam);
    // Places and sizes the controls for dpi.
    virtual void Layout(UINT dpi) = 0;

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND handle_ = nullptr;
};

} // namespace bolthold::ui::win32
