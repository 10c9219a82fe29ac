// The scoped override cursor.
#include "LibGui/qt/kernel/ovsetcursorqt.h"

#include <QCursor>
#include <QGuiApplication>

namespace Omvari {

// Pushes an override cursor onto Qt's application-wide stack and pops it on destruction, so scopes
// must nest.
OVSetCursorQt::OVSetCursorQt(const QCursor& cursor)
{
    QGuiApplication::setOverrideCursor(cursor);
}

OVSetCursorQt::~OVSetCursorQt()
{
    QGuiApplication::restoreOverrideCursor();
}

} // namespace Omvari
