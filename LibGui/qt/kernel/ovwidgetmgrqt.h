// OVWidgetMgrQt: the page stack of a main window, and how dialogs are opened.
#pragma once

#include "LibGui/qt/kernel/ovwidgetqt.h"

#include <memory>
#include <string>

class QBoxLayout;

namespace Omvari {

class OVDialogQt;

// Opens a dialog created on the heap: its delete-on-close flag becomes
// Qt::WA_DeleteOnClose, then the modal run.  Answers the status the dialog
// closed with, or the failure of its restore or load step; a dialog with
// the flag set is gone when the call returns, also after such a failure.
int showDialog(OVDialogQt* dialog);
// Runs a dialog kept on the caller's stack and answers its result; the
// dialog's Qt::WA_DeleteOnClose is left as it is.
int execDialog(OVDialogQt* dialog);

// On the desktop: adopts the window's content page on its first show,
// registers as the window's widget manager, swallows mouse presses while a
// page moves, and reloads the pages 500 ms after the screen's available
// area changed.  In touch mode it also hosts every dialog opened from the
// window as an animated page beside or over the pages below it.
class OVWidgetMgrQt : public OVWidgetQt
{
    Q_OBJECT

public:
    explicit OVWidgetMgrQt(QWidget* parent = nullptr);
    ~OVWidgetMgrQt() override;

    std::ostream& dump(std::ostream& os, int indent) const override;

    // The top page of the widget's window's manager when it is a dialog.
    static OVDialogQt* topDialog(QWidget* widget);
    // Opens a dialog as a page of the manager of the window it belongs to;
    // without one, as a modal dialog.
    static int showPage(OVDialogQt* page, bool fullWidth, bool replace);

    void setUp(bool grabSwipe);
    std::string& theme();
    // Pages shown side by side: the window's width (the screen's in touch
    // mode) in pages of 80 mm (70 mm), at least 1 and at most 3.
    int maxPages() const;
    // The page stack, bottom page first.
    int pageCount() const;
    OVAnimatedQt* page(int index) const;

    using OVAnimatedQt::openPage;
    int openPage(OVDialogQt* page, bool fullWidth, bool replace, QWidget* opener);
    int layoutPages(bool closing);
    int closePagesFrom(OVAnimatedQt* page, bool keep);
    int showTopPage();
    // Reloads every open page, then asks a main window for its update.
    int updatePages();

signals:
    void trigger_update();
    void widgetmgr_enabled(bool enabled);

public slots:
    void start_closing(Omvari::OVDialogQt* dialog);
    void diaog_closed(Omvari::OVDialogQt* dialog);
    void open_finished();
    void delayed_update();
    void update_all();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    int indexOfWidget(const QWidget* widget) const;
    // Takes every page above index out of the stack, top first, accepting
    // the dialogs among them.
    int closePagesAbove(int index);
    QRect columnRect(int column, int columns) const;

    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
