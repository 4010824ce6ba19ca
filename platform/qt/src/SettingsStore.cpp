#include <bolthold/platform/qt/SettingsStore.h>

#include <bolthold/core/Texts.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QVariant>
#include <QtGlobal>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <system_error>

namespace bolthold::platform {
namespace {

// Values live in section "system" of application "system".
QString Path(std::string_view key)
{
    return QStringLiteral("system/") + QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
}

// Sealed text is bytes; Latin-1 maps each byte to the character of the same code and back.
QString ToText(std::string_view bytes)
{
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string ToBytes(const QString& text)
{
    const QByteArray latin1 = text.toLatin1();
    return std::string(latin1.constData(), static_cast<std::size_t>(latin1.size()));
}

bool IsLatin1(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() > 0xFF)
            return false;
    return true;
}

// QSettings keeps the first error it met for good, so after one failed sync its status no longer
// tells whether the next one worked; a fresh reader of the same file does.
std::optional<QVariant> ValueOnDisk(const QSettings& settings, const QString& path)
{
    QSettings fresh(settings.fileName(), settings.format());
    if (fresh.status() != QSettings::NoError)
        return std::nullopt;
    return fresh.value(path);
}

std::string SystemReason(int error)
{
    return std::generic_category().message(error);
}

QByteArray Native(const QString& path)
{
    return QFile::encodeName(path);
}

// What stands at a path, a symbolic link followed; looked at, never opened.
enum class Kind { Missing, File, Folder, Other, Unknown };

Kind KindOf(const QString& path, int* error = nullptr)
{
    struct stat info
    {
    };
    if (::stat(Native(path).constData(), &info) != 0) {
        if (error != nullptr)
            *error = errno;
        // A folder on the way that is missing, or is a file, means there is nothing there either.
        return errno == ENOENT || errno == ENOTDIR ? Kind::Missing : Kind::Unknown;
    }
    if (S_ISREG(info.st_mode))
        return Kind::File;
    return S_ISDIR(info.st_mode) ? Kind::Folder : Kind::Other;
}

// Takes the group's and others' permissions off a folder or file of the user's. One that is not the
// user's is not Bolthold's to change: it is used as it is, and the terminal is told.
void MakeOwnerOnly(const QString& path)
{
    struct stat info
    {
    };
    if (::stat(Native(path).constData(), &info) != 0 || (info.st_mode & 077) == 0)
        return;
    if (info.st_uid != ::geteuid()) {
        qWarning("Bolthold: %s may be read by other users, and it is not yours to change.",
                 Native(QDir::toNativeSeparators(path)).constData());
        return;
    }
    if (::chmod(Native(path).constData(), info.st_mode & 07700) != 0)
        qWarning("Bolthold: %s may be read by other users, and it could not be changed: %s.",
                 Native(QDir::toNativeSeparators(path)).constData(), SystemReason(errno).c_str());
}

// Makes folder, and each missing one on the way, for the user alone, whatever the umask.
std::optional<SettingsProblem> MakeFolder(const QString& folder)
{
    switch (int error = 0; KindOf(folder, &error)) {
    case Kind::Folder:
        return std::nullopt;
    case Kind::File:
    case Kind::Other:
        return SettingsProblem{folder, std::string(core::texts::NotAFolder)};
    case Kind::Unknown:
        return SettingsProblem{folder, SystemReason(error)};
    case Kind::Missing:
        break;
    }
    const QString parent = QFileInfo(folder).absolutePath();
    if (parent != folder)
        if (auto problem = MakeFolder(parent))
            return problem;
    if (::mkdir(Native(folder).constData(), 0700) != 0 && errno != EEXIST)
        return SettingsProblem{folder, SystemReason(errno)};
    if (KindOf(folder) != Kind::Folder)
        return SettingsProblem{folder, std::string(core::texts::NotAFolder)};
    ::chmod(Native(folder).constData(), 0700); // the umask may have taken the owner's own bits
    return std::nullopt;
}

// The settings' folder, made or narrowed for the user alone.
std::optional<SettingsProblem> MakePrivateFolder(const QString& file)
{
    const QString folder = QFileInfo(file).absolutePath();
    if (auto problem = MakeFolder(folder))
        return problem;
    MakeOwnerOnly(folder);
    return std::nullopt;
}

// Seconds after a crashed write took the settings lock within which its temporary file was written.
constexpr std::chrono::seconds WriteTime{60};

std::chrono::nanoseconds ModifiedAt(const struct stat& info)
{
    return std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec);
}

// QSettings writes through QSaveFile, which names its temporary file "<name>." plus six letters and
// renames it over the file while QSettings holds "<name>.lock"; a crash in between leaves both. So a
// temporary file of the store is a file of that name, the user's, written while a lock still there
// was taken. Anything else beside the settings (a copy the user made, say) is the user's and stays.
void RemoveTemporaryFileOfACrash(const QString& file)
{
    struct stat lock
    {
    };
    if (::lstat(Native(file + QStringLiteral(".lock")).constData(), &lock) != 0 || !S_ISREG(lock.st_mode))
        return;
    const QFileInfo settings(file);
    const QRegularExpression scheme(QStringLiteral("^") + QRegularExpression::escape(settings.fileName()) +
                                    QStringLiteral("\\.[A-Za-z]{6}$"));
    const QDir folder = settings.absoluteDir();
    for (const QString& name :
         folder.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks)) {
        if (!scheme.match(name).hasMatch())
            continue;
        const QByteArray path = Native(folder.filePath(name));
        struct stat entry
        {
        };
        if (::lstat(path.constData(), &entry) != 0 || !S_ISREG(entry.st_mode) ||
            entry.st_uid != ::geteuid() || entry.st_nlink != 1)
            continue;
        const std::chrono::nanoseconds after = ModifiedAt(entry) - ModifiedAt(lock);
        if (after >= std::chrono::nanoseconds::zero() && after <= WriteTime)
            ::unlink(path.constData());
    }
}

} // namespace

QString SettingsFilePath()
{
    // The place QSettings gives the user's settings of an organisation and application.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Bolthold/system.conf");
}

std::optional<SettingsProblem> PrepareSettingsFolder(const QString& file)
{
    if (auto problem = MakePrivateFolder(file))
        return problem;
    switch (int error = 0; KindOf(file, &error)) {
    case Kind::Missing:
        return std::nullopt;
    case Kind::File:
        MakeOwnerOnly(file);
        return std::nullopt;
    case Kind::Folder:
    case Kind::Other:
        return SettingsProblem{file, std::string(core::texts::NotAFile)};
    case Kind::Unknown:
        return SettingsProblem{file, SystemReason(error)};
    }
    return std::nullopt;
}

QtSettingsStore::QtSettingsStore(QSettings& settings)
    : settings_(settings), readable_(settings.status() == QSettings::NoError),
      seen_(StampOf(settings.fileName()))
{
}

QtSettingsStore::Stamp QtSettingsStore::StampOf(const QString& file)
{
    const QFileInfo info(file);
    if (!info.exists())
        return {};
    return {true, info.size(), info.lastModified()};
}

bool QtSettingsStore::Refresh() const
{
    const QString file = settings_.fileName();
    const Kind kind = KindOf(file);
    // Anything else is never opened: reading a FIFO would wait for good.
    if (kind != Kind::Missing && kind != Kind::File)
        return false;
    // QSettings answers from what it read before; the file may have changed since (another copy of
    // the program, or the user, wrote it). A new reader reads it again when it changed, by the same
    // size and time QSettings goes by, and its status, unlike the first reader's, which keeps its
    // first error for good, tells whether this reading worked.
    const Stamp now = StampOf(file);
    if (now != seen_) {
        const QSettings fresh(file, settings_.format());
        readable_ = fresh.status() == QSettings::NoError;
        seen_ = now;
    }
    return readable_;
}

std::optional<std::string> QtSettingsStore::Read(std::string_view key) const
{
    if (!Refresh())
        return std::nullopt;
    const QVariant value = settings_.value(Path(key));
    if (!value.isValid())
        return std::string{};
    // Anything but one string (a list, say) was not written by this store.
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString text = value.toString();
    if (!IsLatin1(text))
        return std::nullopt;
    return ToBytes(text);
}

std::optional<QString> QtSettingsStore::ClearLeftovers()
{
    RemoveTemporaryFileOfACrash(settings_.fileName());
    if (!LockPathFree())
        return QDir::toNativeSeparators(settings_.fileName() + QStringLiteral(".lock"));
    return std::nullopt;
}

bool QtSettingsStore::LockPathFree() const
{
    const QString lockPath = settings_.fileName() + QStringLiteral(".lock");
    const QFileInfo lock(lockPath);
    if (!lock.exists() && !lock.isSymLink())
        return true;
    // Only one copy of Bolthold runs, and it holds this lock only inside a write: any other is stale.
    if (lock.isFile() || lock.isSymLink())
        return QFile::remove(lockPath);
    return false; // a folder there could never be taken: every write would wait for good
}

bool QtSettingsStore::ReadyToWrite() const
{
    const QString file = settings_.fileName();
    if (MakePrivateFolder(file))
        return false;
    switch (KindOf(file)) {
    case Kind::File:
        MakeOwnerOnly(file);
        return true;
    case Kind::Missing:
        break;
    case Kind::Folder:
    case Kind::Other:
    case Kind::Unknown:
        return false;
    }
    // Made here, owner-only, since QSettings would make it readable by all, and the temporary file
    // of each later write takes its permissions from it.
    const int made = ::open(Native(file).constData(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
    if (made < 0)
        return errno == EEXIST && KindOf(file) == Kind::File;
    const bool owned = ::fchmod(made, 0600) == 0;
    ::close(made);
    return owned;
}

bool QtSettingsStore::Write(std::string_view key, std::string_view value)
{
    if (!LockPathFree() || !ReadyToWrite())
        return false;
    const QString text = ToText(value);
    settings_.setValue(Path(key), text);
    settings_.sync();
    if (settings_.status() == QSettings::NoError)
        return true;
    const std::optional<QVariant> onDisk = ValueOnDisk(settings_, Path(key));
    return onDisk && onDisk->typeId() == QMetaType::QString && onDisk->toString() == text;
}

bool QtSettingsStore::Remove(std::string_view key)
{
    if (!LockPathFree() || !ReadyToWrite())
        return false;
    settings_.remove(Path(key));
    settings_.sync();
    if (settings_.status() == QSettings::NoError)
        return true;
    const std::optional<QVariant> onDisk = ValueOnDisk(settings_, Path(key));
    return onDisk && !onDisk->isValid();
}

bool QtSettingsStore::IsForeign(std::string_view key) const
{
    if (!Refresh())
        return false;
    const QVariant value = settings_.value(Path(key));
    return value.isValid() && (value.typeId() != QMetaType::QString || !IsLatin1(value.toString()));
}

std::optional<std::filesystem::path> QtSettingsStore::Location() const
{
#ifdef Q_OS_WIN
    if (settings_.format() == QSettings::NativeFormat)
        return std::nullopt; // the registry
#endif
    const QString file = settings_.fileName();
    if (file.isEmpty())
        return std::nullopt;
    return std::filesystem::path(QFileInfo(file).absoluteFilePath().toStdU16String());
}

} // namespace bolthold::platform
