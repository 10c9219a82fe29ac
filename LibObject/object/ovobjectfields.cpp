// OVObjectFields: splitting an object block into its entries, and comparing and merging them by
// tag.
#include "LibObject/object/ovobjectfields.h"

#include "LibCore/error/overror.h"
#include "LibObject/object/ovserialisation.h"

#include <algorithm>

namespace Omvari {

// Splits the text block of one object into its open line, its entries and its close line, and
// compares or rebuilds blocks from these pieces without creating the object. A successful parse
// has to come first: until then the other methods work on empty texts and no entries. Each entry
// keeps its raw lines beside its unescaped tag, so tags compare in one form while output repeats
// the input unchanged. Entries with equal tags form one field, and plain values all share the
// empty tag.
struct OVObjectFields::Impl
{
    struct Entry
    {
        std::string tag; // as read: unescaped
        std::string text; // the entry's lines, as in the block
    };
    std::string open; // the open line, "{" and the class, with its line feed
    std::string close; // the close line
    std::vector<Entry> entries; // in the block's order

    // Every entry of the field, one after another.
    std::string fieldText(const std::string& tag) const
    {
        // Empty only when no entry has the tag, since a stored entry holds at least its line feed.
        std::string text;
        for (const Entry& entry : entries) {
            if (entry.tag == tag)
                text += entry.text;
        }
        return text;
    }
    bool holds(const std::string& tag) const
    {
        return std::any_of(
            entries.begin(), entries.end(), [&](const Entry& entry) { return entry.tag == tag; });
    }
};

OVObjectFields::OVObjectFields()
    : impl(std::make_unique<Impl>())
{
}

OVObjectFields::~OVObjectFields() = default;

int OVObjectFields::parse(std::string_view block)
{
    // Filled aside and moved into place at the end, so a failed parse leaves the earlier contents
    // as they were.
    Impl fresh;
    OVTextLines lines(block);
    std::string_view line;
    if (!lines.next(line) || line.empty() || line[0] != '{')
        return raiseInternalError(
            OVErrC_FileInvalid, OV_HERE, "%s", "An object block does not begin with its class.");
    fresh.open.assign(block.substr(0, lines.position()));
    OVEntryStore store;
    OVEntryView entry;
    for (;;) {
        // Taken before the read, so the piece cut from the block spans the whole entry, including
        // the nested block of a member.
        const size_t start = lines.position();
        const int status = readEntryView(lines, entry, store);
        OV_CHECK(status);
        // The close line and the end of the text give the same status; only the cursor's exhausted
        // state tells them apart.
        if (status == OVErrC_okEndOfRecord) {
            if (lines.exhausted())
                return raiseInternalError(
                    OVErrC_FileInvalid, OV_HERE, "%s", "An object block is not closed.");
            fresh.close.assign(block.substr(start, lines.position() - start));
            break;
        }
        fresh.entries.push_back(
            { std::string(entry.tag), std::string(block.substr(start, lines.position() - start)) });
    }
    *impl = std::move(fresh);
    return OVErrC_ok;
}

std::string_view OVObjectFields::className() const
{
    std::string_view name(impl->open);
    // The min keeps this valid before a parse, when the open line is empty. "{DayType" with its
    // line end gives "DayType", a view that lasts only while the open line is unchanged.
    name.remove_prefix(std::min<size_t>(1, name.size()));
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r'))
        name.remove_suffix(1);
    return name;
}

std::vector<std::string> OVObjectFields::changedTags(const OVObjectFields& before) const
{
    std::vector<std::string> tags;
    const auto note = [&](const std::string& tag) {
        if (std::find(tags.begin(), tags.end(), tag) != tags.end())
            return;
        // A tag held on one side only compares with an empty text and so counts as changed. Moving
        // a field among others is no change, but swapping two entries of the same tag is.
        if (impl->fieldText(tag) != before.impl->fieldText(tag))
            tags.push_back(tag);
    };
    for (const Impl::Entry& entry : impl->entries)
        note(entry.tag);
    for (const Impl::Entry& entry : before.impl->entries)
        note(entry.tag);
    return tags;
}

std::string OVObjectFields::blockOf(const std::vector<std::string>& tags) const
{
    std::string text = impl->open;
    // Entries come out in this block's order, whatever the order of tags; tags not held here are
    // passed over.
    for (const Impl::Entry& entry : impl->entries) {
        if (std::find(tags.begin(), tags.end(), entry.tag) != tags.end())
            text += entry.text;
    }
    return text + impl->close;
}

std::string OVObjectFields::mergedWith(
    const std::vector<std::string>& tags, const OVObjectFields& fields) const
{
    const auto isMerged = [&](const std::string& tag) {
        return std::find(tags.begin(), tags.end(), tag) != tags.end();
    };
    // With entries a=1, b=2, a=3 here, tags a and c, and a=9, c=5 in fields, the result is a=9,
    // b=2, c=5: the second a is dropped and c goes last.
    std::vector<std::string> placed;
    std::string text = impl->open;
    for (const Impl::Entry& entry : impl->entries) {
        if (!isMerged(entry.tag)) {
            text += entry.text;
            continue;
        }
        // The field's new entries stand where its first old one stood.
        if (std::find(placed.begin(), placed.end(), entry.tag) != placed.end())
            continue;
        placed.push_back(entry.tag);
        text += fields.impl->fieldText(entry.tag);
    }
    // Fields new to this block go just before the close line, in the order of tags. Each tag must
    // be listed once, as changedTags does, or its entries are added twice.
    for (const std::string& tag : tags) {
        if (!impl->holds(tag))
            text += fields.impl->fieldText(tag);
    }
    return text + impl->close;
}

} // namespace Omvari
