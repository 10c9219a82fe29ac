// The touch message box: its form, its buttons and its run.
#include "LibGui/qt/kernel/ovmessageboxmqt.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibGui/qt/kernel/ovmessagepartsqt.h"
#include "LibGui/qt/kernel/ovwidgetmgrqt.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputMethod>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QTextBrowser>
#include <QThread>
#include <QVBoxLayout>

namespace Omvari {

// No button has a group: an empty spec hides the button itself.
struct OVMessageBoxMQt::Impl : OVMessagePartsQt
{
    // Null until setupForm creates it as a child of the dialog; the constructor sets the theme
    // image only after that.
    QFrame* m_borderFrame = nullptr; // "borderFrame": takes the manager's theme image

    // The icon and the message, the details and the four buttons in the
    // rounded main frame.
    void fillPanel(QFrame* mainFrame);
};

// Stores the icon label, details field and buttons in the parts inherited from OVMessagePartsQt.
// The m_button entries are set only here, so connectButtons, fill and load come after it.
void OVMessageBoxMQt::Impl::fillPanel(QFrame* mainFrame)
{
    auto* panel = new QVBoxLayout(mainFrame);
    panel->setObjectName(QStringLiteral("verticalLayout"));
    panel->setSpacing(0);
    panel->setContentsMargins(0, 0, 0, 0);
    auto* message = new QHBoxLayout();
    message->setObjectName(QStringLiteral("horizontalLayout_2"));
    message->setSpacing(10);
    message->setContentsMargins(10, 10, 10, 10);
    m_iconLabel = new QLabel(QStringLiteral("Icon"), mainFrame);
    m_iconLabel->setObjectName(QStringLiteral("iconLabel"));
    m_iconLabel->setMinimumSize(60, 60);
    m_iconLabel->setMaximumSize(60, 60);
    m_iconLabel->setAlignment(Qt::AlignCenter);
    message->addWidget(m_iconLabel);
    message->addWidget(newMessageArea(mainFrame));
    panel->addLayout(message);
    m_detailsField = new QTextBrowser(mainFrame);
    m_detailsField->setObjectName(QStringLiteral("detailsField"));
    panel->addWidget(m_detailsField);

    auto* buttons = new QHBoxLayout();
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    buttons->setSpacing(0);
    static const char* const designerTexts[4] = { "Button1", "Button2", "Button3", "Button 4" };
    // Counts down so that the row reads button4 to button1 from the left: i = 3 is added first,
    // and i = 0, named button1, ends at the right. m_button keeps the index, so m_button[0] is
    // button1.
    for (int i = 3; i >= 0; --i) {
        auto* button = new QPushButton(QString::fromLatin1(designerTexts[i]), mainFrame);
        button->setObjectName(QStringLiteral("button") + QString::number(i + 1));
        button->setFlat(true);
        buttons->addWidget(button);
        m_button[i] = button;
    }
    // Enter presses the "Default" button, as in the desktop box, and not
    // whichever button holds the focus: callers compare the answers.
    for (QPushButton* button : m_button)
        button->setAutoDefault(false);
    panel->addLayout(buttons);
}

namespace {

// The layout that gets the item through addItem owns and deletes it.
QSpacerItem* spacer(
    int width, int height, QSizePolicy::Policy horizontal, QSizePolicy::Policy vertical)
{
    return new QSpacerItem(width, height, horizontal, vertical);
}

} // namespace

// The order matters: setupForm creates the widgets and writes the title "Dialog", so fill, which
// is given the real title and texts, comes after it. fitToScreen then works on the filled form,
// and finishSetup ends the construction as the dialog base asks.
OVMessageBoxMQt::OVMessageBoxMQt(const std::string& title, const OVQuestionText& text,
    const std::string& details, const std::string& spec1, const std::string& spec2,
    const std::string& spec3, const std::string& spec4, const QIcon& icon, QWidget* parent)
    : OVDialogQt(parent)
    , impl(std::make_unique<Impl>())
{
    impl->setSpecs(spec1, spec2, spec3, spec4);
    setupForm();
    // A parent that is null or not an OVDialogQt, a dialog without a manager and an empty theme
    // each leave the border frame without an image.
    if (auto* dialog = qobject_cast<OVDialogQt*>(parent)) {
        if (OVWidgetMgrQt* manager = dialog->widgetMgr(); manager && !manager->theme().empty())
            setBackgroundImage(impl->m_borderFrame, manager->theme());
    }
    impl->fill(this, title, text, details, icon);
    impl->fitToScreen(this);
    finishSetup();
}

OVMessageBoxMQt::~OVMessageBoxMQt() = default;

void OVMessageBoxMQt::setupForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("OVMessageBoxMQt"));
    resize(613, 454);
    setWindowOpacity(1);
    setStyleSheet(QStringLiteral("QDialog\n{\n    background: rgba( 255, 255, 255, 255 );\n}"));
    setWindowTitle(QStringLiteral("Dialog"));

    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_3"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    impl->m_borderFrame = new QFrame(this);
    impl->m_borderFrame->setObjectName(QStringLiteral("borderFrame"));
    impl->m_borderFrame->setFrameShape(QFrame::StyledPanel);
    impl->m_borderFrame->setFrameShadow(QFrame::Raised);
    outer->addWidget(impl->m_borderFrame);

    auto* border = new QVBoxLayout(impl->m_borderFrame);
    border->setObjectName(QStringLiteral("verticalLayout_2"));
    border->setSpacing(0);
    border->setContentsMargins(0, 0, 0, 0);
    // Two equal expanding spacers, one above and one below, share the spare height and keep the
    // panel in the middle; the pair beside mainFrame does the same for the width.
    border->addItem(spacer(20, 39, QSizePolicy::Minimum, QSizePolicy::Expanding));
    auto* centre = new QHBoxLayout();
    centre->setObjectName(QStringLiteral("horizontalLayout_3"));
    centre->setSpacing(0);
    border->addLayout(centre);
    border->addItem(spacer(20, 39, QSizePolicy::Minimum, QSizePolicy::Expanding));

    centre->addItem(spacer(34, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto* mainFrame = newMainFrame(impl->m_borderFrame);
    mainFrame->setLineWidth(2);
    // Labels and text browsers are QFrames too. The #mainFrame selector, matching the object name
    // that newMainFrame sets, keeps the green border off those inside the panel.
    mainFrame->setStyleSheet(QStringLiteral("QFrame#mainFrame\n{\n    background: "
                                            "rgba(255,255,255,255);\n    border: 2px solid "
                                            "green;\n    border-radius: 20px;\n}"));
    centre->addWidget(mainFrame);
    centre->addItem(spacer(33, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    impl->fillPanel(mainFrame);
    impl->connectButtons(this);
}

std::string OVMessageBoxMQt::run(const std::string& title, const OVQuestionText& text,
    const std::string& details, const std::string& spec1, const std::string& spec2,
    const std::string& spec3, const std::string& spec4, const QIcon& icon, QWidget* parent)
{
    QGuiApplication::inputMethod()->setVisible(false);
    // The on-screen keyboard needs a moment to go before the box measures the screen.
    QThread::msleep(200);
    // The sleep blocks this thread's event loop, so events that arrived meanwhile are delivered
    // here, before the box is built.
    QCoreApplication::processEvents();
    OVMessageBoxMQt box(title, text, details, spec1, spec2, spec3, spec4, icon, parent);
    // The box lives on the stack and is read after its run, so Qt must not delete it on close.
    box.setDeleteOnClose(false);
    // The status is dropped. If the dialog may not run or its load step fails, nothing is shown
    // and the answer is still the one left by the construction.
    box.execWindow();
    return box.answer();
}

std::ostream& OVMessageBoxMQt::dump(std::ostream& os, int indent) const
{
    OVDump d("OVMessageBoxMQt", os, indent);
    return os;
}

// prepareRun calls it before the dialog is shown; do_update and refreshWindow call it again, which
// moves the focus back. With no default button the focus goes to button1.
int OVMessageBoxMQt::load()
{
    // Space presses the button in focus: the default, as Enter does.
    QPushButton* start = impl->defaultButton();
    (start ? start : impl->m_button[0])->setFocus(Qt::OtherFocusReason);
    return OVErrC_ok;
}

const std::string& OVMessageBoxMQt::answer() const
{
    return impl->m_answer;
}

// closeOnPress answers true when the press needs nothing more; otherwise the press shows or hides
// the details.
void OVMessageBoxMQt::buttonPressed(int index)
{
    if (impl->closeOnPress(this, index))
        return;
    impl->m_detailsField->setVisible(!impl->m_detailsField->isVisible());
}

OV_MESSAGE_BUTTON_SLOTS(OVMessageBoxMQt)

} // namespace Omvari
