// bolthold.exe: one copy per session, the gate, then the main window.
#include <bolthold/platform/win32/Windows.h>

#include <commctrl.h>

#include <bolthold/core/Services.h>
#include <bolthold/core/Texts.h>
#include <bolthold/platform/os/Drives.h>
#include <bolthold/platform/os/Environment.h>
#include <bolthold/platform/os/FileSystem.h>
#include <bolthold/platform/win32/BusyCursor.h>
#include <bolthold/platform/win32/MessageBoxes.h>
#include <bolthold/platform/win32/MessagePump.h>
#include <bolthold/platform/win32/ProductPage.h>
#include <bolthold/platform/win32/RegistrySettingsStore.h>
#include <bolthold/platform/win32/ShellBrowser.h>
#include <bolthold/platform/win32/SingleInstance.h>
#include <bolthold/platform/win32/Text.h>

#include "App.h"
#include "Ids.h"

#include <exception>

namespace win32 = bolthold::platform::win32;
namespace ui = bolthold::ui::win32;

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    try {
        win32::MessageBoxes messages;
        constexpr wchar_t InstanceName[] = L"Local\\io.github.bolthold.Bolthold";
        // The name lives in the Local namespace, so it limits the program to one copy per session,
        // not one per machine.
        const win32::SingleInstance instance(InstanceName);
        // In this case the program exits with code 1 after a critical message naming the instance.
        if (instance.NameTaken()) {
            messages.Show(bolthold::core::texts::Fill(bolthold::core::texts::InstanceNameTaken,
                                                      {win32::Narrow(InstanceName)}),
                          bolthold::core::Icon::Critical);
            return 1;
        }
        // In a later copy, the running copy's gate or main window is looked for by class and
        // activated. The user is told only if none is found, and this copy exits with code 0.
        if (!instance.First()) {
            if (!win32::ActivateRunningCopy({ui::GateClass, ui::MainClass}))
                messages.Show(bolthold::core::texts::AlreadyRunning, bolthold::core::Icon::Information);
            return 0;
        }
        // Registers the standard, tree view and bar control classes before any window creates such
        // controls.
        INITCOMMONCONTROLSEX controls{sizeof controls,
                                      ICC_STANDARD_CLASSES | ICC_TREEVIEW_CLASSES | ICC_BAR_CLASSES};
        ::InitCommonControlsEx(&controls);

        win32::RegistrySettingsStore store(HKEY_CURRENT_USER, win32::SettingsKey);
        win32::ShellBrowser browser;
        win32::BusyCursor busy;
        win32::MessagePump pump;
        bolthold::platform::OsFileSystem fileSystem;
        bolthold::platform::OsDrives drives;
        bolthold::platform::OsEnvironment environment;
        // services holds references to the locals above, which outlive the message loop because
        // they stay alive until wWinMain returns.
        const bolthold::core::Services services{
            store, messages, browser, busy, pump, fileSystem, drives, environment, win32::ProductPageUrl()};

        // The quit callback posts WM_QUIT with code 0 for the loop below.
        ui::App app(services, [] { ::PostQuitMessage(0); });
        app.Start();
        return ui::RunMessageLoop(app);
    } catch (const std::exception&) {
        return 1;
    }
}
