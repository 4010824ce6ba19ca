/*
 * Opens addresses through the desktop's handler for them, and works out where the instructions
 * page lies relative to the program's folder.
 */
#include <bolthold/platform/qt/Browser.h>
#include <bolthold/platform/qt/ProductPage.h>

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>

namespace bolthold::platform {

bool QtBrowser::Open(const std::string& address)
{
    return QDesktopServices::openUrl(QUrl(QString::fromStdString(address)));
}

QUrl ProductPageUrl()
{
    // applicationDirPath needs an application object, so without one the current folder is used as
    // the program's folder.
    return ProductPageUrl(QCoreApplication::instance() != nullptr ? QCoreApplication::applicationDirPath()
                                                                  : QDir::currentPath());
}

QUrl ProductPageUrl(const QString& programDir)
{
    return QUrl::fromLocalFile(
        QDir::cleanPath(QDir(programDir).filePath(QStringLiteral("../share/bolthold/instructions.html"))));
}

} // namespace bolthold::platform
