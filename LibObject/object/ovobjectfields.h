// OVObjectFields: one object block of the text form split into its entries, compared and merged by
// tag.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Omvari {

// The entries of one block ("{Class" ... "}"), each kept as the lines it was
// read from, so that a block put together again reads as the original did.
// A tag names a field: the entries that share a tag (repeated members) are
// one field, compared and replaced together.
class OVObjectFields
{
public:
    OVObjectFields();
    ~OVObjectFields();
    OVObjectFields(const OVObjectFields&) = delete;
    OVObjectFields& operator=(const OVObjectFields&) = delete;

    // Splits a whole block; a text that is not one is refused.
    int parse(std::string_view block);
    // The class the block names.
    std::string_view className() const;
    // The fields whose entries differ from before's, in the order this
    // block holds them, then those only before holds.
    std::vector<std::string> changedTags(const OVObjectFields& before) const;
    // A block of the same class holding only the entries of tags.
    std::string blockOf(const std::vector<std::string>& tags) const;
    // This block with each field of tags as fields holds it: its entries
    // take the place of this block's, and a field that fields lacks goes.
    std::string mergedWith(
        const std::vector<std::string>& tags, const OVObjectFields& fields) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
