// OVDatabase: the plan file's names and companion files, kept by its storage.
#include "LibDatabase/db/database/ovdatabase.h"

#include "LibCore/error/overror.h"
#include "LibDatabase/db/database/ovdatabase_p.h"

namespace Omvari {

// Passes companion-file naming, lookup and removal on to the storage class; the two path makers
// use no state of this database.
std::string OVDatabase::makePartPath(const std::string& path, bool usePartDirectory)
{
    return OVDBStorage::makePartPath(path, usePartDirectory);
}

std::string OVDatabase::makePartialPath(const std::string& path)
{
    return OVDBStorage::makePartialPath(path);
}

void OVDatabase::setFileName(const std::string& path)
{
    impl->m_storage.setFileName(path);
}

bool OVDatabase::hasPartialFile(const std::string& path) const
{
    return impl->m_storage.hasPartialFile(path);
}

bool OVDatabase::partialFileKeepsSteps() const
{
    // The lookup runs only when the storage is not starting a new partial file.
    return impl->m_storage.startsNewPartialFile() || hasPartialFile(std::string());
}

int OVDatabase::removeSessionFiles(bool keepPartial, bool remove)
{
    // Refuses a read-only database before any file is touched, so open() skips this call for
    // read-only plans.
    OV_CHECK(checkNotReadOnly());
    return impl->m_storage.removeSessionFiles(keepPartial, remove);
}

} // namespace Omvari
