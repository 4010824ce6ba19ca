#pragma once

namespace bolthold::platform {

// Lets the window events that are already queued run.
class EventPump
{
public:
    virtual ~EventPump() = default;
    virtual void ProcessPending() = 0;
};

class QtEventPump final : public EventPump
{
public:
    void ProcessPending() override;
};

} // namespace bolthold::platform
