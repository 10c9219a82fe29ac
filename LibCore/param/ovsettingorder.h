// SettingOrder: which change of each part of the settings the settings file holds.
#pragma once

#include <iosfwd>
#include <map>
#include <string>

namespace Omvari {

// Every change this version makes of a part of the settings (a whole setting,
// or one path's entries in a list kept in a setting) gives the part a new mark,
// kept in the file on one line.  A copy that changes a part notes the mark the
// part had when it made its change: the change was made after the copy had
// read every change of the part the file holds as long as the file still
// holds that mark.  No clock takes part: what decides is what each copy had
// seen.  The line is read and written as it stands; only the marks of the parts
// that change are looked up and replaced.
class SettingOrder
{
public:
    // The name of the line in the settings file: one the version before does
    // not know, and keeps as it is.
    static const char* lineName();

    // What the mark of a part is kept under: the part's name ("w:tag" for a
    // whole setting, "p:tag|path" or "s:tag|path" for a path's entries), made short.
    static std::string idOf(const std::string& partName);
    // A new mark for a change made over a part that had the mark seen (empty: none).
    static std::string nextMark(const std::string& seen);
    // Whether text reads as a mark.
    static bool isMark(const std::string& text);

    // Forgets what was read and changed, for a new read of the file.
    void clear();
    // Takes the marks of a line of the file, as it stands.
    void addLine(const std::string& entries);
    // The mark the part of id has; empty when it has none.
    std::string markOf(const std::string& id) const;
    // Gives the part of id the mark (empty: the part is gone, and its mark with it).
    void setMark(const std::string& id, const std::string& mark);
    // Writes the line, the marks read with those set since in their place; the
    // line as written is then the one read.
    void write(std::ostream& out);

private:
    std::string m_read; // the marks as read, each after a ','
    std::map<std::string, std::string> m_set; // by id: set since the read, empty for gone
};

} // namespace Omvari
