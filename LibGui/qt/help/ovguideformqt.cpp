// The guide panel: its form and closing it for good.
#include "LibGui/qt/help/ovguideformqt.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/help/ovhelp.h"
#include "LibCore/param/ovparam.h"
#include "LibGui/qt/kernel/ovslotrule.h"
#include "LibGui/qt/widgets/ovbuttonboxqt.h"
#include "LibGui/qt/widgets/ovtextbrowserqt.h"

#include <QVBoxLayout>

namespace Omvari {

// Both widget pointers refer to children of the panel, so Qt's parent tree frees them and Impl
// must not.
struct OVGuideFormQt::Impl
{
    std::string m_guideName; // forms the key of the closed state
    std::string m_url; // the page the panel is about
    int m_closeState = -1; // 1 once closed
    OVTextBrowserQt* guideText = nullptr;
    OVButtonBoxQt* buttonBox = nullptr;
};

// Builds the text area above a framed bar, both filling the panel to its edges. No button is added
// to the bar here: buttonBox() and guideText() hand the two parts out to be filled.
OVGuideFormQt::OVGuideFormQt(QWidget* parent)
    : QWidget(parent)
    , impl(std::make_unique<Impl>())
{
    setObjectName(QStringLiteral("OVGuideFormQt"));
    resize(400, 300);
    setWindowTitle(QStringLiteral("Form"));
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    impl->guideText = new OVTextBrowserQt(this);
    impl->guideText->setObjectName(QStringLiteral("guideText"));
    // Without keyboard focus the text cannot take the tab order or key presses from the widgets
    // around the panel.
    impl->guideText->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(impl->guideText, 1);
    impl->buttonBox = new OVButtonBoxQt(this);
    impl->buttonBox->setObjectName(QStringLiteral("buttonBox"));
    impl->buttonBox->setStyleSheet(QStringLiteral("background-color: rgb(255, 163, 167);"));
    impl->buttonBox->setFrameShape(QFrame::StyledPanel);
    impl->buttonBox->setFrameShadow(QFrame::Raised);
    layout->addWidget(impl->buttonBox);
    impl->m_url = OVHelp::instance()->homePage();
}

OVGuideFormQt::~OVGuideFormQt() = default;

std::ostream& OVGuideFormQt::dump(std::ostream& os, int indent) const
{
    OVDump d("OVGuideFormQt", os, indent);
    d.add("m_url", impl->m_url);
    return os;
}

// Call this before do_close(), which builds the parameter key from the name held at that moment;
// the name is not checked.
void OVGuideFormQt::setGuideName(const std::string& name)
{
    impl->m_guideName = name;
}

const std::string& OVGuideFormQt::guideName() const
{
    return impl->m_guideName;
}

// Tells only whether this object was closed: a closed state stored earlier is not read back, so a
// new panel starts at -1.
int OVGuideFormQt::closeState() const
{
    return impl->m_closeState;
}

OVTextBrowserQt* OVGuideFormQt::guideText() const
{
    return impl->guideText;
}

OVButtonBoxQt* OVGuideFormQt::buttonBox() const
{
    return impl->buttonBox;
}

// Stores the closed state, hides the panel, then tells the owner. With the prefix "Guide.", a
// guide named "Intro" is stored under "Guide.Intro". The state is set first, so a slot on
// guide_closed already reads 1 from closeState().
void OVGuideFormQt::do_close()
{
    impl->m_closeState = 1;
    const int status = OVParam::instance()->setSystemValue(
        std::string(OVHelpGuidePrefix) + impl->m_guideName, OVHelpGuideClosed);
    // A failed write still closes the panel; the failure is shown after.
    hide();
    emit guide_closed();
    if (isError(status)) {
        OV_TRACE();
        endSlot(status);
    }
}

} // namespace Omvari
