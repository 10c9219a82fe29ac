// OVMessageBoxMQt: the message box of touch mode.
#pragma once

#include "LibGui/base/ovprompter.h"
#include "LibGui/qt/kernel/ovdialogqt.h"

#include <QIcon>

#include <memory>
#include <string>

namespace Omvari {

// The desktop box's title, message, details, icon and spec buttons on a
// rounded, green-bordered panel in the middle of a white dialog, run
// through the dialog life cycle.  It answers exactly as the desktop box.
class OVMessageBoxMQt : public OVDialogQt
{
    Q_OBJECT

public:
    OVMessageBoxMQt(const std::string& title, const OVQuestionText& text,
        const std::string& details, const std::string& spec1, const std::string& spec2,
        const std::string& spec3, const std::string& spec4, const QIcon& icon, QWidget* parent);
    ~OVMessageBoxMQt() override;

    // Hides the input panel, lets it go (200 ms), runs a box and answers
    // the spec of the button pressed.
    static std::string run(const std::string& title, const OVQuestionText& text,
        const std::string& details, const std::string& spec1, const std::string& spec2,
        const std::string& spec3, const std::string& spec4, const QIcon& icon, QWidget* parent);

    std::ostream& dump(std::ostream& os, int indent) const override;
    // Gives button1 the focus.
    int load() override;

    const std::string& answer() const;

public slots:
    void on_button1_pressed();
    void on_button2_pressed();
    void on_button3_pressed();
    void on_button4_pressed();

private:
    void setupForm();
    void buttonPressed(int index);

    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
