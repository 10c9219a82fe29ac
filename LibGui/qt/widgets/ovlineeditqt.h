// OVLineEditQt: the toolkit's one-line text field.
#pragma once

#include "LibGui/qt/touch/ovgesturehandlerqt.h"

#include <QLineEdit>

#include <memory>
#include <string>

class QPushButton;

namespace Omvari {

class OVCompleterQt;

// A line edit with completion choices, an optional button inside its right
// end, select-on-focus, a read-only look, and Ctrl+Return passed on to the
// surrounding dialog or form after the field has handled it.  A paste drops
// one trailing line break (pasteAsOneLine).
class OVLineEditQt : public QLineEdit, public OVGestureHandlerQt
{
    Q_OBJECT

public:
    explicit OVLineEditQt(QWidget* parent = nullptr);
    ~OVLineEditQt() override;

    std::ostream& dump(std::ostream& os, int indent) const override;
    // Touch: a repeated tap on the same place or over a selection opens the pop-up.
    bool doubleTap(const QPoint& pos, bool hasSelection) override;

    OVCompleterQt& completer();
    // A flat button with the icon at the field's right end, replacing the
    // one before; its pressed() goes to slot ("1browse_end()") of receiver
    // when both are given.
    QPushButton* setFieldButton(
        const std::string& iconPath, const std::string& slot, QObject* receiver);
    // Puts a widget of the caller's in the field button's place.
    void setFieldWidget(QWidget* widget);
    QWidget* fieldButton() const;
    void setSelectOnFocus(bool on);
    // Read-only: no frame, transparent, field button hidden; else the
    // editable look.  The next text change restores the padding style.
    void setReadOnlyStyle(bool readOnly);
    // Places the buttons at the right end and keeps the text clear of them.
    void placeButtons();
    // Touch: the button that offers the completion choices.
    void createCompleterButton();

signals:
    void focused();
    void completer_was_chosen();

public slots:
    void text_changed(const QString& text);
    void cut_pressed();
    void copy_pressed();
    void paste_pressed();
    void select_all_pressed();
    void cursor_moved(int oldLoc, int newLoc);
    void completer_chosen(const std::string& value);
    void clear_pressed();

protected:
    bool event(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

// Makes field drop one trailing line break ("\n", "\r\n" or "\r") of a text
// pasted or dropped into it (keys, the context menu, the middle button, a
// drag; OVLineEditQt's touch Paste too): the line break a line copied whole
// brings.  Every one-line field takes "50%\n" as "50%" and a pasted name as
// one line, whatever its kind.  OVLineEditQt calls it; a plain line edit of a
// dialog is given it where it is made.
void pasteAsOneLine(QLineEdit* field);

// The field's text as UTF-8, and back.
std::string getLineEditText(const QLineEdit* field);
void setLineEditText(QLineEdit* field, const std::string& text);

} // namespace Omvari
