// OVIdSeq and OVIdList: selections of stored objects, or parts of them, by id and sequence.
#pragma once

#include <iosfwd>
#include <vector>

namespace Omvari {

// One (object id, sequence) pair; a negative sequence stands for the whole object.
class OVIdSeq
{
public:
    OVIdSeq() = default;
    OVIdSeq(int id, int seq)
        : m_id(id)
        , m_seq(seq)
    {
    }
    OVIdSeq(const OVIdSeq& other) = default;
    OVIdSeq& operator=(const OVIdSeq& other) = default;
    virtual ~OVIdSeq() = default;

    virtual std::ostream& dump(std::ostream& os, int indent) const;

    bool operator==(const OVIdSeq& other) const
    {
        return m_id == other.m_id && m_seq == other.m_seq;
    }
    bool operator!=(const OVIdSeq& other) const { return !(*this == other); }

    int m_id = -1; // stored object id; -1 means none
    int m_seq = 0; // sequence within the object; negative: the whole object
};

// An ordered list of pairs.  A pair with a negative sequence is unique per id:
// adding the whole object replaces its parts.
class OVIdList
{
public:
    using const_iterator = std::vector<OVIdSeq>::const_iterator;

    OVIdList() = default;
    OVIdList(const OVIdList& other) = default;
    OVIdList& operator=(const OVIdList& other) = default;
    virtual ~OVIdList() = default;

    virtual std::ostream& dump(std::ostream& os, int indent) const;

    // Same pairs in the same order.
    bool operator==(const OVIdList& other) const { return m_id == other.m_id; }
    bool operator!=(const OVIdList& other) const { return !(*this == other); }

    void add(int id, int seq);
    // The list that adding each pair in turn gives, made in time linear in the pairs.
    static OVIdList fromPairs(const std::vector<OVIdSeq>& pairs);
    // Every pair of the id with that sequence; with a negative seq, every pair of the id.
    void remove(int id, int seq);
    // seq negative: some pair has the id; otherwise a pair of the id with that
    // sequence or standing for the whole object.
    bool contains(int id, int seq) const;
    void clear() { m_id.clear(); }
    int count() const { return static_cast<int>(m_id.size()); }

    // -1 for an index out of range.
    int getId(int index) const;
    int getSeq(int index) const;
    // -1 when the list is empty.
    int getFirstId() const { return getId(0); }
    int getFirstSeq() const { return getSeq(0); }
    // Removes and returns the first pair; (-1, -1) when empty.
    OVIdSeq takeFirst();
    // Ids of all pairs in order, repeated ids included.
    std::vector<int> getIds() const;
    // The pairs in the order of their places in shown (a pair's own place, else the first place
    // of its id), then those shown does not hold, as they are here: a list's rows as it shows
    // them now.  Costs the pairs of both.
    OVIdList inOrderOf(const std::vector<OVIdSeq>& shown) const;

    const_iterator begin() const { return m_id.begin(); }
    const_iterator end() const { return m_id.end(); }

private:
    bool isValidIndex(int index) const { return index >= 0 && index < count(); }

    std::vector<OVIdSeq> m_id; // in the order of adding
};

} // namespace Omvari
