// Field labels and the quoted head of a text a field refused, as people read them.
#pragma once

#include <string>

namespace Omvari {

// A field's name as people read it: its tag with each underscore a blank
// ("Due_Date" reads "Due Date"), as a form labels the field and as a reason
// for refusing its text names it.
std::string fieldLabel(const std::string& tag);

// A refused text as its reason quotes it: whole when short, else its first
// characters (textHead) and how many more follow, so that the reason for a
// long paste still reads in a line or two.
std::string refusedValueText(const std::string& text);

// Why field (as its label names it) refuses text, no value of its kind
// ("date", "duration"): the reader's reason when it gave one.  Every typed
// field, in the entry and in a dialog, gives its reason in these words.
std::string refusalText(
    const std::string& field, const std::string& text, const char* kind, const std::string& why);

} // namespace Omvari
