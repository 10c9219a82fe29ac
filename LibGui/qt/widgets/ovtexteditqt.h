// OVTextEditQt: the toolkit's editable rich text, and text helpers of text edits.
#pragma once

#include "LibGui/qt/kernel/ovwindowqt.h"
#include "LibGui/qt/touch/ovgesturehandlerqt.h"

#include <QTextEdit>

#include <memory>
#include <string>

namespace Omvari {

class OVMarkupPage;

// A text edit with clipboard slots; the text the details editor hands back
// is written and applied to the surrounding dialog at once.
class OVTextEditQt : public QTextEdit, public OVGestureHandlerQt, public OVWindowQt
{
    Q_OBJECT

public:
    explicit OVTextEditQt(QWidget* parent = nullptr);
    ~OVTextEditQt() override;

    std::ostream& dump(std::ostream& os, int indent) const override;
    bool handleGesture(OVSwipeGesture* gesture) override;

    // Touch: whether a focus by mouse opens the details editor.
    void setDetailsWindow(bool on);
    bool detailsWindow() const;

signals:
    void swipe_left();
    void swipe_right();
    void swipe_up();
    void swipe_down();
    // The field lost the focus: a dialog that reads a large field whole reads it then, once,
    // not at every keystroke.
    void editing_finished();

public slots:
    void cut_pressed();
    void copy_pressed();
    void paste_pressed();
    void select_all_pressed();
    void set_focus();
    // Writes the text, drops the focus and asks the enclosing dialog for an
    // intermediate apply; outside a dialog it only writes the text.
    void details_finished(const std::string& text);

protected:
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

// Replace a text edit's content and keep its vertical scroll position: a
// markup page rendered as HTML, or a text (rich when it looks like it).
void setMarkupKeepScroll(QTextEdit* edit, const OVMarkupPage& page);
void setTextKeepScroll(QTextEdit* edit, const std::string& text);

// Touch scrolling of the text edits and browsers: no horizontal bar, a thin
// vertical one, kinetic scrolling and the swipe gesture.
void setUpTouchScrolling(QAbstractScrollArea* area);

} // namespace Omvari
