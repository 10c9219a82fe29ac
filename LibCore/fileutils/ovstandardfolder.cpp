// The user's standard folders.
#include "LibCore/fileutils/ovstandardfolder.h"

#include "LibCore/textstr/ovtextstr.h"

#include <QStringList>

namespace Omvari {

// Returns the first folder Qt lists for the kind, or an empty string when the list is empty.
std::string standardFolder(QStandardPaths::StandardLocation kind)
{
    const QStringList folders = QStandardPaths::standardLocations(kind);
    return folders.isEmpty() ? std::string() : fromQString(folders.first());
}

} // namespace Omvari
