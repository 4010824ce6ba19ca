#include <bolthold/platform/qt/SingleInstance.h>

#include <bolthold/core/Texts.h>

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace bolthold::platform {
namespace {

// A running copy may be busy for a moment (hashing a password) before it reads the request.
constexpr int AnswerWaitMs = 3000;
const QByteArray ShowRequest = QByteArrayLiteral("show\n");
const QByteArray ShowAnswer = QByteArrayLiteral("shown\n");
// Longer than any line either side sends: more is not ours.
constexpr qint64 LongestLine = 64;

// Whether the process at the other end of a connected local socket runs as this user.
bool PeerIsThisUser(qintptr descriptor)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    return descriptor >= 0 &&
           ::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
           size == sizeof peer && peer.uid == ::geteuid();
}

} // namespace

SingleInstance::SingleInstance(const QString& lockFolder, const QString& socketFolder, QObject* parent)
    : QObject(parent), lockPath_(QDir(lockFolder).filePath(QStringLiteral("bolthold.lock"))),
      socketPath_(QDir(socketFolder).filePath(QStringLiteral("bolthold.socket")))
{
}

SingleInstance::~SingleInstance()
{
    server_.reset();
    if (lock_ >= 0)
        ::close(lock_);
}

QString SingleInstance::SocketFolder(const QString& settingsFolder)
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    struct stat info
    {
    };
    if (!runtime.startsWith('/') || ::lstat(runtime.constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::geteuid() || (info.st_mode & 077) != 0)
        return settingsFolder;
    return QFile::decodeName(runtime);
}

SingleInstance::Guard SingleInstance::Acquire()
{
    const QByteArray path = QFile::encodeName(lockPath_);
    // Only a plain file of that name is the lock: anything else is never opened (a FIFO or a device
    // could block or answer), and a link is never followed out of the folder.
    struct stat info
    {
    };
    if (::lstat(path.constData(), &info) == 0 && !S_ISREG(info.st_mode)) {
        problem_ = core::texts::NotAFile;
        return Guard::Unavailable;
    }
    const int file =
        ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0600);
    if (file < 0) {
        const int error = errno;
        problem_ = error == ELOOP || error == EISDIR ? std::string(core::texts::NotAFile)
                                                     : std::generic_category().message(error);
        return Guard::Unavailable;
    }
    if (::fstat(file, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(file);
        problem_ = core::texts::NotAFile;
        return Guard::Unavailable;
    }
    // Released by the kernel when this process ends, crash or not: nothing stale is ever left.
    if (::flock(file, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(file);
        if (error == EWOULDBLOCK)
            return Guard::HeldByAnother;
        problem_ = std::generic_category().message(error);
        return Guard::Unavailable;
    }
    lock_ = file;
    // Who holds it, for whoever looks; the lock itself does not depend on it.
    const QByteArray pid = QByteArray::number(::getpid()) + '\n';
    [[maybe_unused]] const bool written =
        ::ftruncate(file, 0) == 0 &&
        ::pwrite(file, pid.constData(), static_cast<size_t>(pid.size()), 0) == pid.size();
    Listen();
    return Guard::Taken;
}

void SingleInstance::Listen()
{
    // A socket left there is a crashed copy's: the lock says nobody serves it any more. Anything else
    // at that name is not removed; later copies then cannot ask for the window, and say so.
    struct stat info
    {
    };
    if (::lstat(QFile::encodeName(socketPath_).constData(), &info) == 0 && S_ISSOCK(info.st_mode))
        QLocalServer::removeServer(socketPath_);
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(socketPath_))
        return;
    connect(server_.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* peer = server_->nextPendingConnection()) {
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            // Another user's process is told nothing and may ask for nothing.
            if (!PeerIsThisUser(peer->socketDescriptor())) {
                peer->abort();
                peer->deleteLater();
                continue;
            }
            connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
                if (!peer->canReadLine() && peer->bytesAvailable() < LongestLine)
                    return; // the rest of the line is on its way
                if (peer->readLine(LongestLine) == ShowRequest) {
                    emit showRequested();
                    peer->write(ShowAnswer);
                    peer->flush();
                }
                peer->disconnectFromServer();
            });
        }
    });
}

bool SingleInstance::AskRunningCopyToShow() const
{
    QLocalSocket socket;
    socket.connectToServer(socketPath_);
    if (!socket.waitForConnected(AnswerWaitMs))
        return false;
    // Not a word to another user's program, whatever it listens on.
    if (!PeerIsThisUser(socket.socketDescriptor()))
        return false;
    socket.write(ShowRequest);
    if (!socket.waitForBytesWritten(AnswerWaitMs))
        return false;
    // Only the running copy's answer says the window came forward; silence or anything else does not.
    const QDeadlineTimer deadline(AnswerWaitMs);
    QByteArray answer;
    while (!answer.contains('\n') && answer.size() < LongestLine) {
        if (socket.bytesAvailable() == 0 &&
            !socket.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            break;
        answer += socket.read(LongestLine);
    }
    return answer == ShowAnswer;
}

} // namespace bolthold::platform
