#pragma once

#include <QString>
#include <QUrl>

namespace bolthold::platform {

// The instructions page where it is installed beside the program: share/bolthold/instructions.html
// under the program's prefix. The build tree mirrors that layout.
QUrl ProductPageUrl();
// The same for a program in programDir.
QUrl ProductPageUrl(const QString& programDir);

} // namespace bolthold::platform
