// OVDatabase: the plan file's names, its part folder in the cache location and its companion files.
#include "LibDatabase/db/ovdatabase.h"

#include "LibCore/application/ovapplication.h"
#include "LibCore/error/overror.h"
#include "LibCore/error/overrorcodes.h"
#include "LibCore/fileutils/ovfileutils.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibDatabase/db/ovdatabase_p.h"
#include "LibDatabase/db/ovdbcodes.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

namespace Omvari {

namespace {

// The absolute path of the plan with its folder's links resolved, so that
// every way of naming the same plan gives the same text.  The file itself
// need not exist yet.
QString canonicalPlanPath(const std::string& path)
{
    const QFileInfo info(toQString(cleanPath(path, true)));
    const QDir folder = info.absoluteDir();
    QString folderPath = folder.canonicalPath();
    if (folderPath.isEmpty())
        folderPath = QDir::cleanPath(folder.absolutePath());
    return folderPath + QLatin1Char('/') + info.fileName();
}

// A folder name derived from the plan's canonical path: the same in every
// run, and different for plans of the same name in different folders.
std::string partFolderName(const std::string& path)
{
    const QByteArray digest
        = QCryptographicHash::hash(canonicalPlanPath(path).toUtf8(), QCryptographicHash::Sha256);
    return digest.toHex().left(16).toStdString();
}

// A missing file is no failure.
int deleteIfNamed(const std::string& path)
{
    if (path.empty())
        return OVErrC_ok;
    OV_CHECK(deleteFile(path, false));
    return OVErrC_ok;
}

} // namespace

std::string OVDatabase::makePartPath(const std::string& path, bool usePartDirectory)
{
    if (!usePartDirectory || path.empty())
        return path;
    const std::string folder = joinPath(OVApplication::cacheLocation(), partFolderName(path));
    return joinPath(folder, fileNamePart(path));
}

std::string OVDatabase::makePartialPath(const std::string& path)
{
    if (path.empty())
        return std::string();
    return makePartPath(path, true) + OVDBConst::PartialExtension;
}

void OVDatabase::setFileName(const std::string& path)
{
    if (path.empty()) {
        impl->m_completeFile.clear();
        impl->m_partialFile.clear();
        return;
    }
    impl->m_completeFile = path;
    impl->m_partialFile = makePartialPath(path);
    impl->m_indexFile = makePartPath(path, true) + OVDBConst::IndexExtension;
    impl->m_dbIndex.setFileName(impl->m_indexFile);
}

bool OVDatabase::hasPartialFile(const std::string& path) const
{
    const std::string name = path.empty() ? impl->m_partialFile : makePartialPath(path);
    return !name.empty() && fileExists(name);
}

int OVDatabase::removeSessionFiles(bool keepPartial, bool remove)
{
    OV_CHECK(checkNotReadOnly());
    const std::string& plan = impl->m_completeFile;
    if (plan.empty())
        return OVErrC_ok;
    const std::string newFile = plan + OVDBConst::NewExtension;
    const std::string oldFile = plan + OVDBConst::OldExtension;

    if (remove) {
        OV_CHECK(deleteIfNamed(newFile));
        OV_CHECK(deleteIfNamed(oldFile));
        if (!keepPartial)
            OV_CHECK(deleteIfNamed(impl->m_partialFile));
        if (!impl->m_baseFile.empty()) {
            OV_CHECK(deleteIfNamed(impl->m_baseFile));
            impl->m_baseFile.clear();
        }
        impl->m_dbIndex.closeFile();
        OV_CHECK(deleteIfNamed(impl->m_indexFile));
        impl->m_dbIndex.clear();
        return OVErrC_ok;
    }

    std::vector<std::string> leftovers { newFile, oldFile };
    if (!keepPartial) {
        leftovers.push_back(impl->m_partialFile);
        leftovers.push_back(impl->m_indexFile);
    }
    for (const std::string& name : leftovers) {
        // A leftover of an earlier session is the user's to resolve, not a
        // fault of the program.
        if (!name.empty() && fileExists(name))
            return raiseUserError(
                OVErrC_FileExists, OV_HERE, "File %s exists with main database.", name.c_str());
    }
    return OVErrC_ok;
}

} // namespace Omvari
