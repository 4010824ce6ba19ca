#pragma once

#include <bolthold/platform/Browser.h>
#include <bolthold/platform/EventPump.h>
#include <bolthold/platform/MessageBoxes.h>
#include <bolthold/platform/SettingsStore.h>

namespace bolthold::platform {

// What the windows may reach of the platform, handed to them at construction.
struct Services
{
    SettingsStore& settings;
    MessageBoxes& messages;
    Browser& browser;
    EventPump& pump;
};

} // namespace bolthold::platform
