// EntryDetailsQt: the panel beside the views with the selected entry's details page.
#pragma once

#include "LibGui/qt/kernel/ovwidgetqt.h"

#include <QUrl>

#include <memory>

class QPushButton;

namespace Omvari {

class Diary;
class EntryCommandQt;
class OVButtonBoxQt;
class OVIdList;
class OVTextBrowserQt;

// Shows the short or the full details page of one entry; the choice
// survives a change of entry, the scroll position survives a reload of the
// same entry.  Links switch the form or select another entry; the browser
// itself never follows a link.  The window fills the three button rows and
// the command strip's bar with its actions.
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

signals:
    void id_selected(const Omvari::OVIdList& selected);
    void update_display_needed();
    void update_toolbar_needed();
    void close_details();

public slots:
    void anchor_clicked(const QUrl& link);
    void close_pressed();
    void open_toolbars();
    void close_toolbars();

private:
    void buildForm();
    int followLink(const QString& link);

    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
