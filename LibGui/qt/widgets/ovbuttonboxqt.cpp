// The toolkit's button bar.
#include "LibGui/qt/widgets/ovbuttonboxqt.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/help/ovhelp.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibGui/qt/kernel/ovquicktourqt.h"
#include "LibGui/qt/kernel/ovwindowqt.h"
#include "LibGui/qt/touch/ovtouchmode.h"
#include "LibGui/qt/widgets/ovbuttonqt.h"
#include "LibGui/qt/widgets/ovlineeditqt.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QPointer>
#include <QSpacerItem>

#include <vector>

namespace Omvari {

namespace {

const char* const whiteFrame = "QFrame { background: white }";
const char* const helpIcon = ":/LibGui/images/32/Help.png";

bool isIconPath(const std::string& text)
{
    return !text.empty() && text[0] == ':' && text.find(".png") != std::string::npos;
}

bool isSpacer(QLayoutItem* item)
{
    return item && item->spacerItem();
}

QSpacerItem* newSpacer()
{
    return new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

// A widget laid out at least once has its real width; before that its size
// hint stands in for it.
int placedWidth(const QWidget* widget)
{
    return widget->testAttribute(Qt::WA_Resized) ? widget->width() : widget->sizeHint().width();
}

} // namespace

struct OVButtonBoxQt::Impl
{
    // nested is a child of this bar; the partner may be deleted first, so it is guarded and a null
    // one is skipped.
    struct SubBox
    {
        OVButtonBoxQt* nested;
        QPointer<OVButtonBoxQt> partner;
    };

    QPointer<OVButtonBoxQt> m_touchBox; // stands in for this bar in touch mode
    std::vector<SubBox> m_subBoxes; // nested boxes with their partners
    QHBoxLayout* m_outerLayout = nullptr; // holds the row the bar shows
    // The row and its layout travel to another bar's outer layout on a swap,
    // and that bar may go first: guarded.
    QPointer<QFrame> m_frame;
    int m_minButtonWidth = 80; // least width of a text button
    std::string m_manual; // help page recorded by addHelpButton
    OVWindow* m_window = nullptr; // window recorded by addHelpButton
    bool m_hideEmpty = false; // hide when no button is visible
    bool m_showFull = false; // show when a button is visible
    bool m_movedOut = false; // the row is shown in another bar's nested box
    bool m_nested = false; // made by addBox to show a partner's row

    QHBoxLayout* frameLayout() const
    {
        // Null once the frame was deleted with the bar that showed it; the cast holds because the
        // constructor gives the frame a QHBoxLayout.
        return m_frame ? static_cast<QHBoxLayout*>(m_frame->layout()) : nullptr;
    }
};

OVButtonBoxQt::OVButtonBoxQt(QWidget* parent, Qt::WindowFlags flags)
    : QFrame(parent, flags)
    , impl(std::make_unique<Impl>())
{
    setStyleSheet(styleSheet() + whiteFrame);
    impl->m_outerLayout = new QHBoxLayout(this);
    impl->m_outerLayout->setContentsMargins(0, 0, 0, 0);
    impl->m_frame = new QFrame(this);
    impl->m_frame->setStyleSheet(styleSheet() + whiteFrame);
    auto* row = new QHBoxLayout(impl->m_frame);
    if (isTouchMode())
        row->setContentsMargins(5, 0, 5, 0);
    else
        row->setContentsMargins(10, 5, 10, 5);
    impl->m_outerLayout->addWidget(impl->m_frame);
}

OVButtonBoxQt::~OVButtonBoxQt() = default;

std::ostream& OVButtonBoxQt::dump(std::ostream& os, int indent) const
{
    OVDump d("OVButtonBoxQt", os, indent);
    d.add("m_hideEmpty", impl->m_hideEmpty);
    d.add("m_showFull", impl->m_showFull);
    d.add("m_manual", impl->m_manual);
    return os;
}

QPushButton* OVButtonBoxQt::addButton(const std::string& text, const std::string& icon,
    const std::string& tip, unsigned place, const std::string& slot, const std::string& shortcut,
    QObject* receiver)
{
    auto* button = new OVButtonQt(text, this);
    const bool touch = isTouchMode();
    if (!icon.empty()) {
        const int side = touch ? 30 : 24;
        button->setIcon(QIcon(toQString(icon)));
        button->setIconSize(QSize(side, side));
        button->setFixedSize(side + (touch ? 6 : 4), side + (touch ? 10 : 4));
        button->setFlat(true);
    } else {
        button->setMinimumWidth(impl->m_minButtonWidth);
        if (touch) {
            button->setMinimumHeight(32);
            button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
        }
        button->setStyleSheet(button->styleSheet() + "color: darkgreen");
    }
    if (touch) {
        button->setFlat(true);
        button->setDefault(false);
        button->setAutoDefault(false);
    }
    if (!shortcut.empty())
        button->setShortcut(QKeySequence(toQString(shortcut)));
    // The string form of connect(): slot needs the leading code that SLOT() adds, as in
    // "1do_update()". Without a slot or a receiver the button is returned unconnected.
    if (!slot.empty() && receiver)
        connect(button, SIGNAL(pressed()), receiver, slot.c_str());
    // Numbered by the items in the row, spacers included: in an empty row the first button gets 0
    // and the next one 2, since a spacer came along with the first.
    button->setObjectName(objectName() + QString::number(itemCount()));
    button->setFocusPolicy(Qt::StrongFocus);
    std::string fullTip = tip;
    // The shortcut joins the tip on the desktop only: "Close this screen", then "(Esc)" on a line
    // of its own.
    if (!touch && !button->shortcut().isEmpty()) {
        if (!fullTip.empty())
            fullTip += "\n";
        fullTip += "(" + button->shortcut().toString(QKeySequence::NativeText).toStdString() + ")";
    }
    placeWidget(button, fullTip, place);
    return button;
}

QPushButton* OVButtonBoxQt::addIconOrTextButton(
    const std::string& text, const std::string& tip, unsigned place, const std::string& shortcut)
{
    if (isIconPath(text))
        return addButton(std::string(), text, tip, place, std::string(), shortcut, nullptr);
    return addButton(text, std::string(), tip, place, std::string(), shortcut, nullptr);
}

QPushButton* OVButtonBoxQt::addActionButton(
    QAction* action, WhenDisabled whenDisabled, unsigned place)
{
    auto* button = new OVButtonQt(action, whenDisabled == WhenDisabled::Hide, this);
    if (!action->icon().isNull()) {
        const bool touch = isTouchMode();
        const int side = touch ? 30 : 24;
        button->setIconSize(QSize(side, side));
        button->setFixedSize(side + (touch ? 12 : 4), side + (touch ? 10 : 4));
        button->setFlat(true);
    }
    placeWidget(button, std::string(), place);
    return button;
}

std::pair<QPushButton*, QPushButton*> OVButtonBoxQt::addOkCancel(
    const std::string& okSlot, const std::string& cancelSlot, QObject* receiver)
{
    const bool touch = isTouchMode();
    const auto addCancel = [&](unsigned place) {
        return addButton("Cancel", std::string(), "Throw away the changes and close this screen.",
            place, cancelSlot, "Esc", receiver);
    };
    // The two conditions are opposites, so exactly one Cancel is made. In an empty row the desktop
    // gets spacer, Ok, Cancel here; touch mode gets Cancel, spacer, Done, as Cancel goes to the
    // start and finds the spacer already there.
    QPushButton* cancel = nullptr;
    if (!isOkBeforeCancel() && !touch)
        cancel = addCancel(AtEnd);
    QPushButton* ok = addButton(touch ? "Done" : "Ok", std::string(),
        "Save your changes and close this screen.", AtEnd, okSlot, "Ctrl+Return", receiver);
    if (!touch)
        ok->setDefault(true);
    if (isOkBeforeCancel() || touch)
        cancel = addCancel(touch ? AtStart | Spaced : AtEnd);
    return { ok, cancel };
}

QPushButton* OVButtonBoxQt::addCloseButton(
    const std::string& slot, const std::string& tip, bool spacer, QObject* receiver)
{
    return addButton(isTouchMode() ? "Done" : "Close", std::string(),
        tip.empty() ? "Close this screen" : tip, atEnd(spacer), slot, "Esc", receiver);
}

QPushButton* OVButtonBoxQt::addAddButton(
    const std::string& tip, bool spacer, const std::string& slot, QObject* receiver)
{
    return addButton(std::string(), ":/LibGui/images/32/Add.png", tip, atStart(spacer), slot,
        "Ctrl+I", receiver);
}

QPushButton* OVButtonBoxQt::addDeleteButton(
    const std::string& tip, bool spacer, const std::string& slot, QObject* receiver)
{
    return addButton(std::string(), ":/LibGui/images/32/Delete.png", tip, atStart(spacer), slot,
        "Del", receiver);
}

QPushButton* OVButtonBoxQt::addEditButton(
    const std::string& tip, bool spacer, const std::string& slot, QObject* receiver)
{
    return addButton(std::string(), ":/LibGui/images/32/Edit.png", tip, atStart(spacer), slot,
        "Ctrl+E", receiver);
}

QPushButton* OVButtonBoxQt::helpButton()
{
    return addIconOrTextButton(helpIcon, "Show help for this page.", AtStart, "F1");
}

QPushButton* OVButtonBoxQt::addHelpButton(
    OVWindow* window, const std::string& page, const std::string& description)
{
    if (window)
        window->setHelp(page, description);
    // Kept for show_intro(), which reads it when the button is pressed. It is a plain pointer, so
    // the window must live as long as the button can be pressed; null is allowed and makes
    // show_intro() fall back on the parent widget.
    impl->m_window = window;
    impl->m_manual = page;
    return addHelpButton(this, &OVButtonBoxQt::show_intro);
}

OVLineEditQt* OVButtonBoxQt::addSearchField(const std::string& tip, unsigned place,
    const std::string& text, const std::string& changedSlot, const std::string& returnSlot,
    QObject* receiver)
{
    const auto makeField = [&]() {
        auto* field = new OVLineEditQt(qobject_cast<QWidget*>(receiver));
        // Set before connecting, so the first text does not run changedSlot.
        field->setText(toQString(text));
        if (receiver && !changedSlot.empty())
            connect(field, SIGNAL(textChanged(const QString&)), receiver, changedSlot.c_str());
        if (receiver && !returnSlot.empty())
            connect(field, SIGNAL(returnPressed()), receiver, returnSlot.c_str());
        return field;
    };
    if (impl->m_touchBox)
        impl->m_touchBox->placeWidget(makeField(), tip, place);
    OVLineEditQt* field = makeField();
    placeWidget(field, tip, place);
    return field;
}

OVButtonBoxQt* OVButtonBoxQt::addBox(OVButtonBoxQt* partner, unsigned place)
{
    // Starts with an empty row; updateButtons() brings the partner's row in once there is room.
    auto* nested = new OVButtonBoxQt(this);
    nested->impl->m_nested = true;
    impl->m_subBoxes.push_back({ nested, partner });
    placeWidget(nested, std::string(), place);
    return nested;
}

QWidget* OVButtonBoxQt::placeWidget(QWidget* widget, const std::string& tip, unsigned place)
{
    const bool spacer = place & Spaced;
    QHBoxLayout* row = impl->frameLayout();
    if (!row)
        return widget;
    if (!tip.empty())
        widget->setToolTip(toQString(tip));
    const int n = row->count();
    if (place & AtStart) {
        // The first widget brings a spacer in any case. The spacer goes in before the widget, so
        // the order becomes widget, spacer, rest, and a later widget at the start stands left of
        // an earlier one. Spaced adds no second spacer where one already stands at that end.
        if (n == 0 || (spacer && !isSpacer(row->itemAt(0))))
            row->insertItem(0, newSpacer());
        row->insertWidget(0, widget);
    } else {
        if (n == 0 || (spacer && !isSpacer(row->itemAt(n - 1))))
            row->addItem(newSpacer());
        row->addWidget(widget);
    }
    return widget;
}

void OVButtonBoxQt::setTouchBox(OVButtonBoxQt* box)
{
    if (!box)
        return;
    impl->m_touchBox = box;
    // One of the two bars is hidden in either mode. After the swap box shows this bar's row, and
    // buttons added to this bar later still appear there.
    if (isTouchMode()) {
        swapContents(box);
        hide();
    } else {
        box->hide();
    }
}

void OVButtonBoxQt::setOptions(unsigned options)
{
    impl->m_hideEmpty = options & HideWhenEmpty;
    impl->m_showFull = options & ShowWhenFull;
}

int OVButtonBoxQt::updateButtons()
{
    if (impl->m_touchBox)
        OV_CHECK(impl->m_touchBox->updateButtons());
    bool visible = false;
    if (QHBoxLayout* row = impl->frameLayout()) {
        for (int i = 0; i < row->count(); ++i) {
            auto* button = qobject_cast<OVButtonQt*>(row->itemAt(i)->widget());
            if (!button)
                continue;
            OV_CHECK(button->updateFromAction());
            // Asked relative to the frame: isVisible() would be false for every button of a hidden
            // bar, and ShowWhenFull could not bring the bar back.
            if (button->isVisibleTo(impl->m_frame))
                visible = true;
        }
    }
    // Already counts a partner once when its nested box is not hidden. With 200 for this bar's own
    // widgets, 100 for a partner and a spacing of 10, w0 is 310: the row moves in when the bar is
    // wider than 410 and out again at 310 or less. Between the two it stays where it is, so small
    // resizes do not make it jump.
    const int w0 = contentWidth();
    for (Impl::SubBox& sub : impl->m_subBoxes) {
        OVButtonBoxQt* partner = sub.partner;
        if (!partner)
            continue;
        // The nested box's own row starts empty, so items on show mean the partner's row is
        // inside.
        if (sub.nested->shownItemCount() > 0) {
            if (w0 < width()) {
                visible = true;
            } else {
                sub.nested->swapContents(partner);
                partner->impl->m_movedOut = false;
                partner->show();
            }
        } else if (w0 + partner->contentWidth() < width()) {
            sub.nested->swapContents(partner);
            // Keeps the partner hidden when its own updateButtons() runs: its row can still have
            // visible buttons, which ShowWhenFull would answer with show().
            partner->impl->m_movedOut = true;
            partner->hide();
            if (sub.nested->shownItemCount() > 0)
                visible = true;
        }
    }
    if ((!visible && impl->m_hideEmpty) || impl->m_movedOut)
        hide();
    else if (visible && impl->m_showFull)
        show();
    return OVErrC_ok;
}

int OVButtonBoxQt::contentWidth() const
{
    QHBoxLayout* row = impl->frameLayout();
    if (!row)
        return 0;
    const int spacing = row->spacing() < 0 ? 10 : row->spacing();
    int total = 0;
    for (int i = 0; i < row->count(); ++i) {
        QWidget* widget = row->itemAt(i)->widget();
        if (!widget || widget->isHidden())
            continue;
        if (auto* box = qobject_cast<OVButtonBoxQt*>(widget)) {
            // Counted by the partner's row, wherever it is shown, so moving that row in or out
            // does not add or drop its width.
            for (const Impl::SubBox& sub : impl->m_subBoxes) {
                if (sub.nested == box && sub.partner)
                    total += sub.partner->contentWidth() + spacing;
            }
            continue;
        }
        total += placedWidth(widget) + spacing;
    }
    return total;
}

void OVButtonBoxQt::swapContents(OVButtonBoxQt* other)
{
    if (!other || other == this)
        return;
    // takeAt() gives up the layout item but not the widget; addWidget() then moves the frame to
    // the other bar under a new item, so the old items are deleted here. Both are taken first,
    // which keeps one row per outer layout. A second call undoes the first.
    QLayoutItem* mine = impl->m_outerLayout->takeAt(0);
    QLayoutItem* theirs = other->impl->m_outerLayout->takeAt(0);
    if (mine && mine->widget())
        other->impl->m_outerLayout->addWidget(mine->widget());
    if (theirs && theirs->widget())
        impl->m_outerLayout->addWidget(theirs->widget());
    delete mine;
    delete theirs;
}

const std::string& OVButtonBoxQt::manual() const
{
    return impl->m_manual;
}

int OVButtonBoxQt::itemCount() const
{
    QHBoxLayout* row = impl->frameLayout();
    return row ? row->count() : 0;
}

int OVButtonBoxQt::shownItemCount() const
{
    // Counts the row on show, which after a swap is another bar's; itemCount() counts this bar's
    // own row wherever it is.
    QLayoutItem* first = impl->m_outerLayout->itemAt(0);
    QWidget* shown = first ? first->widget() : nullptr;
    return shown && shown->layout() ? shown->layout()->count() : 0;
}

QFrame* OVButtonBoxQt::row() const
{
    return impl->m_frame;
}

void OVButtonBoxQt::do_update()
{
    auto* window = dynamic_cast<OVWindowQt*>(this->window());
    if (!window)
        return;
    // A thrown OVErrDetails is handled like a returned error, so it does not leave the slot and
    // travel through Qt's event loop.
    try {
        if (isError(window->refreshWindow())) {
            OV_TRACE();
            OVError::instance()->notifyDelayedHandlers(false);
        }
    } catch (const OVErrDetails&) {
        OV_TRACE();
        OVError::instance()->notifyDelayedHandlers(false);
    }
}

void OVButtonBoxQt::show_help()
{
    OV_SLOT({ return OVHelp::instance()->showHelp(impl->m_manual, this); });
}

void OVButtonBoxQt::show_intro()
{
    OVQuickTourQt* tour = OVQuickTourQt::instance();
    if (!tour)
        return;
    // Null for a null window or one that is no widget; the bar's parent then takes its place.
    QWidget* widget = dynamic_cast<QWidget*>(impl->m_window);
    if (!widget)
        widget = parentWidget();
    OV_SLOT({ return tour->showIntro(widget, "1do_update()"); });
}

QSize OVButtonBoxQt::minimumSizeHint() const
{
    const QSize hint = QFrame::minimumSizeHint();
    // A nested box asks for no width, so a partner's row inside does not stop the bar from
    // shrinking to the point where updateButtons() moves it out again.
    return impl->m_nested ? QSize(0, hint.height()) : hint;
}

void OVButtonBoxQt::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    updateButtons();
}

OVButtonBoxQt* newFramedBar(QWidget* parent, const char* name)
{
    auto* bar = new OVButtonBoxQt(parent);
    // Named before any button is added, since addButton() builds its object names from it.
    bar->setObjectName(QString::fromUtf8(name));
    bar->setFrameShape(QFrame::StyledPanel);
    bar->setFrameShadow(QFrame::Raised);
    return bar;
}

} // namespace Omvari
