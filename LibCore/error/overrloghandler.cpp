// OVErrHandlerLogfile: writing the error log entry.
#include "LibCore/error/overrloghandler.h"

#include "LibCore/debug/ovdump.h"

#include <QSaveFile>
#include <QString>
#include <sstream>

namespace Omvari {

namespace {

// Replaces the file through a temporary file in the same folder, so a crash
// or a full disk never leaves a half-written log behind.
bool replaceFile(const std::string& path, const std::string& contents)
{
    QSaveFile file(QString::fromUtf8(path.c_str(), static_cast<int>(path.size())));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const qint64 size = static_cast<qint64>(contents.size());
    if (file.write(contents.data(), size) != size) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace

OVErrHandlerLogfile::OVErrHandlerLogfile(
    const std::string& logName, bool triggerImmediate, bool triggerDelayed, bool manageDeletion)
    : OVErrHandler(triggerImmediate, triggerDelayed, manageDeletion)
    , m_logName(logName)
{
}

OVErrHandlerLogfile::~OVErrHandlerLogfile() = default;

void OVErrHandlerLogfile::dump(std::ostream& out, int indent) const
{
    OVDump d("OVErrHandlerLogfile", out, indent);
    d.add("m_logName", m_logName);
    d.base<OVErrHandler>(*this);
}

int OVErrHandlerLogfile::handle(const OVErrDetails& details)
{
    if (details.severity() <= 1)
        return details.status();
    std::ostringstream entry;
    details.print(entry);
    replaceFile(m_logName, entry.str());
    return details.status();
}

} // namespace Omvari
