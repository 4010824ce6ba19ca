/*
 * Path helpers for the locker. Every path is first turned to forward slashes and passed through
 * cleanPath, so "C:\a\..\b" and "C:/b" compare as the same text. IsRoot and PathCase follow the
 * platform's drive-letter and letter-case rules. ToPath and FromPath carry paths between Qt and
 * std::filesystem.
 */
#include "FolderNames.h"

#include <QDir>
#include <QFile>

namespace bolthold {

namespace {

bool IsRoot(const QString& cleaned)
{
    if (cleaned == QLatin1String("/"))
        return true;
#ifdef _WIN32
    // "C:/" and a bare "C:"
    if (cleaned.size() <= 3 && cleaned.size() >= 2 && cleaned[1] == QLatin1Char(':'))
        return cleaned.size() == 2 || cleaned[2] == QLatin1Char('/');
#endif
    return false;
}

constexpr Qt::CaseSensitivity PathCase =
#ifdef _WIN32
    Qt::CaseInsensitive;
#else
    Qt::CaseSensitive;
#endif

} // namespace

QString BaseName(const QString& path)
{
    const QString cleaned = QDir::cleanPath(QDir::fromNativeSeparators(path));
    if (cleaned.isEmpty() || IsRoot(cleaned))
        return {};
    // lastIndexOf gives -1 when there is no slash, and +1 then keeps the whole text. For example,
    // "/home/u/report.v2.txt" gives "report.v2.txt", which the dot cut turns into "report.v2".
    QString name = cleaned.mid(cleaned.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    return name;
}

bool IsSameOrInside(const QString& inner, const QString& outer)
{
    const QString in = QDir::cleanPath(QDir::fromNativeSeparators(inner));
    QString out = QDir::cleanPath(QDir::fromNativeSeparators(outer));
    if (in.isEmpty() || out.isEmpty())
        return false;
    if (in.compare(out, PathCase) == 0)
        return true;
    // The slash stops "/data" from matching "/database". A root such as "/" already ends in a
    // slash and keeps it.
    if (!out.endsWith(QLatin1Char('/')))
        out += QLatin1Char('/');
    return in.startsWith(out, PathCase);
}

std::filesystem::path ToPath(const QString& path)
{
#ifdef _WIN32
    return std::filesystem::path(path.toStdWString());
#else
    // encodeName uses the locale's 8-bit file name encoding, which decodeName in FromPath
    // reverses.
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

QString FromPath(const std::filesystem::path& path)
{
#ifdef _WIN32
    return QString::fromStdWString(path.native());
#else
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
#endif
}

} // namespace bolthold
