#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QUrl>

#include <bolthold/platform/Services.h>

namespace bolthold::platform {

// Records every box it is asked to show and answers from a queue (Yes/Ok when it is empty).
class ScriptedMessageBoxes final : public MessageBoxes
{
public:
    struct Shown
    {
        QString text;
        MessageIcon icon;
        MessageButtons buttons;
    };

    MessageAnswer Show(const QString& text, MessageIcon icon,
                       MessageButtons buttons = MessageButtons::Ok) override;
    void QueueAnswer(MessageAnswer answer) { answers_.push_back(answer); }
    void Reset();

    std::vector<Shown> shown;
    // Runs inside Show, after recording: lets a test look at the application while the box is up.
    std::function<void(const Shown&)> onShow;

private:
    std::deque<MessageAnswer> answers_;
};

// Records the addresses it is asked to open.
class RecordingBrowser final : public Browser
{
public:
    bool Open(const QUrl& url) override;

    std::vector<QUrl> opened;
    bool result = true;
};

// Counts the calls, and lets the real events run when asked to.
class RecordingEventPump final : public EventPump
{
public:
    explicit RecordingEventPump(bool runEvents = true) : runEvents_(runEvents) {}
    void ProcessPending() override;

    int calls = 0;

private:
    bool runEvents_;
};

// Passes everything to another store, but fails the next Write, Remove or read when told to.
class FailingSettingsStore final : public SettingsStore
{
public:
    explicit FailingSettingsStore(SettingsStore& inner) : inner_(inner) {}

    std::string Read(const QString& key) const override;
    bool Write(const QString& key, const std::string& value) override;
    bool Remove(const QString& key) override;
    std::optional<std::string> ReadChecked(const QString& key) const override;

    void FailNextWrite() { failWrite_ = true; }
    void FailNextRemove() { failRemove_ = true; }
    // The next ReadChecked answers std::nullopt (the store cannot be read).
    void FailNextRead() { failRead_ = true; }

    int writes = 0;
    int removes = 0;

private:
    SettingsStore& inner_;
    bool failWrite_ = false;
    bool failRemove_ = false;
    mutable bool failRead_ = false;
};

} // namespace bolthold::platform
