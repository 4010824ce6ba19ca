// A world for the window tests: folders of the test's own standing for drives, the working
// directory inside them, scripted services, and the user's keys and clicks.
#pragma once

#include <bolthold/platform/win32/Windows.h>

#include <commctrl.h>

#include <Fakes.h>
#include <bolthold/core/Services.h>
#include <bolthold/platform/os/Environment.h>
#include <bolthold/platform/os/FileSystem.h>
#include <bolthold/platform/win32/MessagePump.h>

#include <bolthold/core/Design.h>

#include "App.h"
#include "Ids.h"
#include "TempDir.h"

#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace bolthold::ui::win32::testing {

namespace fs = std::filesystem;

// The process's working directory, put back when this goes.
class WorkingDirectory
{
public:
    explicit WorkingDirectory(const fs::path& path) : previous_(fs::current_path())
    {
        fs::current_path(path);
    }
    ~WorkingDirectory()
    {
        std::error_code ignored;
        fs::current_path(previous_, ignored);
    }
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

private:
    fs::path previous_;
};

struct World
{
    World();

    // A folder below the test's own, created.
    fs::path Folder(const fs::path& relative) const;

    platform::testing::TempDir dir;
    fs::path drive; // the system drive: dir/C
    fs::path work;  // the working directory: dir/C/work
    core::testing::ScriptedStore store;
    core::testing::RecordingMessages messages;
    core::testing::RecordingBrowser browser;
    core::testing::CountingBusy busy;
    platform::win32::MessagePump pump;
    platform::OsFileSystem os;
    core::testing::FlakyFileSystem files{os};
    core::testing::FakeDrives drives;
    // The process's own: cwd below makes the working directory the test's.
    platform::OsEnvironment environment;
    core::Services services;
    WorkingDirectory cwd;
};

// Runs the thread's waiting messages as the program's loop would (through app when given, else
// through the dialog manager of the given windows); frees retired windows.
void Pump(App* app = nullptr, const std::vector<HWND>& dialogs = {});

// The user presses a key while target has the keyboard.
void PressKey(HWND target, UINT key, App* app = nullptr, const std::vector<HWND>& dialogs = {});

// The user clicks at a point of window's client area, the mouse pointer there.
void Click(HWND window, POINT point, App* app = nullptr);

std::wstring TextOf(HWND window);
// Whether control a lies above control b (paints over it where they overlap).
bool Above(HWND a, HWND b);
// A control's rectangle in its parent's client area.
RECT PlaceOf(HWND control);
LOGFONTW FontOf(HWND control);

// Every control of window where the design puts it at dpi, in its Arial of the design's size and
// weight (a picture has no font).
void ExpectDesign(HWND window, const core::design::Window& design, std::span<const ControlKind> kinds,
                  UINT dpi);

// The tree view's items below parent (TVI_ROOT for the top), by text.
std::vector<std::wstring> ItemTexts(HWND tree, HTREEITEM parent);
HTREEITEM ItemNamed(HWND tree, HTREEITEM parent, const std::wstring& name);
std::wstring ItemText(HWND tree, HTREEITEM item);

// The tooltip text a window's tool shows for control.
std::wstring TipOf(HWND owner, HWND control);

} // namespace bolthold::ui::win32::testing
