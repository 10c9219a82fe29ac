// OVIdString: building, searching and dumping an id-to-name table.
#include "LibCore/idstring/ovidstring.h"

#include "LibCore/debug/ovdump.h"

namespace Omvari {

// Keeps pairs of id and name in the order added and finds them by id or by position. add does not
// look for duplicates, and indexOfId searches from the front, so the first pair with an id hides
// later ones from it, while idAt and nameAt still reach them by position.
OVIdEntry::OVIdEntry(int id, const std::string& name)
    : m_id(id)
    , m_name(name)
{
}

OVIdEntry::OVIdEntry(const OVIdEntry& other) = default;

OVIdEntry& OVIdEntry::operator=(const OVIdEntry& other) = default;

OVIdEntry::~OVIdEntry() = default;

std::ostream& OVIdEntry::dump(std::ostream& os, int indent) const
{
    OVDump d("OVIdEntry", os, indent);
    OV_DUMP(d, m_id);
    OV_DUMP(d, m_name);
    return os;
}

OVIdString::OVIdString() = default;

OVIdString::~OVIdString() = default;

std::ostream& OVIdString::dump(std::ostream& os, int indent) const
{
    OVDump d("OVIdString", os, indent);
    d.addObjects("m_entry", m_entry);
    return os;
}

void OVIdString::add(int id, const std::string& name)
{
    m_entry.emplace_back(id, name);
}

int OVIdString::count() const
{
    return static_cast<int>(m_entry.size());
}

int OVIdString::indexOfId(int id) const
{
    for (int i = 0; i < count(); ++i) {
        if (m_entry[i].id() == id)
            return i;
    }
    return -1;
}

int OVIdString::idAt(int position) const
{
    // A pair may itself hold the id -1, so this result alone does not prove that the position is
    // out of range.
    return isPosition(position) ? m_entry[position].id() : -1;
}

std::string OVIdString::nameAt(int position) const
{
    return isPosition(position) ? m_entry[position].name() : std::string();
}

bool OVIdString::isPosition(int position) const
{
    return position >= 0 && position < count();
}

} // namespace Omvari
