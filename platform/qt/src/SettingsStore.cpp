#include <bolthold/platform/qt/SettingsStore.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QVariant>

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

} // namespace

QtSettingsStore::QtSettingsStore(QSettings& settings)
    : settings_(settings), readable_(settings.status() == QSettings::NoError)
{
}

std::optional<std::string> QtSettingsStore::Read(std::string_view key) const
{
    if (!readable_)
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
    const QFileInfo file(settings_.fileName());
    // QSaveFile writes "<name>.XXXXXX" beside the file and renames it over; one left is a crash's.
    const QRegularExpression temporary(QStringLiteral("^") + QRegularExpression::escape(file.fileName()) +
                                       QStringLiteral("\\.[A-Za-z0-9]{6}$"));
    const QDir folder = file.absoluteDir();
    for (const QFileInfo& entry : folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (temporary.match(entry.fileName()).hasMatch())
            QFile::remove(entry.absoluteFilePath());
    }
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

bool QtSettingsStore::Write(std::string_view key, std::string_view value)
{
    if (!LockPathFree())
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
    if (!LockPathFree())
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
    if (!readable_)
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
