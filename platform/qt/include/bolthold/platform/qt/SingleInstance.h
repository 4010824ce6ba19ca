#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <string>

class QLocalServer;

namespace bolthold::platform {

// One copy of Bolthold per user's settings: two copies could each lock a folder with only one record
// left. The guard lives with the data it protects: the first copy holds an exclusive lock (flock) on
// bolthold.lock in the settings folder, which the kernel lets go when the process ends, however it
// ends; so every copy that uses those settings meets it, whatever its runtime folder. The first copy
// also listens on a local socket, where a later copy asks it to come to the front; each side makes
// sure the other is a process of the same user before it says anything.
class SingleInstance final : public QObject
{
    Q_OBJECT

public:
    enum class Guard {
        Taken,         // this is the only copy
        HeldByAnother, // another copy runs on these settings
        Unavailable,   // the lock file cannot be taken: see LockPath() and Problem()
    };

    // lockFolder: the settings folder; socketFolder: where this copy listens (SocketFolder()).
    SingleInstance(const QString& lockFolder, const QString& socketFolder, QObject* parent = nullptr);
    ~SingleInstance() override;
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // $XDG_RUNTIME_DIR when it is a folder of this user's that only this user may open; otherwise
    // settingsFolder, never a folder that other users may write to or make first.
    static QString SocketFolder(const QString& settingsFolder);

    // Takes the lock; when it is taken, serves the requests of later copies.
    Guard Acquire();
    const QString& LockPath() const { return lockPath_; }
    // Why the lock could not be taken, as a person reads it.
    const std::string& Problem() const { return problem_; }

    // For a later copy: asks the running one to show its window. True only when it answered that it
    // did; false when nothing answers, something else does, or it is not this user's.
    bool AskRunningCopyToShow() const;

signals:
    // A later copy was started: bring the window to the front.
    void showRequested();

private:
    void Listen();

    QString lockPath_;
    QString socketPath_;
    int lock_ = -1;
    std::string problem_;
    std::unique_ptr<QLocalServer> server_;
};

} // namespace bolthold::platform
