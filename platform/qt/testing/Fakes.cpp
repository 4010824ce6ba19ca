/*
 * Test doubles for the platform interfaces. Message boxes answer from a queue, and a browser and
 * an event pump record their calls. A settings store wraps another store and can fail one chosen
 * call on demand.
 */
#include <bolthold/platform/testing/Fakes.h>

#include <QCoreApplication>

namespace bolthold::platform {

MessageAnswer ScriptedMessageBoxes::Show(const QString& text, MessageIcon icon, MessageButtons buttons)
{
    shown.push_back({text, icon, buttons});
    if (onShow)
        onShow(shown.back());
    // Scripted answers are used oldest first. Once the queue is empty, a YesNo box gets Yes and
    // any other box gets Ok.
    if (!answers_.empty()) {
        const MessageAnswer answer = answers_.front();
        answers_.pop_front();
        return answer;
    }
    return buttons == MessageButtons::YesNo ? MessageAnswer::Yes : MessageAnswer::Ok;
}

void ScriptedMessageBoxes::Reset()
{
    shown.clear();
    answers_.clear();
    onShow = nullptr;
}

bool RecordingBrowser::Open(const QUrl& url)
{
    opened.push_back(url);
    return result;
}

void RecordingEventPump::ProcessPending()
{
    ++calls;
    if (runEvents_)
        QCoreApplication::processEvents();
}

std::string FailingSettingsStore::Read(const QString& key) const
{
    return inner_.Read(key);
}

std::optional<std::string> FailingSettingsStore::ReadChecked(const QString& key) const
{
    // Each failure flag is one-shot: it is cleared here, so only the next call fails and later
    // calls go on to inner_.
    if (failRead_) {
        failRead_ = false;
        return std::nullopt;
    }
    return inner_.ReadChecked(key);
}

bool FailingSettingsStore::Write(const QString& key, const std::string& value)
{
    // The count goes up before the failure check, so a refused write still shows in writes.
    ++writes;
    if (failWrite_) {
        failWrite_ = false;
        return false;
    }
    return inner_.Write(key, value);
}

bool FailingSettingsStore::Remove(const QString& key)
{
    ++removes;
    if (failRemove_) {
        failRemove_ = false;
        return false;
    }
    return inner_.Remove(key);
}

} // namespace bolthold::platform
