// The store base: file names, the write hold and the content waiting to be taken.
#include "LibComms/cloud/ovcloudfile.h"

#include "LibComms/thread/ovmutex.h"
#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibDate/date/ovdate.h"

#include <ostream>

namespace Omvari {

namespace {
// Length of the write hold that starts at the hold time.
constexpr int writeHoldSeconds = 30;
} // namespace

struct OVCloudFile::Impl
{
    std::string m_fileName; // path of the stored file
    std::string m_attrFile; // m_fileName + ".attr"; shown, never used
    bool m_canWrite = false; // whether the store may write at all
    OVDate m_holdTime; // start of the write hold
    bool m_newData = false; // m_data holds content not yet taken; under m_mutex
    std::string m_data; // that content; under m_mutex
    mutable OVMutex m_mutex; // guards m_data and m_newData only
};

OVCloudFile::OVCloudFile()
    : impl(std::make_unique<Impl>())
{
    impl->m_holdTime = OVDate::now();
}

OVCloudFile::~OVCloudFile() = default;

std::ostream& OVCloudFile::dump(std::ostream& os, int indent) const
{
    OVMutexLocker hold(&impl->m_mutex);
    OVDump d("OVCloudFile", os, indent);
    OV_DUMP(d, impl->m_fileName);
    OV_DUMP(d, impl->m_attrFile);
    OV_DUMP(d, impl->m_canWrite);
    OV_DUMP(d, impl->m_newData);
    OV_DUMP(d, impl->m_data);
    return os;
}

int OVCloudFile::prepare()
{
    return OVErrC_ok;
}

void OVCloudFile::setFileName(const std::string& name)
{
    impl->m_fileName = name;
    impl->m_attrFile = name + ".attr";
}

int OVCloudFile::read()
{
    return OVErrC_ok;
}

int OVCloudFile::write(const std::string&)
{
    return OVErrC_ok;
}

std::string OVCloudFile::description() const
{
    return "???";
}

std::string OVCloudFile::statusText() const
{
    return "???";
}

bool OVCloudFile::canWrite() const
{
    // A hold time in the future holds writes until 30 seconds after it.
    if ((OVDate::now() - impl->m_holdTime) < writeHoldSeconds)
        return false;
    return impl->m_canWrite;
}

bool OVCloudFile::hasNewData(bool readFirst)
{
    if (readFirst)
        read();
    OVMutexLocker hold(&impl->m_mutex);
    return impl->m_newData;
}

std::string OVCloudFile::takeData()
{
    OVMutexLocker hold(&impl->m_mutex);
    std::string content;
    content.swap(impl->m_data);
    impl->m_newData = false;
    return content;
}

int OVCloudFile::setData(const std::string& content)
{
    OVMutexLocker hold(&impl->m_mutex);
    impl->m_data = content;
    impl->m_newData = true;
    return OVErrC_ok;
}

void OVCloudFile::clearData()
{
    OVMutexLocker hold(&impl->m_mutex);
    impl->m_data.clear();
    impl->m_newData = false;
}

const std::string& OVCloudFile::fileName() const
{
    return impl->m_fileName;
}

void OVCloudFile::setCanWrite(bool canWrite)
{
    impl->m_canWrite = canWrite;
}

void OVCloudFile::setHoldTime(const OVDate& holdTime)
{
    impl->m_holdTime = holdTime;
}

} // namespace Omvari
