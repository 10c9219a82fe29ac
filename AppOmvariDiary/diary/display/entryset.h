// EntrySet: a titled list of entry ids with titled sub-sets, held by value.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>

namespace Omvari {

// What the summary hands to the views: ids only, looked up in the plan by the
// reader.  A set owns its sub-sets outright; copies are deep and share nothing.
class EntrySet
{
public:
    EntrySet();
    EntrySet(const EntrySet& other);
    EntrySet& operator=(const EntrySet& other);
    virtual ~EntrySet();

    virtual std::ostream& dump(std::ostream& os, int indent) const;

    const std::string& getTitle() const;
    void setTitle(const std::string& title);

    // Ids keep the order added; the same id may come twice.
    void addEntry(int id);
    int getEntryCount() const;
    // The caller keeps 0 <= index < getEntryCount().
    int getEntry(int index) const;

    // Appends a copy of set.
    void addSubSet(const EntrySet& set);
    int getSubSetCount() const;
    // The caller keeps 0 <= index < getSubSetCount().
    EntrySet& getSubSet(int index);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
