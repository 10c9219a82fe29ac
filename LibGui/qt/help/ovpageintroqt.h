// OVPageIntroQt: the quick tour, a translucent overlay that walks through a window's tool tips.
#pragma once

#include "LibGui/qt/kernel/ovquicktourqt.h"
#include "LibGui/qt/kernel/ovwindowqt.h"

#include <QWidget>

#include <memory>
#include <string>

namespace Omvari {

class OVUndoHistory;

// Covers its parent window; names the window, shows the tool tips of the
// page's visible widgets one by one in object-tree order, opens the page's
// manual, and undoes or redoes the last change of the installed history.
// Deletes itself when it closes.
class OVPageIntroQt : public QWidget, public OVWindowQt
{
    Q_OBJECT

public:
    OVPageIntroQt(QWidget* parent, QWidget* page);
    ~OVPageIntroQt() override;

    std::ostream& dump(std::ostream& os, int indent) const override;

    // Opens the tour over page's window; with a slot ("1do_update()"), its
    // do_parent_update() goes there on the nearest dialog, else the window.
    static int showIntro(QWidget* page, const std::string& slot);
    // The history whose undo and redo the tour offers (not owned); the
    // window that installs it clears the record before it goes.
    static void setHistory(OVUndoHistory* history);
    static OVUndoHistory* history();

    // The widget whose tip shows now; null before the first tip.
    QWidget* currentWidget() const;

signals:
    void do_parent_update();

public slots:
    void on_closeButton_pressed();
    void on_nextButton_pressed();
    void on_manualButton_pressed();
    void on_undoButton_pressed();
    void on_redoButton_pressed();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void setupForm();
    void takeHelpOf(QWidget* parent, QWidget* page);
    void setHeading(QWidget* parent, QWidget* page);
    void setUndoButtons();
    void runUndo(bool redo);

    struct Impl;
    std::unique_ptr<Impl> impl;
};

// The tour as the button bars' help buttons reach it; the shell installs one.
class OVPageIntroTourQt : public OVQuickTourQt
{
public:
    int showIntro(QWidget* widget, const std::string& slot) override;
};

} // namespace Omvari
