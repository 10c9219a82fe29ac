// The current-user choice: one of the plan's resources, picked from a list sorted by name.
#include "AppOmvariDiary/qt/window/loginqt.h"

#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/diary/worktime/resource.h"
#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibGui/qt/kernel/ovslotrule.h"
#include "LibGui/qt/kernel/ovwidgetmgrqt.h"
#include "LibGui/qt/widgets/ovbuttonboxqt.h"
#include "LibGui/qt/widgets/ovdialogframeqt.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace Omvari {

namespace {

// Where each item of the list carries its resource's object id.
constexpr int idRole = Qt::UserRole;

// One row of the list. It holds its own copy of the name and id, so sorting rows leaves the plan's
// resource order alone.
struct Choice
{
    QString name;
    int id;
};

// The plan's resources by name, ignoring letter case; equal names keep the
// plan's order.
std::vector<Choice> resourcesByName(const Diary& diary)
{
    std::vector<Choice> choices;
    for (int i = 0; i < diary.getResourceCount(); ++i) {
        const Resource* resource = diary.getResourceAt(i);
        // Null entries are skipped, so the list can be shorter than getResourceCount().
        if (resource)
            choices.push_back({ toQString(resource->getName()), resource->getId() });
    }
    // The comparison is strictly less-than, as the sort requires: "anna" goes before "Bob", while
    // "Anna" and "anna" count as equal and stay in plan order.
    std::stable_sort(choices.begin(), choices.end(), [](const Choice& a, const Choice& b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    return choices;
}

} // namespace

struct LoginQt::Impl
{
    Diary* m_diary = nullptr; // whose resources are listed; not owned
    // Starts as the caller's current user, then follows each pick at once, before OK is pressed.
    int m_userId = -1; // the chosen resource's object id
    QComboBox* resourceCombo = nullptr;
};

LoginQt::LoginQt(Diary* diary, int currentUser, QWidget* parent)
    : OVDialogQt(parent)
    , impl(std::make_unique<Impl>())
{
    impl->m_diary = diary;
    impl->m_userId = currentUser;
    buildForm();
    // Both boxes are looked up by object name, so this has to come after buildForm() has made the
    // dialog's children.
    auto* bar = findChild<OVButtonBoxQt*>("buttonBox");
    bar->setTouchBox(findChild<OVButtonBoxQt*>("mButtonBox"));
    bar->addOkCancel(this, &LoginQt::ok_pressed, this, &LoginQt::cancel_pressed);
    finishSetup();
}

LoginQt::~LoginQt() = default;

void LoginQt::buildForm()
{
    setObjectName("LoginQt");
    setWindowTitle("Omvari Project Login");
    setWindowIcon(QIcon(":/images/original/OmvariProject.png"));
    resize(352, 141);
    OVDialogFrameQt shell = newDialogFrame(this, "verticalLayout");

    auto* mainFrame = shell.addMainFrame();
    auto* fields = new QVBoxLayout(mainFrame);
    fields->setObjectName("verticalLayout_2");
    auto* userLabel = new QLabel("Set the current user:", mainFrame);
    userLabel->setObjectName("userLabel");
    fields->addWidget(userLabel);
    impl->resourceCombo = new QComboBox(mainFrame);
    impl->resourceCombo->setObjectName("resourceCombo");
    impl->resourceCombo->setToolTip("The username to log in as.");
    fields->addWidget(impl->resourceCombo);
    fields->addItem(new QSpacerItem(20, 32, QSizePolicy::Minimum, QSizePolicy::Expanding));

    shell.addBottomBar();
    // Ties on_resourceCombo_currentIndexChanged to the combo through its object name. The combo
    // must already exist under the name "resourceCombo", or picks would no longer reach m_userId.
    QMetaObject::connectSlotsByName(this);
}

std::ostream& LoginQt::dump(std::ostream& os, int indent) const
{
    OVDump d("LoginQt", os, indent);
    OV_DUMP(d, impl->m_userId);
    d.base<OVDialogQt>(*this);
    return os;
}

int LoginQt::load()
{
    Impl& m = *impl;
    OV_ASSERT(m.m_diary != nullptr);
    // Built with signals blocked, so that only the user's picks reach the slot.
    const bool blocked = m.resourceCombo->blockSignals(true);
    // The first item added to an empty combo becomes current. With signals on, that would put the
    // alphabetically first resource into m_userId before findData looks for the user.
    m.resourceCombo->clear();
    for (const Choice& choice : resourcesByName(*m.m_diary))
        m.resourceCombo->addItem(QIcon(), choice.name, choice.id);
    int current = m.resourceCombo->findData(m.m_userId, idRole);
    // With Zoe (id 7) before Adam (id 3) in the plan and user 99 given, findData answers -1,
    // m_userId becomes 7, and the second lookup finds Zoe at index 1 of the sorted list.
    if (current < 0 && m.m_diary->getResourceCount() > 0) {
        // A user who is no resource of the plan: the plan's first resource
        // is shown and is what OK answers.
        m.m_userId = m.m_diary->getResourceAt(0)->getId();
        current = m.resourceCombo->findData(m.m_userId, idRole);
    }
    m.resourceCombo->setCurrentIndex(current);
    // Restores the earlier state instead of plain false, so a block set by a caller stays in
    // force.
    m.resourceCombo->blockSignals(blocked);
    return OVErrC_ok;
}

int LoginQt::run(Diary* diary, int currentUser, QWidget* parent)
{
    if (!diary || diary->getResourceCount() == 0)
        return -1;
    // With a single resource there is nothing to choose, so its id is the answer even when
    // currentUser is a different one.
    if (diary->getResourceCount() == 1)
        return diary->getResourceAt(0)->getId();
    LoginQt dialog(diary, currentUser, parent);
    // The dialog lives on the stack and is still read after it closes, so closing must not delete
    // it.
    dialog.setDeleteOnClose(false);
    const int result = execDialog(&dialog);
    const bool accepted = result == OVErrC_ok && dialog.closeResult() == OVErrC_ok;
    // A pick changes m_userId even if the user then cancels, so only an accepted run may answer
    // with it.
    return accepted ? dialog.userId() : currentUser;
}

int LoginQt::userId() const
{
    return impl->m_userId;
}

QComboBox* LoginQt::resourceCombo() const
{
    return impl->resourceCombo;
}

void LoginQt::ok_pressed()
{
    OV_SLOT({ return closeDialog(OVErrC_ok, false); });
}

void LoginQt::cancel_pressed()
{
    OV_SLOT({ return cancelDialog(); });
}

void LoginQt::on_resourceCombo_currentIndexChanged(int index)
{
    // For index -1, when nothing is selected, itemData gives an invalid QVariant and the last
    // chosen id is kept.
    const QVariant id = impl->resourceCombo->itemData(index, idRole);
    if (id.isValid())
        impl->m_userId = id.toInt();
}

} // namespace Omvari
