// standardFolder: the user's standard folders as Qt names them for this program.
#pragma once

#include <QStandardPaths>

#include <string>

namespace Omvari {

// The first folder Qt names for kind; empty when it names none.
std::string standardFolder(QStandardPaths::StandardLocation kind);

} // namespace Omvari
