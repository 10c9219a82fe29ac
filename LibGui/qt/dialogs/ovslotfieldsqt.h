// OVSlotFieldsQt: the Start, End and Duration fields of a session, each read when the user leaves
// it.
#pragma once

#include <QObject>

#include <memory>
#include <string>

class QLabel;
class QLineEdit;
class QWidget;

namespace Omvari {

class OVDate;
class OVDateSlot;
class OVDuration;

// A field's whole text is read once, when the user leaves the field or the
// dialog reads what is still unread (OK), by the readers of every typed
// field: OVDate::readTyped and OVDuration::isEnteredText.  A field that the
// user typed and that reads holds its value; one that does not read stays
// refused, showing what was typed, until a corrected text reads.  Only a
// field the user has not typed (nor had refused) is worked out from the
// others: the third from two typed, or, when one alone was typed, the end
// from the start and the shown length, and so on.  A blank field counts as
// not typed.  A prefix that happens to read ("2027-02-3" of "2027-02-30") is
// never read at all.
class OVSlotFieldsQt : public QObject
{
    Q_OBJECT

public:
    // The fields as the reasons name them: their labels.
    struct Names
    {
        std::string start;
        std::string end;
        std::string duration;
    };
    // A date typed alone keeps the shown length when keepLength, moving
    // the other date; else it keeps the other date shown.  Dates show in
    // dateFormat (ovdateformat.h).
    OVSlotFieldsQt(QLineEdit* start, QLineEdit* end, QLineEdit* duration, Names names,
        std::string dateFormat, bool keepLength, QObject* parent);
    ~OVSlotFieldsQt() override;

    // Shows slot, and length while the slot lacks an end, as the dialog's own
    // values: no field counts as typed or refused afterwards.
    void show(const OVDateSlot& slot, const OVDuration& length);
    // Reads each field edited since it was last read, as leaving it would.
    void readEdited();
    // The session the fields give; an end not given is infinite.
    OVDateSlot slot() const;
    // The user typed a length that reads and neither date holds a value:
    // nothing says when the time lies.
    bool isLengthAlone() const;
    // A line for each field whose text does not read; empty when all read.
    std::string fieldRefusal() const;
    // fieldRefusal; else why three typed values disagree, or that the
    // session ends before it starts; empty when none of these holds.
    std::string refusal() const;

signals:
    // The user left a field edited since it was last read, and it was read.
    void fieldRead();

private:
    struct Field;
    void watch(Field& field);
    void read(Field& field);
    void readDate(Field& field, OVDate& value);
    void readLength();
    void workOutFree();
    void showFree();
    bool isFree(const Field& field) const;

    struct Impl;
    std::unique_ptr<Impl> impl;
};

// Shows reasons (one a line) in label, hidden while there are none, and
// makes the label's window tall enough for the lines they wrap to, so that
// the fields beside them keep their height.
void showReasons(QLabel* label, const std::string& reasons);
// Makes window tall enough for what its layout holds at its width, wrapped lines included; it
// never shrinks.
void fitWindowHeight(QWidget* window);

} // namespace Omvari
