// The choice of the store and the forwarding to it.
#include "LibComms/cloud/ovcloudinstance.h"

#include "LibComms/cloud/ovlocalfile.h"
#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"

#include <ostream>

namespace Omvari {

// Switches between file types by swapping one owned store object and passes each file operation on
// to it. setFileType has to come first, because until it selects type 'l' there is no store and
// the calls fall back to fixed answers. Content then flows from read through hasNewData to
// takeData, and back out through write.
struct OVCloudInstance::Impl
{
    std::unique_ptr<OVCloudFile> m_store; // null when the type has no store
    int m_fileType = 'n'; // a type letter
    std::string m_fileName; // the name last given to setFileType
};

OVCloudInstance::OVCloudInstance()
    : impl(std::make_unique<Impl>())
{
}

// Defaulted here, where Impl and OVCloudFile are complete types, as unique_ptr needs to delete
// them.
OVCloudInstance::~OVCloudInstance() = default;

std::ostream& OVCloudInstance::dump(std::ostream& os, int indent) const
{
    OVDump d("OVCloudInstance", os, indent);
    d.add("impl->m_fileType", static_cast<char>(impl->m_fileType));
    OV_DUMP(d, impl->m_fileName);
    return os;
}

int OVCloudInstance::setFileType(int fileType, const std::string& fileName)
{
    bool newStore = false;
    if (fileType != impl->m_fileType) {
        impl->m_fileType = fileType;
        impl->m_store.reset();
        if (fileType == 'l')
            impl->m_store = std::make_unique<OVLocalFile>(std::string());
        newStore = true;
    }
    // A new store was built with an empty name, so it must get the name even when that is
    // unchanged.
    if (fileName == impl->m_fileName && !newStore)
        return OVErrC_ok;
    impl->m_fileName = fileName;
    if (!impl->m_store)
        return OVErrC_ok;
    impl->m_store->setFileName(fileName);
    try {
        OV_CHECK(impl->m_store->prepare());
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

void OVCloudInstance::setFileName(const std::string& name)
{
    if (impl->m_store)
        impl->m_store->setFileName(name);
}

bool OVCloudInstance::canWrite() const
{
    return impl->m_store && impl->m_store->canWrite();
}

int OVCloudInstance::read()
{
    if (impl->m_store)
        OV_CHECK(impl->m_store->read());
    return OVErrC_ok;
}

bool OVCloudInstance::hasNewData(bool readFirst)
{
    // Without a store the && stops early, so readFirst triggers no read.
    return impl->m_store && impl->m_store->hasNewData(readFirst);
}

std::string OVCloudInstance::takeData()
{
    // An empty string can also be an empty file's content; hasNewData tells the two apart.
    return impl->m_store ? impl->m_store->takeData() : std::string();
}

int OVCloudInstance::write(const std::string& content)
{
    // Without a store the content is dropped and the status is still OVErrC_ok.
    if (impl->m_store)
        OV_CHECK(impl->m_store->write(content));
    return OVErrC_ok;
}

std::string OVCloudInstance::description() const
{
    return impl->m_store ? impl->m_store->description() : "???";
}

std::string OVCloudInstance::statusText() const
{
    return impl->m_store ? impl->m_store->statusText() : "???";
}

bool OVCloudInstance::isCloudType(int fileType)
{
    return fileType == 'i';
}

int OVCloudInstance::validFileType(int fileType)
{
    // 'x' gives 'n', for example; setFileType does not apply this mapping itself.
    return fileType == 'l' || fileType == 'i' ? fileType : 'n';
}

} // namespace Omvari
