// OVIdSeq and OVIdList: adding, removing and looking up (id, sequence) pairs.
#include "LibObject/object/ovidlist.h"
#include "LibObject/object/ovidlookup.h"

#include "LibCore/debug/ovdump.h"

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <unordered_map>

namespace Omvari {

// Keeps an ordered list of id and sequence pairs, in which a negative sequence stands for the
// whole object and any other for one part. add and fromPairs hold an id either as one whole pair
// or as distinct parts, not both. contains, remove and OVIdLookup take a negative sequence
// argument to mean any pair of that id. OVIdLookup gathers the sequences by id for repeated
// queries and does not follow later changes to the list.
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
    // Adding the whole object replaces its parts and goes to the end: (5,1) (7,2) (5,3) with
    // add(5,-1) becomes (7,2) (5,-1). A following add(5,4) changes that last pair in place to
    // (5,4).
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

// Gives the same result as adding the pairs one by one, but compares each pair only with those of
// its own id instead of scanning the list. For example, (5,1) (7,2) (5,-1) (5,3) gives (7,2)
// (5,3).
OVIdList OVIdList::fromPairs(const std::vector<OVIdSeq>& pairs)
{
    std::vector<OVIdSeq> added;
    std::vector<bool> removed; // by place in added
    std::unordered_map<int, std::vector<std::size_t>> placesOf; // each id's pairs still there
    for (const OVIdSeq& pair : pairs) {
        std::vector<std::size_t>& places = placesOf[pair.m_id];
        if (pair.m_seq < 0) {
            // Marked and not erased, because placesOf holds indexes into added that an erase would
            // shift.
            for (std::size_t at : places)
                removed[at] = true;
            places.clear();
        } else {
            // As add: the whole object narrows to this part, and a pair already there stays.
            const auto same = std::find_if(places.begin(), places.end(), [&](std::size_t at) {
                return added[at].m_seq < 0 || added[at].m_seq == pair.m_seq;
            });
            if (same != places.end()) {
                added[*same].m_seq = pair.m_seq;
                continue;
            }
        }
        places.push_back(added.size());
        added.push_back(pair);
        removed.push_back(false);
    }
    OVIdList list;
    list.m_id.reserve(added.size());
    for (std::size_t i = 0; i < added.size(); ++i) {
        if (!removed[i])
            list.m_id.push_back(added[i]);
    }
    return list;
}

// A part goes only on an exact match: remove(5,2) leaves a whole pair (5,-1) in place, although
// contains(5,2) is true for it.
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

// The -1 for an index out of range can also be the sequence of a whole object, so the index has to
// be tested to tell them apart.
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

// Gives one id per pair in list order, so an id held with several parts is repeated.
std::vector<int> OVIdList::getIds() const
{
    std::vector<int> ids;
    ids.reserve(m_id.size());
    for (const OVIdSeq& pair : m_id)
        ids.push_back(pair.m_id);
    return ids;
}

// Sorts by place in shown: the exact pair's place, else the first place of the id, else the end.
// With shown (7,1) (5,2) (5,3), the list (9,-1) (5,3) (5,-1) (7,1) gets places 3, 2, 1, 0 and
// comes out as (7,1) (5,-1) (5,3) (9,-1).
OVIdList OVIdList::inOrderOf(const std::vector<OVIdSeq>& shown) const
{
    const auto keyOf = [](const OVIdSeq& pair) {
        // The casts to 32 bits come before widening; otherwise a sequence of -1 would be
        // sign-extended and overwrite the id in the upper half.
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(pair.m_id)) << 32)
            | static_cast<std::uint32_t>(pair.m_seq);
    };
    std::unordered_map<std::uint64_t, std::size_t> placeOfPair;
    std::unordered_map<int, std::size_t> placeOfId;
    for (std::size_t place = 0; place < shown.size(); ++place) {
        // emplace keeps the existing entry, so a repeated pair or id counts at its first place.
        placeOfPair.emplace(keyOf(shown[place]), place);
        placeOfId.emplace(shown[place].m_id, place);
    }
    const auto placeOf = [&](const OVIdSeq& pair) {
        const auto byPair = placeOfPair.find(keyOf(pair));
        if (byPair != placeOfPair.end())
            return byPair->second;
        const auto byId = placeOfId.find(pair.m_id);
        return byId != placeOfId.end() ? byId->second : shown.size();
    };
    std::vector<std::pair<std::size_t, OVIdSeq>> placed;
    placed.reserve(m_id.size());
    for (const OVIdSeq& pair : m_id)
        placed.emplace_back(placeOf(pair), pair);
    // Has to be stable so that pairs with equal places, such as those not in shown, keep their
    // order from this list.
    std::stable_sort(placed.begin(), placed.end(),
        [](const auto& a, const auto& b) { return a.first < b.first; });
    OVIdList ordered;
    ordered.m_id.reserve(placed.size());
    for (const auto& pair : placed)
        ordered.m_id.push_back(pair.second);
    return ordered;
}

OVIdLookup::OVIdLookup(const OVIdList& list)
{
    for (const OVIdSeq& pair : list)
        m_seqs[pair.m_id].push_back(pair.m_seq);
}

bool OVIdLookup::contains(int id, int seq) const
{
    const auto found = m_seqs.find(id);
    if (found == m_seqs.end())
        return false;
    // An id enters the map only together with a sequence, so finding it already proves that a pair
    // exists.
    if (seq < 0)
        return true;
    return std::any_of(found->second.begin(), found->second.end(),
        [seq](int held) { return held == seq || held < 0; });
}

} // namespace Omvari
