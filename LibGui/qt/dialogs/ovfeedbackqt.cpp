// The feedback dialog: its form, the mail message and the store page.
#include "LibGui/qt/dialogs/ovfeedbackqt.h"

#include "LibComms/email/ovemail.h"
#include "LibCore/application/ovapplication.h"
#include "LibCore/application/ovdesktop.h"
#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibGui/qt/dialogs/ovaboutboxqt.h"
#include "LibGui/qt/kernel/ovwidgetmgrqt.h"
#include "LibGui/qt/widgets/ovbuttonboxqt.h"
#include "LibGui/qt/widgets/ovdialogframeqt.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSpacerItem>
#include <QUrl>
#include <QVBoxLayout>

namespace Omvari {

namespace {

// Where feedback goes: the maker's support address.
const char* const supportEmail = "support@omvari.com";

// Sets no background itself; the white comes from the style of the main frame these parts sit in.
QFrame* makeFrame(QWidget* parent, const char* name)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QString::fromUtf8(name));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    return frame;
}

// A framed part: a wrapped, centred text over a button between two spacers.
QPushButton* fillPart(QFrame* frame, const char* layoutName, const char* rowName,
    const char* labelName, const char* text, const char* buttonName, const char* caption)
{
    // Giving the frame to the layout's constructor installs the layout, so the widgets added below
    // are placed inside that frame.
    auto* layout = new QVBoxLayout(frame);
    layout->setObjectName(QString::fromUtf8(layoutName));
    layout->setSpacing(5);
    layout->setContentsMargins(5, 5, 5, 5);
    auto* label = new QLabel(QString::fromUtf8(text), frame);
    label->setObjectName(QString::fromUtf8(labelName));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    layout->addWidget(label);
    auto* row = new QHBoxLayout;
    row->setObjectName(QString::fromUtf8(rowName));
    auto* button = new QPushButton(QString::fromUtf8(caption), frame);
    button->setObjectName(QString::fromUtf8(buttonName));
    // A common minimum gives the short captions "Email" and "Store Page" buttons of equal width.
    button->setMinimumWidth(120);
    // Two equal expanding spacers, one on either side, keep the button centred at its own width.
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    row->addWidget(button);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout->addLayout(row);
    // The button is handed back unconnected, since this helper does not know the dialog; buildForm
    // attaches the slot.
    return button;
}

} // namespace

// Holds just the widgets that change after the form is built. buildForm sets both, and load and
// scaleAppIcon rely on that. Their parent widgets own them.
struct OVFeedbackQt::Impl
{
    QLabel* appIcon = nullptr; // the logo, scaled on every show and resize
    QFrame* appStoreFrame = nullptr; // hidden without a store page address
};

// The impl has to exist before buildForm stores widgets in it, and finishSetup follows once the
// form is complete.
OVFeedbackQt::OVFeedbackQt(QWidget* parent)
    : OVDialogQt(parent)
    , impl(std::make_unique<Impl>())
{
    buildForm();
    finishSetup();
}

// Defined here, where Impl is complete, as the unique_ptr needs for deleting it.
OVFeedbackQt::~OVFeedbackQt() = default;

// Builds the form from top to bottom: logo, invitation, the e-mail part, the store part and the
// button bar. The store part is always built, and load decides whether it stays visible.
void OVFeedbackQt::buildForm()
{
    setObjectName(QStringLiteral("OVFeedbackQt"));
    resize(344, 352);
    setWindowTitle(QStringLiteral("Feedback"));
    OVDialogFrameQt shell = newDialogFrame(this, "verticalLayout_4");

    QFrame* main = shell.addMainFrame(1);
    // Without a selector this style also applies to the labels and frames inside, which is why
    // makeFrame sets no colour.
    main->setStyleSheet(QStringLiteral("background: white;"));
    auto* layout = new QVBoxLayout(main);
    layout->setObjectName(QStringLiteral("verticalLayout_3"));
    layout->setSpacing(3);
    layout->setContentsMargins(3, 3, 3, 3);
    auto* iconRow = new QHBoxLayout;
    iconRow->setObjectName(QStringLiteral("iconLayout"));
    impl->appIcon = new QLabel(main);
    impl->appIcon->setObjectName(QStringLiteral("appIcon"));
    // With at least 100 in both directions, squareLogoSide gives 100 to 256 here, so its lower
    // limit of 10 does not come into play.
    impl->appIcon->setMinimumSize(100, 100);
    impl->appIcon->setAlignment(Qt::AlignCenter);
    impl->appIcon->setMargin(2);
    // The layout must not follow the pixmap's size, or a logo scaled up once would keep the window
    // from shrinking.
    impl->appIcon->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    // The logo goes in at its own size for now, because the label has no final size yet. showEvent
    // replaces it with the scaled one.
    impl->appIcon->setPixmap(QPixmap(QString::fromUtf8(OVApplication::instance()->logo().c_str())));
    iconRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    iconRow->addWidget(impl->appIcon, 1);
    iconRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    // The stretch factor lets the logo row grow with the window.
    layout->addLayout(iconRow, 1);
    // This spacer and the one after the invitation have no height of their own, so they cost
    // nothing when the window is small.
    layout->addItem(new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    auto* invite = new QLabel(QStringLiteral("We would love your feedback..."), main);
    invite->setObjectName(QStringLiteral("feedbackLabel"));
    // Changing a copy of the label's font keeps its family.
    QFont font = invite->font();
    font.setPointSize(22);
    font.setItalic(true);
    invite->setFont(font);
    invite->setAlignment(Qt::AlignCenter);
    invite->setWordWrap(true);
    layout->addWidget(invite);
    layout->addItem(new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));

    // Only the button is needed later, for its connection, so this frame stays a local variable.
    QFrame* emailFrame = makeFrame(main, "emailFrame");
    QPushButton* emailButton
        = fillPart(emailFrame, "verticalLayout", "horizontalLayout", "emailLabel",
            "If you need support, want to report a bug, or have a feature request/suggestion, "
            "please email us.",
            "emailButton", "Email");
    layout->addWidget(emailFrame);
    // Kept in the impl, unlike the e-mail frame, because load may have to hide it.
    impl->appStoreFrame = makeFrame(main, "appStoreFrame");
    QPushButton* storeButton
        = fillPart(impl->appStoreFrame, "verticalLayout_2", "horizontalLayout_2", "appStoreLabel",
            "Do you love using this app?   If you do, it would be awesome if you could leave "
            "feedback on its store page.",
            "appStoreButton", "Store Page");
    layout->addWidget(impl->appStoreFrame);

    OVButtonBoxQt* buttonBox = shell.addBottomBar();
    buttonBox->setTouchBox(shell.touchBar);
    buttonBox->addCloseButton(this, &OVFeedbackQt::close_pressed, "Close this dialog.", true);

    // Both buttons act on the press, not on the release, so the dialog starts to close while the
    // mouse button may still be down.
    connect(emailButton, &QPushButton::pressed, this, &OVFeedbackQt::email_pressed);
    connect(storeButton, &QPushButton::pressed, this, &OVFeedbackQt::app_store_pressed);
}

std::ostream& OVFeedbackQt::dump(std::ostream& os, int indent) const
{
    OVDump d("OVFeedbackQt", os, indent);
    return d.base<OVDialogQt>(*this);
}

// A hidden frame takes no room in the layout, so its height goes to the rest of the form and no
// gap remains.
int OVFeedbackQt::load()
{
    if (OVApplication::appStoreUrl().empty())
        impl->appStoreFrame->hide();
    return OVErrC_ok;
}

// Shares the about box's scaling, so both dialogs show the logo by the same rules. If the logo
// does not load, the label keeps what buildForm put there.
void OVFeedbackQt::scaleAppIcon()
{
    scaleLogoInto(impl->appIcon);
}

// Answers OVErrC_ok for a dialog that opened and closed normally, and passes on a failed status or
// an exception with a trace. Which button was pressed is not reported.
int OVFeedbackQt::showFeedback(QWidget* parent)
{
    try {
        auto* dialog = new OVFeedbackQt(parent);
        // Has to come before showDialog, since the dialog may be gone when that call returns.
        dialog->setDeleteOnClose(true);
        if (isError(showDialog(dialog)))
            return OV_TRACE();
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

// An application named "Demo" gives the subject "Demo Feedback". The body is left for the user to
// write.
void OVFeedbackQt::email_pressed()
{
    // Only the mail program is opened; whether it came up is not reported.
    sendEmail(OVApplication::instance()->application() + " Feedback", supportEmail, std::string(),
        std::string(), true);
    closeDialog(OVErrC_ok, false);
}

// The button sits in the frame that load hides when there is no address, so a press normally means
// there is a page to open.
void OVFeedbackQt::app_store_pressed()
{
    OVDesktop::instance()->openUrl(
        QUrl(QString::fromUtf8(OVApplication::appStoreUrl().c_str()), QUrl::TolerantMode));
    // Closing comes last, after the address has been handed to the desktop.
    closeDialog(OVErrC_ok, false);
}

void OVFeedbackQt::close_pressed()
{
    closeDialog(OVErrC_ok, false);
}

// The base class goes first, then the logo is fitted to the size its label has now.
void OVFeedbackQt::resizeEvent(QResizeEvent* event)
{
    OVDialogQt::resizeEvent(event);
    scaleAppIcon();
}

// Needed besides resizeEvent, since showing the dialog does not have to change its size and the
// unscaled logo from buildForm would stay.
void OVFeedbackQt::showEvent(QShowEvent* event)
{
    OVDialogQt::showEvent(event);
    scaleAppIcon();
}

} // namespace Omvari
