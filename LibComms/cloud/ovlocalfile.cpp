// The local store: change detection, whole-file reads and crash-safe writes.
#include "LibComms/cloud/ovlocalfile.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/fileutils/ovfileio.h"
#include "LibCore/fileutils/ovfileutils.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovqdatetime.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <ostream>

namespace Omvari {

namespace {

// Line ends follow the platform's text mode; elsewhere the bytes stay as
// they are (Qt's text mode would drop every carriage return on reading).
#ifdef Q_OS_WIN
constexpr QIODevice::OpenMode textMode = QIODevice::Text;
#else
constexpr QIODevice::OpenMode textMode = QIODevice::NotOpen;
#endif

// What tells one state of a file from another.  File times are coarse (a
// whole second on some file systems, a clock tick on others), so two writes of
// the same size can share one; the digest of the content tells them apart.
struct FileStamp
{
    qint64 size = -1;
    qint64 modifiedMs = 0;
    QByteArray digest;
    bool operator==(const FileStamp& other) const
    {
        return size == other.size && modifiedMs == other.modifiedMs && digest == other.digest;
    }
};

QByteArray digestOf(const char* data, qint64 size)
{
    return QCryptographicHash::hash(
        QByteArray::fromRawData(data, static_cast<int>(size)), QCryptographicHash::Sha1);
}

// Reads the file to its end; false, with the read stopped, once it holds
// more than OVLocalFile::MaxReadSize bytes.
bool readBounded(QFile& file, QByteArray& out)
{
    constexpr qint64 chunk = 1 << 20;
    for (;;) {
        const QByteArray part = file.read(chunk);
        if (part.isEmpty())
            return true;
        if (out.size() + part.size() > OVLocalFile::MaxReadSize)
            return false;
        out.append(part);
    }
}

int tooLarge(const std::string& path)
{
    return raiseUserError(OVErrC_FileRead, OV_HERE,
        "The file %s was not read: it is not a regular file of at most 1 GiB.", path.c_str());
}

FileStamp stampOf(const QFileInfo& info, const QByteArray& digest)
{
    return { info.size(), info.lastModified().toMSecsSinceEpoch(), digest };
}

} // namespace

struct OVLocalFile::Impl
{
    // The file's modification time as of this store's last read or write;
    // infinite while the store has none.
    OVDate m_lastMod = OVDate::infinite();
    FileStamp m_stamp; // the file as last read or written; meaningful while m_lastMod is valid
};

OVLocalFile::OVLocalFile(const std::string& fileName)
    : impl(std::make_unique<Impl>())
{
    OVDate beginning;
    beginning.setBeginning();
    setHoldTime(beginning);
    setCanWrite(true);
    setFileName(fileName);
}

OVLocalFile::~OVLocalFile() = default;

std::ostream& OVLocalFile::dump(std::ostream& os, int indent) const
{
    OVDump d("OVLocalFile", os, indent);
    OV_DUMP(d, impl->m_lastMod);
    d.base<OVCloudFile>(*this);
    return os;
}

void OVLocalFile::setFileName(const std::string& name)
{
    if (name == fileName())
        return;
    OVCloudFile::setFileName(name);
    impl->m_lastMod.setInfinite();
}

int OVLocalFile::read()
{
    const std::string& path = fileName();
    if (path.empty() || !fileExists(path))
        return OVErrC_ok;
    // The time is taken before the content: a change during the read then
    // shows as one more change next time instead of being lost.
    const QFileInfo info(toQString(path));
    FileStamp stamp = stampOf(info, QByteArray());
    // A device or a pipe may never end, and a file that claims no size may
    // yield any amount.
    if (!info.isFile() || info.size() > MaxReadSize)
        return tooLarge(path);
    QFile file(toQString(path));
    if (!file.open(QIODevice::ReadOnly | textMode))
        return raiseUserError(OVErrC_FileRead, OV_HERE, "Could not open the file %s", path.c_str());
    QByteArray bytes;
    if (!readBounded(file, bytes))
        return tooLarge(path);
    if (file.error() != QFileDevice::NoError)
        return raiseUserError(
            OVErrC_FileRead, OV_HERE, "Could not read from the file %s", path.c_str());
    stamp.digest = digestOf(bytes.constData(), bytes.size());
    if (impl->m_lastMod.isValid() && stamp == impl->m_stamp)
        return OVErrC_ok;

    std::string content(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    if (!content.empty() && content.back() != '\n')
        content += '\n';
    OV_CHECK(setData(content));
    impl->m_lastMod = fromQDateTime(info.lastModified());
    impl->m_stamp = stamp;
    return OVErrC_ok;
}

int OVLocalFile::write(const std::string& content)
{
    const std::string& path = fileName();
    OV_CHECK(OVFileIO::replaceDurably(path, content));
    clearData();

    const QFileInfo info(toQString(path));
    impl->m_stamp = stampOf(info, digestOf(content.data(), static_cast<qint64>(content.size())));
    impl->m_lastMod = fromQDateTime(info.lastModified());
    const OVDate now = OVDate::now();
    if (now > impl->m_lastMod)
        impl->m_lastMod = now;
    return OVErrC_ok;
}

std::string OVLocalFile::description() const
{
    return "File: " + fileNamePart(fileName());
}

std::string OVLocalFile::statusText() const
{
    return "Reading from " + fileName() + ", which was last changed at "
        + impl->m_lastMod.format("%C") + ".";
}

} // namespace Omvari
