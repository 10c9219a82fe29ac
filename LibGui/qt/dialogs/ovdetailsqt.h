// OVDetailsQt and OVDetailsEditQt: a longer text shown, or edited, in a dialog of its own.
#pragma once

#include "LibGui/qt/kernel/ovdialogqt.h"

#include <memory>
#include <string>

class QTextBrowser;

namespace Omvari {

class OVButtonBoxQt;
class OVTextEditQt;

// A read-only text under a title, with Close (or Ok and Cancel).
class OVDetailsQt : public OVDialogQt
{
    Q_OBJECT

public:
    OVDetailsQt(const std::string& title, const std::string& text, bool okCancel,
        QWidget* parent = nullptr);
    ~OVDetailsQt() override;

    std::ostream& dump(std::ostream& os, int indent) const override;

    // Opens a viewer and answers the result it closed with: OVErrC_ok after
    // Ok or Close, OVErrC_okCancel after Cancel; a failure to open is answered.
    static int run(
        const std::string& title, const std::string& text, bool okCancel, QWidget* parent);

    QTextBrowser* textField() const;
    OVButtonBoxQt* buttonBox() const;

public slots:
    void ok_pressed();
    void cancel_pressed();

private:
    QTextBrowser* m_textField;
    OVButtonBoxQt* m_buttonBox;
};

// Edits a multi-line text; details_finished carries the edited text after
// Ok and the text given after Cancel, once per press.
class OVDetailsEditQt : public OVDialogQt
{
    Q_OBJECT

public:
    OVDetailsEditQt(
        const std::string& text, const std::string& placeholder, QWidget* parent = nullptr);
    ~OVDetailsEditQt() override;

    std::ostream& dump(std::ostream& os, int indent) const override;
    int load() override;

    // Opens an editor whose details_finished goes to slot (a SLOT() text,
    // "1details_finished(std::string)") of receiver.
    static int run(const std::string& text, const std::string& placeholder, QWidget* parent,
        const std::string& slot, QObject* receiver);

    OVTextEditQt* detailsField() const;

signals:
    void details_finished(const std::string& text);

public slots:
    void ok_pressed();
    void cancel_pressed();

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
