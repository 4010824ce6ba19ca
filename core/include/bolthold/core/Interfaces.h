// What the core needs of the windows' world, each declared as small as it can be. The frontends
// implement them (Qt on Linux, Win32 on Windows); the tests give scripted ones. The file system,
// the drives and the environment have headers of their own, implemented by platform/os.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace bolthold::core {

// The per-user store of application "system", section "system". Values are bytes (sealed text)
// and come back exactly as written, every byte 0..255 included.
class SettingsStore
{
public:
    virtual ~SettingsStore() = default;
    // The value, empty when it is missing; std::nullopt when the store cannot give it back (the
    // store is unreadable, or the value was not written by this store).
    virtual std::optional<std::string> Read(std::string_view key) const = 0;
    // Written and on disk when this returns true.
    virtual bool Write(std::string_view key, std::string_view value) = 0;
    // Gone, and on disk, when this returns true.
    virtual bool Remove(std::string_view key) = 0;
    // Whether key holds a value that this store did not write (another type, or text that is not
    // bytes) in a store that can be read: that value is damaged, the store is not unreadable.
    virtual bool IsForeign(std::string_view key) const = 0;
    // The file the values are kept in; std::nullopt when they are not kept in a file (the registry).
    // Lock never moves the folder that holds it.
    virtual std::optional<std::filesystem::path> Location() const = 0;
};

enum class Icon { None, Information, Exclamation, Critical };
enum class Buttons { Ok, YesNo };
enum class Answer { Ok, Yes, No };

// One message box: what the user is told.
struct Notice
{
    std::string text;
    Icon icon = Icon::None;
    bool operator==(const Notice&) const = default;
};

// Modal message boxes titled "Bolthold".
class Messages
{
public:
    virtual ~Messages() = default;
    virtual Answer Show(std::string_view text, Icon icon, Buttons buttons = Buttons::Ok) = 0;
    void Tell(const std::optional<Notice>& notice)
    {
        if (notice)
            Show(notice->text, notice->icon);
    }
};

// The desktop's web browser.
class Browser
{
public:
    virtual ~Browser() = default;
    virtual bool Open(const std::string& address) = 0;
};

// Shown while the password is hashed, a moment the user can notice. Begin must let the window
// repaint and must keep the user's input from starting a second command.
class BusyIndicator
{
public:
    virtual ~BusyIndicator() = default;
    virtual void Begin() = 0;
    virtual void End() = 0;
};

// Lets the window events that are already queued run.
class EventPump
{
public:
    virtual ~EventPump() = default;
    virtual void ProcessPending() = 0;
};

} // namespace bolthold::core
