// Date fields of the planner's forms: the day a typed text gives, or a user error naming the field.
#pragma once

#include <memory>
#include <string>

#include "LibDate/date/ovtimezone.h"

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
// (refusedValueText).  A text that names no zone is read in zone (shownZone:
// the one the field's date was shown in).
int readDateField(const OVLineEditQt* field, const std::string& name, bool required, OVDate& out,
    int zone = OVZoneDefault);

// What a date field was filled with: the date the program holds and the text
// shown for it.  The field's text is read only once it is another text, which
// the user typed or picked: a shown form (a two-digit year, a zone left
// unnamed, no microseconds) may read back as another day or century, and a
// field the user did not change gives back the date it was filled with.
class HeldDateField
{
public:
    HeldDateField();
    ~HeldDateField();
    HeldDateField(const HeldDateField&) = delete;
    HeldDateField& operator=(const HeldDateField&) = delete;

    // Shows text in field and holds date as what it stands for; a null date
    // holds nothing.
    void show(OVLineEditQt* field, const OVDate& date, const std::string& text);
    // The held date while field, the one shown in, still shows that text;
    // else its text as readDateField reads it in the zone the held date was
    // shown in, a refused text taking the focus so that the user sees which
    // field the reason is about.
    int read(OVLineEditQt* field, const std::string& name, bool required, OVDate& out) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

// The locale's full date-and-time form with the year in full, so that the
// text reads back as the same day whatever the century.
std::string fullYearDateTimeFormat();

// Opens the day chooser on the day that field shows; the chosen text goes to
// the receiver's slot (a SLOT() signature).
int chooseDayFor(const OVLineEditQt* field, QObject* receiver, const char* slot, QWidget* parent);

} // namespace Omvari
