#include <bolthold/platform/Browser.h>

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

namespace bolthold::platform {

bool QtBrowser::Open(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

QUrl ProductPageUrl()
{
    return ProductPageUrl(QCoreApplication::instance() != nullptr ? QCoreApplication::applicationDirPath()
                                                                  : QString());
}

QUrl ProductPageUrl(const QString& programDir)
{
    if (!programDir.isEmpty()) {
        const QFileInfo installed(
            QDir(programDir).filePath(QStringLiteral("../share/bolthold/instructions.html")));
        if (installed.isFile())
            return QUrl::fromLocalFile(installed.canonicalFilePath());
    }
    return QUrl::fromLocalFile(
        QDir::cleanPath(QStringLiteral(BOLTHOLD_SOURCE_DIR "/resources/instructions.html")));
}

} // namespace bolthold::platform
