// WelcomeQt: the first-run welcome that asks for the owner's name and offers the tutorial.
#pragma once

#include "LibGui/qt/kernel/ovdialogqt.h"

#include <memory>

class QLabel;
class QLineEdit;
class QTextBrowser;

namespace Omvari {

class Diary;

// The name typed here becomes the name of the plan's first resource, the
// owner of the plan: only when the user changed it and left a name in the
// field, so that merely starting never renames anyone.  Closing the window
// by its frame or with Escape renames nothing.
class WelcomeQt : public OVDialogQt
{
    Q_OBJECT

public:
    WelcomeQt(Diary* diary, QWidget* parent = nullptr);
    ~WelcomeQt() override;

    std::ostream& dump(std::ostream& os, int indent) const override;
    int load() override;

    // Shows the welcome modally on a dialog that deletes itself when it
    // closes; OVErrC_ok however it closed, else the failure of opening it.
    static int run(Diary* diary, QWidget* parent);

    QLineEdit* nameField() const;
    QLabel* iconLabel() const;
    QTextBrowser* welcomeLabel() const;

public slots:
    void tutorial_pressed();
    void start_pressed();

private:
    void buildForm();
    // The first resource takes the field's name when the user gave one.
    int takeName();

    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
