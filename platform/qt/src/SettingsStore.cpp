#include <bolthold/platform/SettingsStore.h>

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

bool QtSettingsStore::Write(std::string_view key, std::string_view value)
{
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
    settings_.remove(Path(key));
    settings_.sync();
    if (settings_.status() == QSettings::NoError)
        return true;
    const std::optional<QVariant> onDisk = ValueOnDisk(settings_, Path(key));
    return onDisk && !onDisk->isValid();
}

} // namespace bolthold::platform
