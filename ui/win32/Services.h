#pragma once

#include <string>

#include <bolthold/core/Interfaces.h>

namespace bolthold::ui::win32 {

// What the windows may reach of the world, handed to them at construction: the real ones in the
// program, scripted ones in the tests.
struct Services
{
    core::SettingsStore& settings;
    core::Messages& messages;
    core::Browser& browser;
    core::BusyIndicator& busy;
    core::FileSystem& fileSystem;
    core::Drives& drives;
    // The instructions page's address, for the caption and the banner.
    std::string productPage;
};

} // namespace bolthold::ui::win32
