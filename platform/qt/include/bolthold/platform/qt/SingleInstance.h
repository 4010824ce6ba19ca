#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;

namespace bolthold::platform {

// One copy of Bolthold per user: two copies could each lock a folder with only one record left.
// The first copy holds a lock file (with its process id) in the user's runtime folder and listens
// on a local socket beside it; a later copy asks it to come to the front and ends. A lock left by a
// copy that crashed is taken over at once: its process is gone.
class SingleInstance final : public QObject
{
    Q_OBJECT

public:
    // folder: where the lock file and the socket go (the user's runtime folder in the program).
    explicit SingleInstance(const QString& folder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // The user's runtime folder ($XDG_RUNTIME_DIR, or Qt's private fallback for this user).
    static QString RuntimeFolder();

    // True when this is the only copy; it then serves the requests of later copies.
    bool Acquire();
    // For a later copy: asks the running one to show its window. False when it could not be asked.
    bool AskRunningCopyToShow() const;

signals:
    // A later copy was started: bring the window to the front.
    void showRequested();

private:
    QString lockPath_;
    QString socketPath_;
    QLockFile lock_;
    std::unique_ptr<QLocalServer> server_;
};

} // namespace bolthold::platform
