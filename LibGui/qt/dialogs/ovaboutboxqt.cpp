// The about box: its form, filling it from the identity, and its links.
#include "LibGui/qt/dialogs/ovaboutboxqt.h"

#include "LibCore/application/ovapplication.h"
#include "LibCore/application/ovdesktop.h"
#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibGui/qt/kernel/ovwidgetmgrqt.h"
#include "LibGui/qt/widgets/ovbuttonboxqt.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace Omvari {

namespace {

// The maker's addresses as the box shows them; the buttons use the identity's.
const char* const makerEmail = "info@omvari.com";
const char* const makerWeb = "https://www.omvari.com";
const char* const qtSite = "https://www.qt.io";

// The target becomes the href and the text becomes what is shown. newMakerFrame passes the same
// string for both where the address itself is the caption.
QString linkText(const QString& target, const QString& text)
{
    // The two-argument arg fills both places in one pass, so a percent sign and digit inside the
    // target, as in an encoded web address, is not taken for a second placeholder. Chained single
    // calls would not give that.
    return QStringLiteral(
        "<a href=\"%1\"><span style=\"text-decoration: underline; color:#0000ff;\">"
        "%2</span></a>")
        .arg(target, text);
}

// The new frame belongs to parent, so callers keep plain pointers and delete nothing.
QFrame* makeFrame(QWidget* parent, const char* name)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QString::fromUtf8(name));
    // A style rule without a selector also reaches the widgets inside the frame, so the labels and
    // buttons put into it get the white background too.
    frame->setStyleSheet(QStringLiteral("background-color: white"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    return frame;
}

// A points value of 0 means the inherited font stays. The texts passed with 12 or 20 get that
// size, and the remaining labels follow the application's font.
QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, int points)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromUtf8(name));
    // QFont accepts only sizes above zero, so 0 must not reach setPointSize.
    if (points > 0) {
        // The font is copied, changed and set back, which keeps family and weight and alters the
        // size alone.
        QFont font = label->font();
        font.setPointSize(points);
        label->setFont(font);
    }
    return label;
}

// The fixed 24 by 24 size leaves a small border round the 16 pixel icons passed in and keeps both
// buttons aligned in the grid. There is no caption, so the tool tip is what explains the button.
QPushButton* makeIconButton(QWidget* parent, const char* name, const char* icon, const char* tip)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromUtf8(name));
    button->setFixedSize(24, 24);
    button->setIcon(QIcon(QString::fromUtf8(icon)));
    button->setToolTip(QString::fromUtf8(tip));
    return button;
}

// The maker's frame: its logo, what the program is made with, and its
// addresses, each with a button.
struct MakerFrame
{
    // These are plain pointers for wiring up the signals. The frame owns the other widgets, and
    // the frame itself belongs to the dialog.
    QFrame* frame;
    QPushButton* emailButton;
    QPushButton* webButton;
    QLabel* qtLabel;
    QLabel* emailLabel;
    QLabel* webLabel;
};

// Builds the frame but connects nothing, because the slots belong to the dialog. buildForm takes
// the returned buttons and labels and connects them.
MakerFrame newMakerFrame(QWidget* parent)
{
    QFrame* maker = makeFrame(parent, "omvariFrame");
    auto* makerGrid = new QGridLayout(maker);
    makerGrid->setObjectName(QStringLiteral("gridLayout_2"));
    QLabel* makerIcon = makeLabel(maker, "omvariIcon", QString(), 0);
    makerIcon->setFixedSize(64, 64);
    makerIcon->setPixmap(QPixmap(QStringLiteral(":/LibGui/images/64/Omvari.png")));
    // The icon spans all three rows of column 0, so the texts and buttons start in column 1.
    makerGrid->addWidget(makerIcon, 0, 0, 3, 1);
    QLabel* qtLabel = makeLabel(maker, "qtLabel",
        QStringLiteral("Created by Omvari, using ") + linkText(QString::fromUtf8(qtSite), "Qt"),
        12);
    // This row has no button, so the label covers the button column as well as the text column.
    makerGrid->addWidget(qtLabel, 0, 1, 1, 2);
    auto* emailButton = makeIconButton(
        maker, "emailButton", ":/LibGui/images/16/Email.png", "Send an email to Omvari.");
    makerGrid->addWidget(emailButton, 1, 1);
    // One string serves as the caption and, behind "mailto:", as the link target, so the two
    // cannot drift apart.
    const QString email = QString::fromUtf8(makerEmail);
    QLabel* emailLabel
        = makeLabel(maker, "emailLabel", linkText(QStringLiteral("mailto:") + email, email), 12);
    makerGrid->addWidget(emailLabel, 1, 2);
    auto* webButton = makeIconButton(
        maker, "webButton", ":/LibGui/images/16/Web.png", "Visit the Omvari website.");
    makerGrid->addWidget(webButton, 2, 1);
    const QString web = QString::fromUtf8(makerWeb);
    QLabel* webLabel = makeLabel(maker, "webLabel", linkText(web, web), 12);
    makerGrid->addWidget(webLabel, 2, 2);
    // Column 2 takes the spare width, which keeps the buttons close to the icon and their labels
    // right beside them.
    makerGrid->setColumnStretch(2, 1);
    // The format is fixed instead of left to Qt's guess from the text. QLabel does not open links
    // by itself unless told to, so a click arrives as linkActivated and the dialog decides what
    // happens.
    for (QLabel* link : { qtLabel, emailLabel, webLabel })
        link->setTextFormat(Qt::RichText);
    return { maker, emailButton, webButton, qtLabel, emailLabel, webLabel };
}

// Reads up to the first null character, since the length is taken from the C string.
QString fromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.c_str());
}

} // namespace

// For example, 300 by 180 gives 180, 600 by 400 gives 256, and 5 by 400 gives 10. The lower limit
// means a label without a real size yet still yields a valid size to scale to.
int squareLogoSide(int width, int height)
{
    return std::clamp(std::min(width, height), 10, 256);
}

// The logo is loaded from its source on each call instead of rescaling the pixmap already in the
// label. Shrinking and then enlarging the window therefore does not blur it step by step. The
// feedback dialog uses this function too.
void scaleLogoInto(QLabel* label)
{
    const int side = squareLogoSide(label->width(), label->height());
    const QPixmap logo(fromUtf8(OVApplication::instance()->logo()));
    // Returning here keeps the picture the label already has. In the about box that is the
    // built-in one set by newApplicationFrame.
    if (logo.isNull())
        return;
    // The aspect ratio is ignored, so a logo that is not square is stretched: 200 by 100 in a
    // label whose smaller side is 150 becomes 150 by 150.
    label->setPixmap(logo.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

// The labels that change after the form is built. newApplicationFrame and newBuildFrame set the
// pointers, and load and scaleAppIcon use them without a check, so buildForm must have run first.
// Qt's parent widgets own the labels, not this struct.
struct OVAboutBoxQt::Impl
{
    QLabel* applicationLabel = nullptr; // name and release
    QLabel* descriptionLabel = nullptr;
    QLabel* appIcon = nullptr; // the logo, scaled on every show and resize
    QLabel* buildField = nullptr;
    QLabel* dateField = nullptr;
    QLabel* copyrightField = nullptr;

    // The application's name, description and logo.
    QFrame* newApplicationFrame(QWidget* parent);
    // The build, its date and the copyright.
    QFrame* newBuildFrame(QWidget* parent);
};

// Sets applicationLabel, descriptionLabel and appIcon. The texts given here are placeholders that
// load replaces.
QFrame* OVAboutBoxQt::Impl::newApplicationFrame(QWidget* parent)
{
    QFrame* application = makeFrame(parent, "applicationFrame");
    auto* appLayout = new QVBoxLayout(application);
    appLayout->setObjectName(QStringLiteral("verticalLayout_3"));
    applicationLabel
        = makeLabel(application, "applicationLabel", QStringLiteral("Application-Version"), 20);
    applicationLabel->setAlignment(Qt::AlignCenter);
    descriptionLabel
        = makeLabel(application, "descriptionLabel", QStringLiteral("Description of app"), 0);
    descriptionLabel->setAlignment(Qt::AlignCenter);
    descriptionLabel->setWordWrap(true);
    appIcon = makeLabel(application, "appIcon", QString(), 0);
    // The minimum equals the smallest side squareLogoSide returns, so the smallest logo still fits
    // the label.
    appIcon->setMinimumSize(10, 10);
    appIcon->setMaximumSize(1000, 1000);
    appIcon->setAlignment(Qt::AlignCenter);
    // Scaling is left to scaleLogoInto. With scaled contents on, the label would stretch the
    // pixmap over its whole area and the square would be lost.
    appIcon->setScaledContents(false);
    // With an ignored size policy the layout does not look at the pixmap's size. Otherwise a logo
    // scaled up once would hold the label at that size and the dialog could not shrink again.
    appIcon->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    appIcon->setPixmap(QPixmap(QStringLiteral(":/LibGui/images/128/Omvari.png")));
    appLayout->addWidget(applicationLabel);
    appLayout->addWidget(descriptionLabel);
    // The icon is the one item with a stretch factor, so extra height goes to the logo and not to
    // the texts.
    appLayout->addWidget(appIcon, 1);
    return application;
}

QFrame* OVAboutBoxQt::Impl::newBuildFrame(QWidget* parent)
{
    QFrame* build = makeFrame(parent, "buildFrame");
    auto* buildLayout = new QVBoxLayout(build);
    buildLayout->setObjectName(QStringLiteral("verticalLayout"));
    buildLayout->setSpacing(0);
    // Created without a parent. It gets one when addLayout puts it into buildLayout below.
    auto* grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->addWidget(makeLabel(build, "buildLabel", QStringLiteral("Build"), 0), 0, 0);
    buildField = makeLabel(build, "buildField", QStringLiteral("Somebuild-0-0-00-00"), 0);
    buildField->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(buildField, 0, 1);
    grid->addWidget(makeLabel(build, "dateLabel", QStringLiteral("Date"), 0), 1, 0);
    dateField = makeLabel(build, "dateField", QStringLiteral("01-Jan-1970"), 0);
    dateField->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(dateField, 1, 1);
    // The value column takes the spare width, so the right-aligned values end at the frame's edge.
    grid->setColumnStretch(1, 1);
    buildLayout->addLayout(grid);
    copyrightField = makeLabel(build, "copyrightField", QStringLiteral("Copyright statement"), 0);
    copyrightField->setWordWrap(true);
    buildLayout->addWidget(copyrightField);
    return build;
}

// The impl must exist before buildForm, which stores its labels there, and finishSetup comes after
// the form is complete.
OVAboutBoxQt::OVAboutBoxQt(QWidget* parent)
    : OVDialogQt(parent)
    , impl(std::make_unique<Impl>())
{
    buildForm();
    finishSetup();
}

// Defined here because the unique_ptr needs the complete Impl to delete it, and the header only
// declares that type.
OVAboutBoxQt::~OVAboutBoxQt() = default;

// Stacks a button box, the three frames and a second button box, then connects the signals. The
// outer layout has no margins, so the button boxes reach the window's edges while the frames keep
// a margin of 10.
void OVAboutBoxQt::buildForm()
{
    setObjectName(QStringLiteral("OVAboutBoxQt"));
    resize(346, 530);
    setWindowTitle(QStringLiteral("Dialog"));
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_4"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* touchBox = new OVButtonBoxQt(this);
    touchBox->setObjectName(QStringLiteral("mButtonBox"));
    outer->addWidget(touchBox);

    auto* middle = new QVBoxLayout;
    middle->setObjectName(QStringLiteral("verticalLayout_2"));
    middle->setSpacing(5);
    middle->setContentsMargins(10, 10, 10, 10);
    // The stretch factor gives spare height to the middle part, so the two button boxes keep their
    // own height.
    outer->addLayout(middle, 1);

    // Of the three frames only this one stretches, which passes the spare height on to the logo
    // inside it.
    middle->addWidget(impl->newApplicationFrame(this), 1);
    middle->addWidget(impl->newBuildFrame(this));
    // A local copy is enough, because after the connections below nothing needs these widgets
    // again.
    const MakerFrame maker = newMakerFrame(this);
    middle->addWidget(maker.frame);

    auto* buttonBox = new OVButtonBoxQt(this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    outer->addWidget(buttonBox);
    buttonBox->setTouchBox(touchBox);
    buttonBox->addCloseButton(this, &OVAboutBoxQt::close_pressed, "Close the about box.", true);

    // The buttons act when pressed; the labels only report their links.
    connect(maker.emailButton, &QPushButton::pressed, this, &OVAboutBoxQt::on_emailButton_pressed);
    connect(maker.webButton, &QPushButton::pressed, this, &OVAboutBoxQt::on_webButton_pressed);
    connect(maker.qtLabel, &QLabel::linkActivated, this, &OVAboutBoxQt::on_qtLabel_linkActivated);
    connect(
        maker.emailLabel, &QLabel::linkActivated, this, &OVAboutBoxQt::on_emailLabel_linkActivated);
    connect(maker.webLabel, &QLabel::linkActivated, this, &OVAboutBoxQt::on_webLabel_linkActivated);
}

std::ostream& OVAboutBoxQt::dump(std::ostream& os, int indent) const
{
    OVDump d("OVAboutBoxQt", os, indent);
    return d.base<OVDialogQt>(*this);
}

// Replaces the placeholders with the identity's texts. The logo in the form is not set here;
// showEvent does that through scaleAppIcon, because it depends on the label's size.
int OVAboutBoxQt::load()
{
    const OVApplication* identity = OVApplication::instance();
    setWindowTitle(fromUtf8(identity->application()));
    setWindowIcon(QIcon(fromUtf8(identity->logo())));
    impl->buildField->setText(fromUtf8(identity->tag()));
    impl->dateField->setText(fromUtf8(identity->date()));
    impl->applicationLabel->setText(fromUtf8(identity->nameAndRelease()));
    impl->descriptionLabel->setText(fromUtf8(identity->description()));
    impl->copyrightField->setText(fromUtf8(identity->copyright()));
    return OVErrC_ok;
}

void OVAboutBoxQt::scaleAppIcon()
{
    scaleLogoInto(impl->appIcon);
}

// A failure may come back as a status or as an exception, and both are passed on with a trace. On
// success the answer is OVErrC_ok, whatever non-error result the box closed with.
int OVAboutBoxQt::showAbout(QWidget* parent)
{
    try {
        auto* box = new OVAboutBoxQt(parent);
        // Must be set before showDialog, since afterwards the box may already have closed. For the
        // same reason box is not touched again below.
        box->setDeleteOnClose(true);
        if (isError(showDialog(box)))
            return OV_TRACE();
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

void OVAboutBoxQt::aboutQt_pressed()
{
    QApplication::aboutQt();
}

// The address comes from the identity, not from the label beside the button. The question mark
// starts the mail's header fields, so the message opens with the subject "Query".
void OVAboutBoxQt::on_emailButton_pressed()
{
    const std::string link = "mailto:" + OVApplication::instance()->email() + "?subject=Query";
    OVDesktop::instance()->openUrl(QUrl(fromUtf8(link), QUrl::TolerantMode));
}

void OVAboutBoxQt::on_webButton_pressed()
{
    // Tolerant parsing lets Qt repair small mistakes in the address, such as a stray percent sign,
    // instead of rejecting it.
    OVDesktop::instance()->openUrl(
        QUrl(fromUtf8(OVApplication::instance()->web()), QUrl::TolerantMode));
}

void OVAboutBoxQt::close_pressed()
{
    closeDialog(OVErrC_ok, false);
}

// The link text is ignored. The label's target is a web address, but a click shows Qt's own about
// box.
void OVAboutBoxQt::on_qtLabel_linkActivated(const QString&)
{
    aboutQt_pressed();
}

void OVAboutBoxQt::on_emailLabel_linkActivated(const QString&)
{
    on_emailButton_pressed();
}

void OVAboutBoxQt::on_webLabel_linkActivated(const QString&)
{
    on_webButton_pressed();
}

// The base class handles the event first, then the logo is fitted to the label. The label ignores
// its pixmap's size, so setting a new one does not start another resize.
void OVAboutBoxQt::resizeEvent(QResizeEvent* event)
{
    OVDialogQt::resizeEvent(event);
    scaleAppIcon();
}

// Covers a show that brings no change of size, where resizeEvent alone would leave the logo
// unscaled.
void OVAboutBoxQt::showEvent(QShowEvent* event)
{
    OVDialogQt::showEvent(event);
    scaleAppIcon();
}

} // namespace Omvari
