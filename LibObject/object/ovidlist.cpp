// OVIdSeq and OVIdList: adding, removing and looking up (id, sequence) pairs.
#include "LibObject/object/ovidlist.h"

#include "LibCore/debug/ovdump.h"

#include <algorithm>
#include <sstream>

namespace Omvari {

std::ostream& OVIdSeq::dump(std::ostream& os, int indent) const
{
    OVDump d("OVIdSeq", os, indent);
    OV_DUMP(d, m_id);
    OV_DUMP(d, m_seq);
    return os;
}

std::ostream& OVIdList::dump(std::ostream& os, int indent) const
{
    OVDump d("OVIdList", os, indent);
    for (int i = 0; i < count(); ++i) {
        std::ostringstream pair;
        dumpObject(pair, m_id[static_cast<size_t>(i)]);
        d.add("m_id", pair.str(), i);
    }
    return os;
}

void OVIdList::add(int id, int seq)
{
    if (seq < 0) {
        remove(id, -1);
        m_id.emplace_back(id, seq);
        return;
    }
    for (OVIdSeq& pair : m_id) {
        if (pair.m_id != id)
            continue;
        if (pair.m_seq < 0) {
            pair.m_seq = seq; // the whole object narrows to this part
            return;
        }
        if (pair.m_seq == seq)
            return;
    }
    m_id.emplace_back(id, seq);
}

void OVIdList::remove(int id, int seq)
{
    m_id.erase(std::remove_if(m_id.begin(), m_id.end(),
                   [id, seq](const OVIdSeq& pair) {
                       return pair.m_id == id && (seq < 0 || pair.m_seq == seq);
                   }),
        m_id.end());
}

bool OVIdList::contains(int id, int seq) const
{
    return std::any_of(m_id.begin(), m_id.end(), [id, seq](const OVIdSeq& pair) {
        return pair.m_id == id && (seq < 0 || pair.m_seq == seq || pair.m_seq < 0);
    });
}

int OVIdList::getId(int index) const
{
    return isValidIndex(index) ? m_id[static_cast<size_t>(index)].m_id : -1;
}

int OVIdList::getSeq(int index) const
{
    return isValidIndex(index) ? m_id[static_cast<size_t>(index)].m_seq : -1;
}

OVIdSeq OVIdList::takeFirst()
{
    if (m_id.empty())
        return OVIdSeq(-1, -1);
    const OVIdSeq first = m_id.front();
    m_id.erase(m_id.begin());
    return first;
}

std::vector<int> OVIdList::getIds() const
{
    std::vector<int> ids;
    ids.reserve(m_id.size());
    for (const OVIdSeq& pair : m_id)
        ids.push_back(pair.m_id);
    return ids;
}

} // namespace Omvari
