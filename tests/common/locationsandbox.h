// Points the platform's standard folders at a temporary folder.
#pragma once

#include <QByteArray>
#include <QTemporaryDir>

#include <map>
#include <string>

// HOME and the XDG folders lead into a fresh temporary folder while the
// sandbox lives, so no test touches the real user's configuration.  Every
// test process lives in one (the test entries make it first): cases run side
// by side in separate processes and would otherwise meet in the user's
// folders, one plan's lock or cache file met by another case's plan, or a
// new plan made under a name another case is making.  Child processes
// inherit it; a case may open a sandbox of its own inside.
class LocationSandbox
{
public:
    LocationSandbox()
    {
        for (const char* name : { "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME" }) {
            m_saved[name] = qgetenv(name);
            m_wasSet[name] = qEnvironmentVariableIsSet(name);
        }
        const QByteArray root = m_dir.path().toUtf8();
        qputenv("HOME", root);
        qputenv("XDG_CONFIG_HOME", root + "/config");
        qputenv("XDG_DATA_HOME", root + "/data");
        qputenv("XDG_CACHE_HOME", root + "/cache");
    }
    ~LocationSandbox()
    {
        for (const auto& [name, value] : m_saved) {
            if (m_wasSet[name])
                qputenv(name.c_str(), value);
            else
                qunsetenv(name.c_str());
        }
    }
    std::string root() const { return m_dir.path().toStdString(); }

private:
    QTemporaryDir m_dir;
    std::map<std::string, QByteArray> m_saved;
    std::map<std::string, bool> m_wasSet;
};
