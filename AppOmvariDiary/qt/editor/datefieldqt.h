// Date fields of the planner's forms: the day a typed text gives, or a user error naming the field.
#pragma once

#include <string>

class QObject;
class QWidget;

namespace Omvari {

class OVDate;
class OVLineEditQt;

// The date that field's text gives, read as typed (OVDate::readTyped).  An
// empty text gives the open (infinite) date, or the user error "The <name> is
// empty." when required.  A text that does not read gives the user error
// "The <name> "<text>" is not a date."; one that names no date
// ("31/02/2027") says why after a colon.  A long text is quoted by its head
// (refusedValueText).
int readDateField(const OVLineEditQt* field, const std::string& name, bool required, OVDate& out);

// The locale's full date-and-time form with the year in full, so that the
// text reads back as the same day whatever the century.
std::string fullYearDateTimeFormat();

// Opens the day chooser on the day that field shows; the chosen text goes to
// the receiver's slot (a SLOT() signature).
int chooseDayFor(const OVLineEditQt* field, QObject* receiver, const char* slot, QWidget* parent);

} // namespace Omvari
