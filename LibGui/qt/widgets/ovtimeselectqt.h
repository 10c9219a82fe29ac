// OVTimeSelectQt: hours, minutes, optional seconds and the AM/PM box for a date's time of day.
#pragma once

#include <QWidget>

#include <iosfwd>
#include <memory>

namespace Omvari {

class OVComboBoxQt;
class OVDate;
class OVLineEditQt;

// Every keystroke that leaves the fields writing a time of day rewrites the
// value; the fields change only through updateFields, which fires none of
// the field slots.  The fields are read exactly, as a typed time of day
// (parseTypedTimeOfDay): hours 1 to 12 with the AM/PM box, minutes and
// seconds 0 to 59; an empty hours field gives the infinite date.  Typing
// moves on to the next field once a field can take no further digit ("3"
// hours, "6" minutes).
class OVTimeSelectQt : public QWidget
{
    Q_OBJECT

public:
    explicit OVTimeSelectQt(QWidget* parent = nullptr);
    ~OVTimeSelectQt() override;

    virtual std::ostream& dump(std::ostream& os, int indent) const;

    int setTime(const OVDate& date);
    OVDate getTime() const;
    int updateFields();
    // The fields into the value; a text that writes no time of day leaves the
    // value as it was, gives the field at fault the focus, and raises a user
    // error that quotes the time and says why.
    int readFields();

    OVLineEditQt* hoursField() const;
    OVLineEditQt* minutesField() const;
    OVLineEditQt* secondsField() const;
    OVComboBoxQt* ampmCombo() const;

public slots:
    void on_hoursField_textChanged(const QString& text);
    void on_minutesField_textChanged(const QString& text);
    void on_secondsField_textChanged(const QString& text);
    void on_ampmCombo_currentIndexChanged(int index);

private:
    // readFields while the user types: a refusal keeps the value and says nothing.
    void takeTyped();

    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
