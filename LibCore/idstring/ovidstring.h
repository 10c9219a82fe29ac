// OVIdString: an ordered table of (id, name) pairs offered as a choice.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace Omvari {

// One choice: its id (-1 when not given) and the name shown for it.
class OVIdEntry
{
public:
    OVIdEntry(int id, const std::string& name);
    OVIdEntry(const OVIdEntry& other);
    OVIdEntry& operator=(const OVIdEntry& other);
    virtual ~OVIdEntry();

    virtual std::ostream& dump(std::ostream& os, int indent) const;

    int id() const { return m_id; }
    const std::string& name() const { return m_name; }

private:
    int m_id; // the value reported back when chosen
    std::string m_name; // 8-bit text; the widget layer reads it as Latin-1
};

// Pairs in insertion order; neither ids nor names need be unique.  A builder
// that must not repeat an id asks indexOfId before add.
class OVIdString
{
public:
    OVIdString();
    virtual ~OVIdString();

    virtual std::ostream& dump(std::ostream& os, int indent) const;

    void add(int id, const std::string& name);
    int count() const;
    // Position of the first pair with the id, or -1.
    int indexOfId(int id) const;
    // -1 / the empty text for a position outside 0 .. count - 1.
    int idAt(int position) const;
    std::string nameAt(int position) const;

private:
    bool isPosition(int position) const;

    std::vector<OVIdEntry> m_entry; // the pairs, in the order added
};

} // namespace Omvari
