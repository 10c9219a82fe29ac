// Helpers of the widget tests: touch switch, modal answers, settings files, layout check.
#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QPoint;
class QWidget;
class ParamStoreScope;

namespace OvTest {

// Turns touch mode on for one scope; the library reads it through the
// switch that only test executables define.
class TouchModeScope
{
public:
    TouchModeScope();
    ~TouchModeScope();
    TouchModeScope(const TouchModeScope&) = delete;
    TouchModeScope& operator=(const TouchModeScope&) = delete;
};

// Once a modal widget is active, or in touch mode a dialog is shown
// (checked every 10 ms, up to 2 minutes, then the test fails), runs answer
// on it.  Call before the call that runs the dialog's loop.
void answerModal(std::function<void(QWidget*)> answer);

// Once the focus is in one of dialog's text fields (the dialog has loaded
// its values), clicks its visible Ok button, as a user who changes nothing
// does.  A failed wait or no Ok fails the test.
void clickOkOnceFocused(QWidget* dialog);

// A settings store over a parameter file in a fresh temporary folder.
class TempParams
{
public:
    TempParams();
    ~TempParams();
    TempParams(const TempParams&) = delete;
    TempParams& operator=(const TempParams&) = delete;

    // The stored value of a "System" tag; empty when absent.
    std::string value(const std::string& tag) const;
    void set(const std::string& tag, const std::string& value) const;
    // Path of the parameter file; it exists only once a setting was written.
    QString path() const;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<ParamStoreScope> m_scope;
};

// Every fault the layout check finds in the visible widget tree: a child
// outside its parent, overlapping siblings, a label, button or tab text
// wider than its widget.  Empty when the layout is sound.
QStringList layoutProblems(QWidget* window);

// Counts the delayed error handler runs (where the error box is shown)
// while it lives, and keeps the user's text of the last error shown.
class DelayedHandlerCount
{
public:
    DelayedHandlerCount();
    ~DelayedHandlerCount();
    DelayedHandlerCount(const DelayedHandlerCount&) = delete;
    DelayedHandlerCount& operator=(const DelayedHandlerCount&) = delete;

    int count() const;
    int lastCode() const;
    const std::string& lastMessage() const;

private:
    struct Handler;
    std::unique_ptr<Handler> m_handler;
};

// Delivers what is pending now and what that posts in turn (layout
// requests, resizes, paints), so that a check sees the window laid out.
void settleLayouts();

// Whether the layout check can run: a real X server (the layout test runs
// under xvfb-run with the platform "xcb").
bool onRealScreen();

// Saves window->grab() as <OV_SCREENSHOT_DIR>/<name>.png; the path, or empty.
QString saveScreenshot(QWidget* window, const QString& name);

// Shows window, waits until it is on screen and laid out, then expects no
// layout problem and saves its screenshot under name.
void checkShown(QWidget* window, const char* name);

// Calls each once for every order in which a user may type the fields
// whose texts are not empty (a dialog's start, end and length, say), the
// order named in a trace: what a dialog records must not hang on which
// field was typed last.
void forEachTypingOrder(
    const std::string (&typed)[3], const std::function<void(const std::vector<int>& order)>& each);

// Whether the current choice of combo's open list draws anything in its
// row (a text drawn in its row's own colour shows nothing).  Opens the
// list, grabs it and closes it again.
bool currentChoiceShows(QComboBox* combo);

// The events of a pointer that comes to rest on point of widget and waits
// there for a tooltip.
void hover(QWidget* widget, const QPoint& point);

} // namespace OvTest
