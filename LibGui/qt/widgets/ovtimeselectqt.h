// OVTimeSelectQt: hours, minutes, optional seconds and the AM/PM box for a date's time of day.
#pragma once

#include <QWidget>

#include <iosfwd>
#include <memory>

namespace Omvari {

class OVComboBoxQt;
class OVDate;
class OVLineEditQt;

// Every keystroke rewrites the value; the fields change only through
// updateFields, which fires none of the field slots.  Bad input is never
// refused: non-numbers and out-of-range fields read 0, an empty hours field
// gives the infinite date.  Typing moves on to the next field once a field
// can take no further digit ("3" hours, "6" minutes).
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
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
