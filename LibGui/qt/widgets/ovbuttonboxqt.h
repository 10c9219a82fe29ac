// OVButtonBoxQt: the button bar of every dialog and main window.
#pragma once

#include <QFrame>
#include <QPushButton>

#include <memory>
#include <string>
#include <type_traits>
#include <utility>

class QAction;

namespace Omvari {

class OVLineEditQt;
class OVWindow;

// The standard buttons with their words, keys and tool tips: "Ok" (the
// default button, Ctrl+Return) then "Cancel" (Esc), "Close" (Esc), the help
// icon (F1).  Buttons act on press.  Widgets placed at the start sit left of
// an expanding spacer, those at the end right of it.  A nested box (addBox)
// shows its partner bar's buttons while the row is wide enough and gives
// them back to the partner when it is not.
//
// Every adder that connects a slot has a slot-text form (receiver and a
// SLOT() text) and a callable form (receiver and member function); both
// build the same buttons.
class OVButtonBoxQt : public QFrame
{
    Q_OBJECT

public:
    // Where an adder puts its item; the places combine with |.
    enum Place : unsigned {
        AtEnd = 0,
        AtStart = 1,
        // An expanding spacer between the item and those already on its
        // side, unless one stands there.
        Spaced = 2,
    };
    // Whether an action's button stays in the bar while the action is disabled.
    enum class WhenDisabled { Show, Hide };
    // When the bar hides and shows itself; the options combine with |.
    enum Visibility : unsigned {
        HideWhenEmpty = 1, // hidden while no button is visible
        ShowWhenFull = 2, // shown once a button is visible
    };

    explicit OVButtonBoxQt(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~OVButtonBoxQt() override;

    virtual std::ostream& dump(std::ostream& os, int indent) const;

    // icon: a resource path, which replaces the text; slot: a SLOT() text
    // connected to pressed() when receiver is given too; place: Place values.
    QPushButton* addButton(const std::string& text, const std::string& icon, const std::string& tip,
        unsigned place, const std::string& slot, const std::string& shortcut, QObject* receiver);
    // text: a ":...png" text is the icon path and the button gets no text.
    template <class R, class F, class = std::enable_if_t<std::is_base_of<QObject, R>::value>>
    QPushButton* addButton(const std::string& text, const std::string& tip, unsigned place,
        R* receiver, F callable, const std::string& shortcut)
    {
        return connectPressed(addIconOrTextButton(text, tip, place, shortcut), receiver, callable);
    }
    QPushButton* addActionButton(QAction* action, WhenDisabled whenDisabled, unsigned place);

    std::pair<QPushButton*, QPushButton*> addOkCancel(
        const std::string& okSlot, const std::string& cancelSlot, QObject* receiver);
    template <class R1, class F1, class R2, class F2,
        class = std::enable_if_t<std::is_base_of<QObject, R1>::value>>
    std::pair<QPushButton*, QPushButton*> addOkCancel(
        R1* okReceiver, F1 okCallable, R2* cancelReceiver, F2 cancelCallable)
    {
        auto buttons = addOkCancel(std::string(), std::string(), nullptr);
        connectPressed(buttons.first, okReceiver, okCallable);
        connectPressed(buttons.second, cancelReceiver, cancelCallable);
        return buttons;
    }
    // tip: "Close this screen" when empty.
    QPushButton* addCloseButton(
        const std::string& slot, const std::string& tip, bool spacer, QObject* receiver);
    template <class R, class F, class = std::enable_if_t<std::is_base_of<QObject, R>::value>>
    QPushButton* addCloseButton(R* receiver, F callable, const std::string& tip, bool spacer)
    {
        return connectPressed(
            addCloseButton(std::string(), tip, spacer, nullptr), receiver, callable);
    }
    // Icon buttons at the start with their fixed icon and shortcut: Add
    // (Ctrl+I), Delete (Del) and Edit (Ctrl+E).
    QPushButton* addAddButton(
        const std::string& tip, bool spacer, const std::string& slot, QObject* receiver);
    template <class R, class F, class = std::enable_if_t<std::is_base_of<QObject, R>::value>>
    QPushButton* addAddButton(const std::string& tip, bool spacer, R* receiver, F callable)
    {
        return connectPressed(
            addAddButton(tip, spacer, std::string(), nullptr), receiver, callable);
    }
    QPushButton* addDeleteButton(
        const std::string& tip, bool spacer, const std::string& slot, QObject* receiver);
    template <class R, class F, class = std::enable_if_t<std::is_base_of<QObject, R>::value>>
    QPushButton* addDeleteButton(const std::string& tip, bool spacer, R* receiver, F callable)
    {
        return connectPressed(
            addDeleteButton(tip, spacer, std::string(), nullptr), receiver, callable);
    }
    QPushButton* addEditButton(
        const std::string& tip, bool spacer, const std::string& slot, QObject* receiver);
    template <class R, class F, class = std::enable_if_t<std::is_base_of<QObject, R>::value>>
    QPushButton* addEditButton(const std::string& tip, bool spacer, R* receiver, F callable)
    {
        return connectPressed(
            addEditButton(tip, spacer, std::string(), nullptr), receiver, callable);
    }
    // Records the window's help page and description; the button opens the
    // window's quick tour.
    QPushButton* addHelpButton(
        OVWindow* window, const std::string& page, const std::string& description);
    template <class R, class F, class = std::enable_if_t<std::is_base_of<QObject, R>::value>>
    QPushButton* addHelpButton(R* receiver, F callable)
    {
        return connectPressed(helpButton(), receiver, callable);
    }
    OVLineEditQt* addSearchField(const std::string& tip, unsigned place, const std::string& text,
        const std::string& changedSlot, const std::string& returnSlot, QObject* receiver);
    // A nested box placed like a button; it shows partner's buttons while
    // they fit.  Answers the nested box.
    OVButtonBoxQt* addBox(OVButtonBoxQt* partner, unsigned place);
    QWidget* placeWidget(QWidget* widget, const std::string& tip, unsigned place);

    // The bar that stands in for this one in touch mode; hidden on the desktop.
    void setTouchBox(OVButtonBoxQt* box);
    // options: Visibility values or'd together.
    void setOptions(unsigned options);
    // Action buttons refreshed, nested boxes moved, the bar shown or hidden.
    int updateButtons();
    int contentWidth() const;
    // The two bars exchange the rows they show.
    void swapContents(OVButtonBoxQt* other);

    const std::string& manual() const;
    // Items of the row this bar owns, wherever it is shown.
    int itemCount() const;
    // Items of the row this bar shows now.
    int shownItemCount() const;
    // The row this bar owns; its widgets are the bar's buttons and fields.
    QFrame* row() const;

public slots:
    void do_update();
    void show_help();
    void show_intro();

    // A nested box asks for no width of its own: it holds its partner's
    // buttons only while they fit, so it never keeps its row from narrowing.
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPushButton* addIconOrTextButton(const std::string& text, const std::string& tip,
        unsigned place, const std::string& shortcut);
    // The place at that end of the row, spaced when spacer is true.
    static unsigned atEnd(bool spacer) { return spacer ? AtEnd | Spaced : AtEnd; }
    static unsigned atStart(bool spacer) { return spacer ? AtStart | Spaced : AtStart; }
    QPushButton* helpButton();
    template <class R, class F>
    static QPushButton* connectPressed(QPushButton* button, R* receiver, F callable)
    {
        if (button && receiver)
            connect(button, &QPushButton::pressed, receiver, callable);
        return button;
    }

    struct Impl;
    std::unique_ptr<Impl> impl;
};

// A bar named name in a raised, styled panel: the frame of the bars a
// dialog sets above and below its contents.
OVButtonBoxQt* newFramedBar(QWidget* parent, const char* name);

} // namespace Omvari
