// OVDialogQt: the base of every dialog and its one life cycle.
#pragma once

#include "LibGui/qt/kernel/ovanimatedqt.h"
#include "LibGui/qt/kernel/ovwindowqt.h"
#include "LibGui/qt/touch/ovgesturehandlerqt.h"

#include <QDialog>

#include <memory>
#include <string>

class QFrame;

namespace Omvari {

// Life cycle: construct the form, finishSetup(); open with execWindow() (or
// showWindow() for a non-modal dialog): geometry restored, load() fills the
// widgets, then the run; OK runs apply(true) and closes with OVErrC_ok,
// Cancel closes with OVErrC_okCancel; the result is the answer of the run.
// The geometry is saved whenever the dialog hides or closes.
//
// A dialog closed through its window frame or with Escape is cancelled: its
// cancelDialog() runs, so whatever the dialog undoes on Cancel is undone, and
// the run answers OVErrC_okCancel.  A cancelDialog() that refuses to close
// keeps it open.
//
// Escape while a pop-up list of the dialog is open closes only the list.  A
// modal dialog that hides gives the activation back to the window it was
// opened from, so that the keys typed next reach that window's shortcuts.
class OVDialogQt : public QDialog, public OVWindowQt, public OVGestureHandlerQt, public OVAnimatedQt
{
    Q_OBJECT

public:
    explicit OVDialogQt(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~OVDialogQt() override;

    std::ostream& dump(std::ostream& os, int indent) const override;

    // Ends the construction of a derived dialog; OVErrC_ok.
    int finishSetup();

    // Non-modal: restore, load, show.  A failure answers and shows nothing.
    virtual int showWindow();
    // Restore, load, then the modal run; answers the status the dialog was
    // closed with, or the failure of the restore or load step.
    virtual int execWindow();
    // Saves the geometry and hides; a failed save keeps it visible.
    virtual int hideWindow();
    // apply(true), then done(OVErrC_ok); the widget manager accepts pages so.
    virtual int acceptDialog();
    // Writes the widgets back to the model; final is the last write before
    // the dialog closes.  The base has nothing to write.
    virtual int apply(bool final);
    virtual int validate();
    // The Cancel step: a dialog with something to undo on Cancel does it
    // here, then calls the base, which closes with OVErrC_okCancel.  A
    // dialog that does not close stays open.
    virtual int cancelDialog();

    // Closes the dialog with result: a top-level dialog emits
    // finished_closing(result), then ends its run; a page slides out first
    // unless immediate.
    int closeDialog(int result, bool immediate);

    bool deleteOnClose() const;
    void setDeleteOnClose(bool on);
    // Qt::WA_DeleteOnClose as the flag says.
    void applyDeleteOnClose();
    int closeResult() const;

    void setTheme(const std::string& image);
    int updateWidgetMgr();

    // The touch parts: the dialog is the page, and it emits its swipes.
    QWidget* animatedWidget() override;
    int openPage() override;
    bool handleGesture(OVSwipeGesture* gesture) override;
    // Runs the load step.
    int refreshWindow() override;

signals:
    void finish_opening();
    void start_closing(Omvari::OVDialogQt* dialog);
    void finished_closing(int result);
    void close_dialog(Omvari::OVDialogQt* dialog);
    void swipe_left();
    void swipe_right();
    void swipe_up();
    void swipe_down();

public slots:
    // A right swipe on a page: apply and close, or stay when apply fails.
    void swipe_close();
    void help_called();
    void dialog_finished(int result);
    void close_complete();
    // Reloads the dialog's widgets.
    void do_update();
    // Escape and the window frame's close run the Cancel step.
    void reject() override;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // A window opens within its screen (keepWithinScreen), whatever its
    // contents ask.
    void showEvent(QShowEvent* event) override;
    // Cuts every connection from the dialog's widgets to the dialog.  A dialog's widgets are
    // deleted after its own parts, and a widget may still report as it goes (a field that
    // loses the focus reports its text): the report must not reach a half-destroyed dialog.
    // The destructor calls it; a dialog whose own parts a report would reach calls it first
    // in its destructor.
    void disconnectWidgets();

private:
    // The construction steps that finishSetup() repeats.
    void connectParts();
    // Restore and load; the first failure, traced.
    int prepareRun();

    struct Impl;
    std::unique_ptr<Impl> impl;
};

// The raised, framed panel "mainFrame" that holds a dialog's fields below its bar.
QFrame* newMainFrame(QWidget* parent);

// After a modal dialog or question box opened from owner: owner's window is
// active again, as a window manager would make it.  Without one (as under
// Xvfb) no window stays active, and the keys typed next go to the owner's
// focus widget past its shortcuts (Ctrl+Return on a focused button presses it).
void returnActivation(QWidget* owner);

} // namespace Omvari
