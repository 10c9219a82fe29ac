// OVFeedbackQt: the dialog that invites the user to write to the maker or review the application.
#pragma once

#include "LibGui/qt/kernel/ovdialogqt.h"

#include <memory>

namespace Omvari {

// The e-mail part opens the mail program on a message to the support
// address; the store part shows only when the identity has a store page
// address.  Either action closes the dialog; it keeps and writes nothing.
class OVFeedbackQt : public OVDialogQt
{
    Q_OBJECT

public:
    explicit OVFeedbackQt(QWidget* parent = nullptr);
    ~OVFeedbackQt() override;

    std::ostream& dump(std::ostream& os, int indent) const override;
    // Hides the store part when there is no store page address.
    int load() override;
    void scaleAppIcon();

    // Opens a dialog owned by parent and runs it; it deletes itself on close.
    static int showFeedback(QWidget* parent);

public slots:
    void email_pressed();
    void app_store_pressed();
    void close_pressed();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildForm();

    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
