// What the windows of either frontend may reach of the world, handed to them at construction: the
// real ones in the program, scripted ones in the tests.
#pragma once

#include <string>

#include <bolthold/core/Drives.h>
#include <bolthold/core/Environment.h>
#include <bolthold/core/FileSystem.h>
#include <bolthold/core/Interfaces.h>

namespace bolthold::core {

struct Services
{
    SettingsStore& settings;
    Messages& messages;
    Browser& browser;
    BusyIndicator& busy;
    EventPump& pump;
    FileSystem& fileSystem;
    Drives& drives;
    Environment& environment;
    // The instructions page's address, for the caption and the banner.
    std::string productPage;
};

} // namespace bolthold::core
