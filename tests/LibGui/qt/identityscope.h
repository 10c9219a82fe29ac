// An application identity of the test's own, for one scope.
#pragma once

#include "LibCore/application/ovapplication.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <string>
#include <vector>

namespace OvTest {

// Installs an identity named "OmvariProject" whose executable lies in a
// fresh temporary folder (so its manual is that folder's "Doc" folder) and
// whose logo is a 300 x 200 picture there.  The default identity returns
// after the scope.
class IdentityScope
{
public:
    explicit IdentityScope(const std::string& email = std::string())
    {
        m_executable = m_dir.filePath(QStringLiteral("omvari")).toStdString();
        m_argv[0] = m_executable.data();
        QImage logo(300, 200, QImage::Format_RGB32);
        logo.fill(QColor(40, 110, 180));
        m_logo = m_dir.filePath(QStringLiteral("logo.png")).toStdString();
        logo.save(QString::fromStdString(m_logo));
        QDir(m_dir.path()).mkpath(QStringLiteral("Doc"));
        m_names = { QCoreApplication::applicationName(), QCoreApplication::applicationVersion(),
            QCoreApplication::organizationName(), QCoreApplication::organizationDomain() };
        // An owned identity goes with destroyInstance; one that is not stays
        // alive and comes back afterwards.
        m_previous = Omvari::OVApplication::isOwned() ? nullptr : Omvari::OVApplication::current();
        Omvari::OVApplication::destroyInstance();
        m_app = new Omvari::OVApplication(1, m_argv, "OmvariProject", "Omvari Project", "ovp",
            "2.0", "OmvariProject-2-0-00-98", "12-Dec-2026", "Plans projects over people's time.",
            "Omvari", "omvari.com", "Copyright Omvari", "Omvari", m_logo, email,
            "https://www.omvari.com");
    }
    ~IdentityScope()
    {
        Omvari::OVApplication::destroyInstance();
        delete m_app;
        if (m_previous)
            Omvari::OVApplication::setInstance(m_previous, false);
        QCoreApplication::setApplicationName(m_names[0]);
        QCoreApplication::setApplicationVersion(m_names[1]);
        QCoreApplication::setOrganizationName(m_names[2]);
        QCoreApplication::setOrganizationDomain(m_names[3]);
    }
    IdentityScope(const IdentityScope&) = delete;
    IdentityScope& operator=(const IdentityScope&) = delete;

    // A file beside the executable.
    QString besideExecutable(const QString& name) const { return m_dir.filePath(name); }
    QString docPath(const QString& page) const
    {
        return m_dir.filePath(QStringLiteral("Doc/") + page);
    }

private:
    QTemporaryDir m_dir;
    std::string m_executable;
    std::string m_logo;
    char* m_argv[2] = { nullptr, nullptr };
    Omvari::OVApplication* m_app = nullptr;
    Omvari::OVApplication* m_previous = nullptr; // restored at the end
    std::vector<QString> m_names; // the Qt application names before
};

} // namespace OvTest
