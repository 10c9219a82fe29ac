// Every test process keeps its settings, caches, locks and new plans in a
// folder of its own.
#pragma once

#include <QByteArray>
#include <QTemporaryDir>

namespace OvTest {

// HOME and the XDG folders lead into a fresh temporary folder for the life
// of the process, set before anything reads them.  Cases run side by side
// in separate processes and would otherwise meet in the user's folders: a
// lock or a cache file of one plan met by another case's plan, a new plan
// made under a name another case is making, the user's own settings read
// or written.  Child processes inherit the folder.
class ProcessHome
{
public:
    ProcessHome()
    {
        if (!m_dir.isValid())
            return;
        const QByteArray root = m_dir.path().toUtf8();
        qputenv("HOME", root);
        qputenv("XDG_CONFIG_HOME", root + "/config");
        qputenv("XDG_DATA_HOME", root + "/data");
        qputenv("XDG_CACHE_HOME", root + "/cache");
    }

private:
    QTemporaryDir m_dir;
};

} // namespace OvTest
