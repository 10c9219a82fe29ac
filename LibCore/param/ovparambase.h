// OVParamBase, a named parameter with its values, and OVParamSet, a list of them.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace Omvari {

// A named setting: an option or positional value of the command line, a line
// of a parameter file, an environment variable or a stored setting.  Its
// values come from one source at a time: a value from a new source replaces
// every earlier value, so sources applied later win.  The bound caller
// variables (targets) are not owned; copies share them.
class OVParamBase
{
public:
    OVParamBase(const std::string& name = std::string(),
        const std::string& description = std::string(), bool multipleValues = false,
        bool mandatory = false);
    OVParamBase(const OVParamBase& other);
    OVParamBase& operator=(const OVParamBase& other);
    virtual ~OVParamBase();

    virtual std::ostream& dump(std::ostream& os, int indent) const;
    virtual int validate();

    // Empties texts, flags, values and targets and takes a new change stamp.
    void reset();

    const std::string& name() const;
    const std::string& description() const;
    const std::string& latestSource() const;
    bool multipleValues() const;
    bool mandatory() const;
    bool hidden() const;
    void setHidden(bool hidden);

    int valueCount() const;
    // The value at index, or a shared empty text outside 0..count-1.
    const std::string& valueAt(int index) const;
    const std::vector<std::string>& values() const;

    // Appends value from source; a different source, or a single-valued
    // parameter, first drops every earlier value.
    void setValue(const std::string& value, const std::string& source);
    // For multi-valued parameters whose values are "tag=value" entries.
    int setTaggedValue(const std::string& tag, const std::string& value);
    // The value part of the first entry with that tag; empty when none.
    std::string taggedValue(const std::string& tag) const;
    // Appends the variable's text from the source "Environment"; the new
    // change stamp, or 0 when the variable is not set.
    int readEnvironment(const std::string& variable);
    // Drops the values and the source, without a change stamp.
    void clearValues();
    // Copies the values into the bound targets; without values they keep
    // what the caller put there.
    void updateTarget();
    // One parameter-file line per value: name, "=", the value (line breaks
    // escaped, see escapeParamValue) and a line end.
    int writeValues(std::ostream& os) const;

    bool changedSince(int stamp) const;
    int changeStamp() const { return m_changeStamp; }
    // Advances the process-wide change counter and returns it.
    static int nextChangeStamp();

protected:
    std::string* m_stringTarget = nullptr; // receives the first value
    std::vector<std::string>* m_listTarget = nullptr; // receives all values
    bool* m_flagTarget = nullptr; // set true when there is a value

private:
    void takeChangeStamp();

    struct Impl;
    std::unique_ptr<Impl> impl;
    int m_changeStamp = 0; // change counter at the last change
};

// Values are stored one per line, so a value can never add lines of its own:
// line feeds and carriage returns become "%0A" and "%0D", and a "%" that
// would read as one of those escapes (or as "%25") becomes "%25".  Every other
// byte, other "%" included, is written as it is, so values without line
// breaks keep the form files have always had.
std::string escapeParamValue(const std::string& value);
std::string unescapeParamValue(const std::string& text);

// A flat list of plain parameter copies, looked up by exact name.
class OVParamSet
{
public:
    OVParamSet();
    OVParamSet(const OVParamSet& other);
    OVParamSet& operator=(const OVParamSet& other);
    virtual ~OVParamSet();

    virtual std::ostream& dump(std::ostream& os, int indent) const;

    // Appends a copy unless a parameter of that name is present.
    void add(const OVParamBase& param);
    OVParamBase* find(const std::string& name) const;
    // OVParamBase::setValue on the named parameter; nothing when absent.
    void setValue(const std::string& name, const std::string& value, const std::string& source);
    int count() const;
    // Null outside 0..count-1.
    OVParamBase* at(int index) const;
    void updateTargets();
    void clear();

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
