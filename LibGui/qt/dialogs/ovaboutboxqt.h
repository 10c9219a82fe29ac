// OVAboutBoxQt: the about box with the application's identity and the maker's links.
#pragma once

#include "LibGui/qt/kernel/ovdialogqt.h"

#include <memory>

class QLabel;

namespace Omvari {

// Every text comes from the application identity; the box keeps and writes
// nothing.  The links do what the buttons beside them do, whatever their
// targets say; mail and web addresses go to the desktop.
class OVAboutBoxQt : public OVDialogQt
{
    Q_OBJECT

public:
    explicit OVAboutBoxQt(QWidget* parent = nullptr);
    ~OVAboutBoxQt() override;

    std::ostream& dump(std::ostream& os, int indent) const override;
    // Title, icon, build tag, date, name and release, description, copyright.
    int load() override;
    // The logo square in the smaller side of its label, 10 to 256 pixels.
    void scaleAppIcon();

    // Opens a box owned by parent and runs it; it deletes itself on close.
    static int showAbout(QWidget* parent);

public slots:
    void aboutQt_pressed();
    void on_emailButton_pressed();
    void on_webButton_pressed();
    void close_pressed();
    void on_qtLabel_linkActivated(const QString& link);
    void on_emailLabel_linkActivated(const QString& link);
    void on_webLabel_linkActivated(const QString& link);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildForm();

    struct Impl;
    std::unique_ptr<Impl> impl;
};

// Side of a logo shown square in a label of the given size: the smaller
// side, clamped to 10..256.
int squareLogoSide(int width, int height);
// Shows the application's logo in label, scaled to a square of
// squareLogoSide(label's size); a logo that does not load changes nothing.
void scaleLogoInto(QLabel* label);

} // namespace Omvari
