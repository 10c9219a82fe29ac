// EntryDetailsQt: the panel beside the views with the selected entry's details page.
#pragma once

#include "LibGui/qt/kernel/ovwidgetqt.h"

#include <QUrl>

#include <memory>
#include <vector>

class QLabel;
class QPushButton;

namespace Omvari {

class Diary;
class EntryCommandQt;
class OVButtonBoxQt;
class OVCommandListQt;
class OVIdList;
class OVTextBrowserQt;

// Shows the short or the full details page of one entry; the choice
// survives a change of entry, the scroll position survives a reload of the
// same entry.  Links switch the form or select another entry; the browser
// itself never follows a link.  The window fills the three button rows and
// the command strip's bar with its actions.  Commands of the entry that a
// No to the plan's commands holds back, or whose program failed, are named
// in a note above the strip, with a button that runs them (which asks again
// where the plan's commands are not allowed) and one that skips them.
class EntryDetailsQt : public OVWidgetQt
{
    Q_OBJECT

public:
    explicit EntryDetailsQt(QWidget* parent = nullptr);
    ~EntryDetailsQt() override;

    std::ostream& dump(std::ostream& os, int indent) const override;
    // The page changes at the next load.
    void setEntry(Diary* plan, int entryId);
    int load() override;

    // 0 the panel's own row, 1 and 2 the extended rows; null otherwise.
    OVButtonBoxQt* getButtonBox(int index) const;
    OVButtonBoxQt* getCommandBox() const;
    const OVIdList& selectedCommands() const;

    int entryId() const;
    bool isShowingDetails() const;
    OVTextBrowserQt* detailsField() const;
    EntryCommandQt* commands() const;
    QPushButton* growButton() const;
    // The note on the commands held back, its text, their rows and its button; hidden while
    // nothing is held back.
    QWidget* heldBackNote() const;
    QLabel* heldBackText() const;
    OVCommandListQt* heldBackList() const;
    QPushButton* heldBackRunButton() const;
    QPushButton* heldBackSkipButton() const;
    // The entry's commands that the note names, by their index among its commands.
    const std::vector<int>& heldBackIndices() const;

signals:
    void id_selected(const Omvari::OVIdList& selected);
    void update_display_needed();
    void update_toolbar_needed();
    void close_details();
    // The user asks to run the entry's commands that have not run.
    void run_commands_requested();
    // The user drops the commands the note names, without running them.
    void skip_commands_requested();

public slots:
    void anchor_clicked(const QUrl& link);
    void close_pressed();
    void open_toolbars();
    void close_toolbars();

private:
    void buildForm();
    void buildHeldBackNote(QWidget* parent, QLayout* layout);
    // Shows the note for the entry's commands held back, or hides it.
    void loadHeldBackNote();
    int followLink(const QString& link);

    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
