// OVFormItemQt and OVFormQt: forms of typed, labelled fields built at run time.
#pragma once

#include <QObject>
#include <QWidget>

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

class QGridLayout;

namespace Omvari {

class OVDate;
class OVDialogQt;
class OVDuration;

// One field: a data type, a label and the value as text.  Types: 0
// read-only text, 1 text, 2 bool, 3 integer, 4 real, 5 date, 6 duration,
// 7 path, 8 choice.  The widgets are built on demand and updated in place
// while the kind stays; a rebuild emits nothing and never overwrites the
// field that has the keyboard focus.  Every edit emits value_changed with
// the label as given (underscores kept; they show as blanks).
class OVFormItemQt : public QObject
{
    Q_OBJECT

public:
    OVFormItemQt();
    OVFormItemQt(const std::string& label, const std::string& value, bool readOnly);
    OVFormItemQt(const std::string& label, const OVDate& date);
    OVFormItemQt(const std::string& label, const OVDuration& duration);
    OVFormItemQt(const std::string& label, int value, const std::string& format);
    OVFormItemQt(const std::string& label, bool value);
    OVFormItemQt(const std::string& label, const std::string& path, bool isFile,
        const std::string& filter, const std::string& startDir);
    ~OVFormItemQt() override;

    virtual std::ostream& dump(std::ostream& os, int indent) const;

    void reset();
    void setReadOnlyText(const std::string& label, const std::string& text);
    void setText(const std::string& label, const std::string& text);
    void setTextWithChoices(
        const std::string& label, const std::string& text, const std::vector<std::string>& choices);
    void setBool(const std::string& label, bool value);
    void setInt(const std::string& label, int value, const std::string& format);
    void setReal(const std::string& label, double value, const std::string& format);
    void setDate(const std::string& label, const std::string& text);
    void setDuration(const std::string& label, const OVDuration& duration);
    void setFile(const std::string& label, const std::string& path, bool isFile,
        const std::string& filter, const std::string& startDir);
    void setChoice(const std::string& label, const std::string& value,
        const std::vector<std::string>& choices);
    // Only the value text, type and label kept: a text the owner would not
    // take from the user is shown as typed by the next build.
    void setValueText(const std::string& text);

    void setToolTip(const std::string& text);
    void setSignalFinalEdit(bool on);
    void setFieldWidth(int width);
    std::vector<std::string>& choices();
    const std::string& label() const;
    const std::string& value() const;
    int dataType() const;
    int preferredWidth() const;
    bool setFieldFocus();
    // The label and field widgets on parent, placed in layout (when given)
    // at row: label beside field, or above it with columns 1.
    int buildWidgets(
        QWidget* parent, OVDialogQt* dialog, QGridLayout* layout, int row, int columns);

    // Whether text is the one the owner last gave the field widget (put in by a build, or found
    // there by one while the field had the focus): the field's report of it is no edit.
    bool isAsLoaded(const std::string& text) const;
    // The owner took text, as the field reported it, for its value (stored, or kept as a text it
    // refused): until a build gives the field another text, a report of text is no edit either.
    void setTakenText(const std::string& text);
    // Whether text is the one the date picker last put in the field; date then gets the date it
    // picked, which the owner stores as it is rather than reading the text again.
    bool pickedDate(const std::string& text, OVDate& date) const;

    // The field widget built so far, or null.
    QWidget* fieldWidget() const;
    QWidget* labelWidget() const;

signals:
    void value_changed(const QString& field, const QString& value);

public slots:
    void on_field_modified(const QString& text);
    void on_field_finished();
    void on_combo_modified(int selectedIndex);
    void on_check_modified(int state);
    void on_browse();
    void browse_finished(const QString& result);

private:
    void setValue(int type, const std::string& label, const std::string& value);
    void store(const QString& text);

    struct Impl;
    std::unique_ptr<Impl> impl;
};

// Owns its items and lays them out in a grid: labels beside their fields,
// or above them when columns is 1, or, with columns below 1, above them
// once some item needs at least the form's width plus 5 pixels.
class OVFormQt : public QWidget
{
    Q_OBJECT

public:
    explicit OVFormQt(QWidget* parent = nullptr);
    ~OVFormQt() override;

    virtual std::ostream& dump(std::ostream& os, int indent) const;

    // Takes item over; a null item is refused as a program error.
    void addItem(OVFormItemQt* item);
    OVFormItemQt* findItem(const std::string& label) const;
    OVFormItemQt* item(int index) const;
    int itemCount() const;
    void clearItems();
    void setColumns(int columns);
    void setDialog(OVDialogQt* dialog);
    int layoutItems();
    void focusFirstItem();
    QGridLayout* gridLayout() const;

signals:
    void value_changed(const QString& field, const QString& value);

public slots:
    void on_field_modified(const QString& field, const QString& value);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
