// Helpers of the widget tests and the touch-mode switch of the test build.
#include "tests/LibGui/qt/guitest.h"

#include "tests/common/paramstorescope.h"
#include "tests/common/windowwait.h"

#include "LibCore/error/overror.h"
#include "LibCore/param/ovparam.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEnterEvent>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>

#include <memory>

namespace {
// Written only by TouchModeScope and read only through ovTouchModeTestSwitch. It is a plain bool
// without a lock, so open and close a scope on the thread that reads it.
bool s_touchMode = false;
} // namespace

// The library asks this for touch mode; only test executables define it.
extern "C" bool ovTouchModeTestSwitch()
{
    return s_touchMode;
}

namespace OvTest {

TouchModeScope::TouchModeScope()
{
    s_touchMode = true;
}

TouchModeScope::~TouchModeScope()
{
    // Sets the flag to false rather than back to its earlier value, so scopes must not be nested:
    // the end of an inner one ends touch mode for the outer one too.
    s_touchMode = false;
}

namespace {

void pollForModal(std::shared_ptr<std::function<void(QWidget*)>> answer, int triesLeft)
{
    // Returns at once; the lambda runs later, inside whichever event loop is then spinning, which
    // is how it reaches a dialog that blocks its caller. Each run either answers, fails or
    // schedules one successor, so answer runs at most once.
    QTimer::singleShot(10, [answer, triesLeft]() {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            // Shortcuts and default buttons act only in the active window; on
            // a loaded machine activation can lag behind the show, so answer
            // once the dialog has become active.
            if (QApplication::activeWindow() != modal->window() && triesLeft > 0) {
                // Activation may take effect only after a return to the event loop, hence another
                // poll instead of answering now. These polls use up the same triesLeft as the wait
                // for the dialog; at 0 the answer runs even if the window is still inactive.
                QApplication::setActiveWindow(modal->window());
                pollForModal(answer, triesLeft - 1);
                return;
            }
            (*answer)(modal);
            return;
        }
        // Touch mode runs dialogs shown as they are, in a local loop.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            // Hidden dialogs stay in topLevelWidgets, so visibility is tested too. The first match
            // is answered, without the wait for activation that a modal gets.
            if (window->isVisible() && window->inherits("QDialog")) {
                QApplication::setActiveWindow(window);
                (*answer)(window);
                return;
            }
        }
        if (triesLeft > 0)
            pollForModal(answer, triesLeft - 1);
        else
            ADD_FAILURE() << "no dialog was shown to answer";
    });
}

} // namespace

void answerModal(std::function<void(QWidget*)> answer)
{
    // A limit far beyond the slowest show on a busy machine.
    pollForModal(std::make_shared<std::function<void(QWidget*)>>(std::move(answer)), 12000);
}

void clickOkOnceFocused(QWidget* dialog)
{
    // A failed ASSERT returns from this helper only; the calling test goes on.
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr; },
        windowHangGuardMs));
    QPushButton* ok = nullptr;
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        // The text must be exactly "Ok": a mnemonic such as "&Ok" would not match. With several
        // matches the last one found is clicked.
        if (button->text() == "Ok" && button->isVisible())
            ok = button;
    }
    ASSERT_NE(ok, nullptr);
    QTest::mouseClick(ok, Qt::LeftButton);
}

void settleLayouts()
{
    // Handling a layout request can resize children, which posts further events, so one pass is
    // not enough. The fixed count keeps a widget that reposts endlessly from hanging the test.
    for (int pass = 0; pass < 3; ++pass) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// m_dir must stay declared before m_scope: its path is needed to build the scope, and the reverse
// order of destruction keeps the folder until the scope is gone.
TempParams::TempParams()
    : m_scope(
        std::make_unique<ParamStoreScope>(m_dir.filePath(QStringLiteral("test.cfg")).toStdString()))
{
}

// Defined here because the header only forward-declares ParamStoreScope, and unique_ptr needs the
// complete type to delete it.
TempParams::~TempParams() = default;

std::string TempParams::value(const std::string& tag) const
{
    // value and set go through the process-wide instance; m_scope is only held, never called.
    return Omvari::OVParam::instance()->systemValue(tag);
}

void TempParams::set(const std::string& tag, const std::string& value) const
{
    Omvari::OVParam::instance()->setSystemValue(tag, value);
}

QString TempParams::path() const
{
    return m_dir.filePath(QStringLiteral("test.cfg"));
}

struct DelayedHandlerCount::Handler : Omvari::OVErrHandler
{
    Handler()
        : OVErrHandler(false, true, false)
    {
    }
    int handle(const Omvari::OVErrDetails& details) override
    {
        ++count;
        lastCode = details.code();
        lastMessage = details.aspect(1);
        // Hands back the status the details already carry, so counting does not alter it.
        return details.status();
    }
    int count = 0;
    int lastCode = -1;
    std::string lastMessage;
};

DelayedHandlerCount::DelayedHandlerCount()
    : m_handler(std::make_unique<Handler>())
{
    Omvari::OVError::instance()->addHandler(m_handler.get());
}

DelayedHandlerCount::~DelayedHandlerCount()
{
    // addHandler was given a raw pointer, so it is taken out here, before m_handler frees the
    // object after this body.
    Omvari::OVError::instance()->removeHandler(m_handler.get());
}

int DelayedHandlerCount::count() const
{
    return m_handler->count;
}

int DelayedHandlerCount::lastCode() const
{
    return m_handler->lastCode;
}

const std::string& DelayedHandlerCount::lastMessage() const
{
    // Refers to the handler's own string: the next error changes it, and it dies with this object.
    // Copy it to compare two errors.
    return m_handler->lastMessage;
}

namespace {

QString describe(const QWidget* widget)
{
    return QString::fromLatin1(widget->metaObject()->className()) + " \"" + widget->objectName()
        + "\"";
}

// The room a text needs in its widget, and the room it has.
void checkText(const QWidget* widget, QStringList& problems)
{
    if (auto* label = qobject_cast<const QLabel*>(widget)) {
        // Font metrics would measure the markup of rich text as if it were shown.
        if (label->text().isEmpty() || label->textFormat() == Qt::RichText)
            return;
        if (label->wordWrap()) {
            if (label->heightForWidth(label->width()) > label->height())
                problems << describe(widget)
                        + QString(" wrapped text is cut off (%1 > %2)")
                              .arg(label->heightForWidth(label->width()))
                              .arg(label->height());
            return;
        }
        // A text of several lines needs the width of its longest line.
        const int needed = label->fontMetrics().size(0, label->text()).width();
        // contentsRect leaves out frame and margins: a text 120 wide in a label 124 wide with
        // margins of 4 on each side has 116 and is reported.
        if (needed > label->contentsRect().width())
            problems << describe(widget) + " text is clipped";
    } else if (auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        // The size hint includes the style's padding and any icon, so a button can be reported
        // before its letters are actually cut.
        if (!button->text().isEmpty() && button->sizeHint().width() > button->width())
            problems << describe(widget) + " text is clipped";
    } else if (auto* tabs = qobject_cast<const QTabBar*>(widget)) {
        for (int i = 0; i < tabs->count(); ++i) {
            // A tab partly scrolled out of its bar is clipped as well.
            const int needed = tabs->fontMetrics().horizontalAdvance(tabs->tabText(i));
            if (needed > tabs->tabRect(i).width() || !tabs->rect().contains(tabs->tabRect(i)))
                problems << describe(widget) + " tab \"" + tabs->tabText(i) + "\" is clipped";
        }
    }
}

void checkTree(const QWidget* parent, QStringList& problems)
{
    // A tab bar's scroll buttons are its own business; its tab texts are checked.
    if (qobject_cast<const QTabBar*>(parent))
        return;
    QList<const QWidget*> shown;
    for (const QObject* object : parent->children()) {
        auto* child = qobject_cast<const QWidget*>(object);
        // Child windows are placed in screen coordinates, not in the parent's. isVisible is false
        // until the window is shown, so a check before show finds nothing.
        if (!child || child->isWindow() || !child->isVisible())
            continue;
        // A scroll area's contents may reach past its viewport: they scroll.
        const bool scrolled = parent->objectName() == QLatin1String("qt_scrollarea_viewport");
        // Both rectangles are in the parent's coordinates. Only direct children of a viewport are
        // exempt; what lies deeper is checked against its own parent.
        if (!scrolled && !parent->rect().contains(child->geometry()))
            problems << describe(child) + " lies outside " + describe(parent);
        // Comparing only with siblings already seen reports each pair once. Edges that merely
        // touch do not intersect: x 0 to 9 beside x 10 to 19 is fine.
        for (const QWidget* sibling : shown) {
            if (sibling->geometry().intersects(child->geometry()))
                problems << describe(child) + " overlaps " + describe(sibling);
        }
        shown << child;
        checkText(child, problems);
        checkTree(child, problems);
    }
}

} // namespace

QStringList layoutProblems(QWidget* window)
{
    QStringList problems;
    checkTree(window, problems);
    return problems;
}

bool onRealScreen()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

QString saveScreenshot(QWidget* window, const QString& name)
{
    const QString folder = qEnvironmentVariable("OV_SCREENSHOT_DIR");
    // mkpath also succeeds when the folder already exists.
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return QString();
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    return window->grab().save(path) ? path : QString();
}

void checkShown(QWidget* window, const char* name)
{
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, windowHangGuardMs)) << name;
    settleLayouts();
    // Comparing the joined text with "" makes a failure print every problem found.
    EXPECT_EQ(layoutProblems(window).join('\n').toStdString(), "") << name;
    // An unset OV_SCREENSHOT_DIR yields an empty path, so it fails the test here.
    EXPECT_FALSE(saveScreenshot(window, name).isEmpty()) << name;
}

bool currentChoiceShows(QComboBox* combo)
{
    combo->showPopup();
    QAbstractItemView* list = combo->view();
    const QImage shot = list->viewport()->grab().toImage();
    // Inside the row's frame, where only the text can differ from the ground.
    const QRect row = list->visualRect(combo->model()->index(combo->currentIndex(), 0))
                          .intersected(shot.rect())
                          .adjusted(3, 3, -3, -3);
    combo->hidePopup();
    // With no current choice the index is invalid and its rectangle empty; a row of 6 pixels or
    // less in either direction is also used up by the inset.
    if (row.isEmpty())
        return false;
    const QRgb ground = shot.pixel(row.topLeft());
    for (int y = row.top(); y <= row.bottom(); ++y) {
        for (int x = row.left(); x <= row.right(); ++x) {
            if (shot.pixel(x, y) != ground)
                return true;
        }
    }
    return false;
}

void forEachTypingOrder(
    const std::string (&typed)[3], const std::function<void(const std::vector<int>& order)>& each)
{
    // Filled in ascending order, which next_permutation needs to reach every order before it
    // returns false. Texts {"1", "", "5"} give {0, 2}, then {2, 0}. If all are empty, each still
    // runs once, with an empty order.
    std::vector<int> order;
    for (int field = 0; field < 3; ++field) {
        if (!typed[field].empty())
            order.push_back(field);
    }
    do {
        std::string orderName;
        for (const int field : order)
            orderName += typed[field] + " | ";
        SCOPED_TRACE(orderName);
        each(order);
    } while (std::next_permutation(order.begin(), order.end()));
}

void hover(QWidget* widget, const QPoint& point)
{
    const QPoint global = widget->mapToGlobal(point);
    QEnterEvent enter(point, point, global);
    QApplication::sendEvent(widget, &enter);
    QMouseEvent move(QEvent::MouseMove, point, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
    // Qt sends this event itself only after the pointer has rested a while; sending it directly
    // spares the test that delay. All three events are handled before hover returns.
    QHelpEvent help(QEvent::ToolTip, point, global);
    QApplication::sendEvent(widget, &help);
}

} // namespace OvTest
