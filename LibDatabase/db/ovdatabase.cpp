// OVDatabase: the application identity of the file and the change counts.
#include "LibDatabase/db/ovdatabase.h"

namespace Omvari {

struct OVDatabase::Impl
{
    std::string m_appType; // the application data type, compared when a file opens
    int m_appFileVersion = 0; // application file version stored in the header
    int m_lastStructureChange = 0; // change count of the last structure change
};

OVDatabase::OVDatabase(const std::string& appType)
    : impl(std::make_unique<Impl>())
{
    impl->m_appType = appType;
}

OVDatabase::~OVDatabase() = default;

const std::string& OVDatabase::getAppType() const
{
    return impl->m_appType;
}

int OVDatabase::getAppFileVersion() const
{
    return impl->m_appFileVersion;
}

int OVDatabase::getLastChangeCount() const
{
    return getLastUpdate();
}

int OVDatabase::getLastStructureChange() const
{
    return impl->m_lastStructureChange;
}

void OVDatabase::setLastStructureChange(const OVDBObject* object)
{
    if (object)
        impl->m_lastStructureChange = object->getLastUpdate();
}

} // namespace Omvari
