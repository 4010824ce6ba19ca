#pragma once

#include <bolthold/core/Interfaces.h>
#include <bolthold/platform/EventPump.h>

namespace bolthold::platform {

// What the Qt windows may reach of the world, handed to them at construction.
struct Services
{
    core::SettingsStore& settings;
    core::Messages& messages;
    core::Browser& browser;
    core::BusyIndicator& busy;
    EventPump& pump;
    core::FileSystem& fileSystem;
    core::Drives& drives;
};

} // namespace bolthold::platform
