// OVFile and OVDirectory: file details and folder scans.
#include "LibCore/fileutils/ovfile.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/fileutils/ovdirectory.h"
#include "LibCore/fileutils/ovfileutils.h"
#include "LibCore/textstr/ovtextstr.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <set>
#include <sstream>
#include <vector>

namespace Omvari {

namespace {
// Records a path's times and size when the path is set, and builds lists of such records for
// folders. A scan drops the former list, then a recursive helper fills it, making a directory
// object for each matching folder and a plain file object for any other match. A recursive scan
// puts the entries of all levels into the one list of the directory scanned; the directory objects
// in it start with empty lists. Later changes on disk show only after the path is set or the scan
// run again.
constexpr std::int64_t noTime = 4294967295LL;

std::int64_t secondsOf(const QDateTime& time)
{
    return time.isValid() ? time.toSecsSinceEpoch() : noTime;
}
} // namespace

// ---------------------------------------------------------------------------
// OVFile
// ---------------------------------------------------------------------------

OVFile::OVFile(const std::string& path)
{
    setPath(path);
}

OVFile::~OVFile() = default;

void OVFile::setPath(const std::string& path)
{
    m_pathName = cleanPath(path, true);
    // Reads the cleaned path, so the details belong to the name that pathName() returns; a missing
    // file gives noTime for both times and size 0.
    const QFileInfo info(toQString(m_pathName));
    m_created = secondsOf(info.birthTime());
    m_modified = secondsOf(info.lastModified());
    // The size wraps at 32 bits and may turn negative: 3221225472 bytes are kept as -1073741824.
    m_size = static_cast<std::int32_t>(static_cast<std::uint32_t>(info.size()));
}

std::ostream& OVFile::dump(std::ostream& os, int indent) const
{
    OVDump d("OVFile", os, indent);
    OV_DUMP(d, m_pathName);
    return os;
}

// ---------------------------------------------------------------------------
// OVDirectory
// ---------------------------------------------------------------------------

struct OVDirectory::Impl
{
    std::string m_filter; // comma-separated name patterns of the last scan
    std::vector<std::unique_ptr<OVFile>> m_file; // entries of the last scan, in the order found

    // Appends the matching entries of folder, then of its subfolders when
    // recursive; visited holds the canonical folders already listed.
    void list(const QString& folder, const QStringList& patterns, bool recursive,
        std::set<QString>& visited)
    {
        const QDir dir(folder);
        const QFileInfoList entries = dir.entryInfoList(
            patterns, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo& info : entries) {
            const std::string path = fromQString(info.filePath());
            if (info.isDir())
                m_file.push_back(std::make_unique<OVDirectory>(path));
            else
                m_file.push_back(std::make_unique<OVFile>(path));
        }
        if (!recursive)
            return;
        // Asked for without the patterns, since a folder whose own name does not match, such as
        // "data" under "*.db", can still hold matching entries.
        const QFileInfoList folders
            = dir.entryInfoList(QStringList(), QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
        for (const QFileInfo& sub : folders) {
            // A link back up the tree, or a second way to a folder, is listed once.
            if (!visited.insert(sub.canonicalFilePath()).second)
                continue;
            list(sub.filePath(), patterns, true, visited);
        }
    }
};

OVDirectory::OVDirectory(const std::string& path)
    : OVFile(path)
    , impl(std::make_unique<Impl>())
{
}

// Defined here, where Impl is complete, as the unique_ptr needs to delete it.
OVDirectory::~OVDirectory() = default;

int OVDirectory::scan(const std::string& filter, bool recursive)
{
    impl->m_filter = filter;
    // Destroys the former entries, so pointers got from entry() do not outlive a new scan.
    impl->m_file.clear();
    QStringList patterns;
    for (std::string piece : splitText(filter, ',')) {
        cleanWhitespace(piece, true, true, true, true);
        patterns << toQString(piece);
    }
    const QString root = toQString(pathName());
    // The root counts as visited from the start, so a link below it that leads back does not list
    // its contents twice.
    std::set<QString> visited { QFileInfo(root).canonicalFilePath() };
    impl->list(root, patterns, recursive, visited);
    // A folder that is missing is no error here; it leaves count() at 0.
    return OVErrC_ok;
}

const std::string& OVDirectory::filter() const
{
    return impl->m_filter;
}

int OVDirectory::count() const
{
    return static_cast<int>(impl->m_file.size());
}

OVFile* OVDirectory::entry(int index) const
{
    // Tested before the cast, which would turn -1 into a huge index.
    if (index < 0 || index >= count())
        return nullptr;
    return impl->m_file[static_cast<std::size_t>(index)].get();
}

std::ostream& OVDirectory::dump(std::ostream& os, int indent) const
{
    OVDump d("OVDirectory", os, indent);
    OV_DUMP(d, impl->m_filter);
    for (int i = 0; i < count(); ++i) {
        std::ostringstream text;
        dumpObject(text, *impl->m_file[static_cast<std::size_t>(i)]);
        d.add("m_file", text.str(), i);
    }
    d.base<OVFile>(*this);
    return os;
}

} // namespace Omvari
