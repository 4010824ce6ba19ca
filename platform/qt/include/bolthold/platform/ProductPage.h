#pragma once

#include <QString>
#include <QUrl>

namespace bolthold::platform {

// The instructions page: the installed copy (share/bolthold/instructions.html under the program's
// prefix) or, when run from the build tree, resources/instructions.html in the source tree.
QUrl ProductPageUrl();
// The same for a program in programDir.
QUrl ProductPageUrl(const QString& programDir);

} // namespace bolthold::platform
