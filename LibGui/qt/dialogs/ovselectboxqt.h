// OVSelectBoxQt and OVCompleterBoxQt: dialogs in which the user picks one text.
#pragma once

#include "LibGui/qt/kernel/ovdialogqt.h"

#include <memory>
#include <string>
#include <vector>

namespace Omvari {

class OVCompleterQt;
class OVLineEditQt;
class OVTreeWidgetQt;

// A prompt over fixed choices; one click (or Return) on a choice answers it,
// Close answers the empty text.  selected() is emitted once per answer,
// before the dialog closes.
class OVSelectBoxQt : public OVDialogQt
{
    Q_OBJECT

public:
    // slot: a SLOT() text of parent that receives selected(); empty for none.
    OVSelectBoxQt(const std::string& prompt, const std::vector<std::string>& choices,
        const std::string& slot, QWidget* parent = nullptr);
    ~OVSelectBoxQt() override;

    std::ostream& dump(std::ostream& os, int indent) const override;
    int load() override;

    // chosen: the choice, or empty when the list was closed.  OVErrC_ok.
    static int run(const std::string& prompt, const std::vector<std::string>& choices,
        std::string& chosen, QWidget* parent);

    OVTreeWidgetQt* selectList() const;

signals:
    void selected(const std::string& result);

public slots:
    void list_selected();
    void close_pressed();

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

// A prompt, a text field and the choices that contain the typed text.  OK
// answers the text as typed, a listed choice answers that choice, Cancel
// answers the text given.
class OVCompleterBoxQt : public OVDialogQt
{
    Q_OBJECT

public:
    // slot: a SLOT() text of widget that receives selected(); empty for none.
    OVCompleterBoxQt(const std::string& prompt, const std::string& initial,
        const OVCompleterQt& completer, const std::string& slot, QWidget* widget);
    ~OVCompleterBoxQt() override;

    std::ostream& dump(std::ostream& os, int indent) const override;
    int load() override;

    static int openChooser(const std::string& prompt, const std::string& initial,
        const OVCompleterQt& completer, const std::string& slot, QWidget* widget);

    OVLineEditQt* textField() const;
    OVTreeWidgetQt* list() const;

signals:
    void selected(const std::string& result);

public slots:
    void list_selected();
    void ok_pressed();
    void cancel_pressed();
    void text_changed(const QString& text);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
