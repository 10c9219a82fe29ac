// OVDateSelectQt and OVWidgetContainerQt: a compound date field, and a dialog around a widget.
#pragma once

#include "LibGui/qt/kernel/ovdialogqt.h"

#include <QWidget>

#include <iosfwd>
#include <memory>

class QPushButton;

namespace Omvari {

class OVDate;
class OVLineEditQt;

// Day, month and year fields (month first where the locale writes dates
// so) and a button that opens the date picker.  Every edit rewrites the
// value, typed dates at 12:00:00, and emits changed(); typing moves on once
// a field can take no further digit.  Bad input is never refused.
class OVDateSelectQt : public QWidget
{
    Q_OBJECT

public:
    explicit OVDateSelectQt(QWidget* parent = nullptr);
    ~OVDateSelectQt() override;

    virtual std::ostream& dump(std::ostream& os, int indent) const;

    void setDate(const OVDate& date);
    OVDate getDate() const;
    void setMonthFirst(bool on);
    void setTextMode(bool on);
    int updateFields();
    int readFields();

    OVLineEditQt* dayField() const;
    OVLineEditQt* monthField() const;
    OVLineEditQt* yearField() const;
    QPushButton* expandButton() const;

signals:
    void changed();

public slots:
    void on_dayField_textChanged(const QString& text);
    void on_monthField_textChanged(const QString& text);
    void on_yearField_textChanged(const QString& text);
    void on_expandButton_pressed();

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

// OK applies and closes, Cancel validates and closes; a failure keeps the
// dialog open, a fatal one ends the event loop and closes it.
class OVWidgetContainerQt : public OVDialogQt
{
    Q_OBJECT

public:
    explicit OVWidgetContainerQt(QWidget* parent = nullptr);
    ~OVWidgetContainerQt() override;

public slots:
    void ok_pressed();
    void cancel_pressed();
    void container_closed(int result);

private:
    // Ends a button's slot: a status of the step, then the close.
    void finish(int status, int result);
};

} // namespace Omvari
