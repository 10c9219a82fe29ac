// The resources list dialog: the plan's people by name, with add, edit, delete
// and working hours.
#include "AppOmvariDiary/qt/worktime/resourcesqt.h"

#include "AppOmvariDiary/qt/worktime/worktimedialogqt.h"

#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/diary/plan/diaryfunctions.h"
#include "AppOmvariDiary/diary/worktime/resource.h"
#include "AppOmvariDiary/qt/base/diaryqtdata.h"
#include "AppOmvariDiary/qt/worktime/resourcecalqt.h"
#include "AppOmvariDiary/qt/worktime/resourceqt.h"
#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/ptrarray/ovptrarray.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibDatabase/qt/ovdbmanagerqt.h"
#include "LibDate/date/ovdate.h"
#include "LibGui/qt/kernel/ovmessageboxqt.h"
#include "LibGui/qt/kernel/ovquestionsqt.h"
#include "LibGui/qt/kernel/ovslotrule.h"
#include "LibGui/qt/kernel/ovwidgetmgrqt.h"
#include "LibGui/qt/widgets/ovbuttonboxqt.h"
#include "LibGui/qt/widgets/ovdialogframeqt.h"
#include "LibGui/qt/widgets/ovtreewidgetqt.h"

#include <QStringList>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace Omvari {

void listManagedResources(Diary& diary, OVPtrArray<Resource>& out)
{
    out.setOwning(false);
    const DiaryQtData* data = DiaryQtData::instance();
    if (data && data->getFunctions()) {
        data->getFunctions()->getResources(diary, out);
        return;
    }
    DiaryFunctions plain;
    plain.getResources(diary, out);
}

int firstSelectedId(OVTreeWidgetQt* list)
{
    list->updateSelection();
    return list->m_selected.getFirstId();
}

namespace {

// The listed people other than the one leaving, by name as the list shows them.
std::vector<const Resource*> otherPeople(Diary& diary, int leavingId)
{
    OVPtrArray<Resource> listed(false);
    listManagedResources(diary, listed);
    std::vector<const Resource*> others;
    for (int i = 0; i < listed.count(); ++i) {
        if (listed.valueAt(i)->getId() != leavingId)
            others.push_back(listed.valueAt(i));
    }
    std::stable_sort(others.begin(), others.end(),
        [](const Resource* a, const Resource* b) { return a->getName() < b->getName(); });
    return others;
}

// Who takes over the leaving person's entries: the user picks when more than
// one person could, successorId offered first and then the one picked; false
// when the user cancels the pick.
bool chooseSuccessor(
    Diary& diary, const Resource& leaving, int entries, QWidget* parent, int& successorId)
{
    const std::vector<const Resource*> others = otherPeople(diary, leaving.getId());
    if (others.size() < 2)
        return true;
    QStringList names;
    int offered = 0;
    for (const Resource* other : others) {
        if (other->getId() == successorId)
            offered = names.size();
        names << toQString(other->getName());
    }
    const std::string label
        = formatString("Who takes over the %d %s of ", entries, entries == 1 ? "entry" : "entries")
        + leaving.getName() + "?";
    bool ok = false;
    const QString picked
        = OVQuestionsQt::instance()->inputItem(parent, QStringLiteral("Delete Resource"),
            QString::fromUtf8(label.c_str()), names, offered, false, &ok);
    const int index = names.indexOf(picked);
    if (!ok || index < 0)
        return false;
    successorId = others[static_cast<std::size_t>(index)]->getId();
    return true;
}

// The question before a person is deleted: whose work goes where.
std::string deleteQuestion(
    const Diary& diary, const Resource& leaving, int entries, int successorId)
{
    const std::string& name = leaving.getName();
    if (!diary.isResourceUsed(leaving.getId()))
        return "Are you sure you want to remove " + name + "?";
    std::string text = name + " is assigned tasks or has worked on tasks.\n";
    if (entries > 0) {
        const Resource* successor = diary.getResource(successorId);
        text += entries == 1 ? std::string("1 entry") : formatString("%d entries", entries);
        text += successor ? " will be handed over to " + successor->getName() + ".\n"
                          : std::string(" will be left without a person.\n");
    }
    return text + "Are you sure you want to remove them?";
}

} // namespace

struct ResourcesQt::Impl
{
    Diary* m_diary = nullptr; // the plan, not owned
    OVDialogFrameQt shell; // the bars and the main frame
    OVTreeWidgetQt* m_resourceList = nullptr;
};

ResourcesQt::ResourcesQt(Diary* diary, QWidget* parent)
    : OVDialogQt(parent)
    , impl(std::make_unique<Impl>())
{
    impl->m_diary = diary;
    buildForm();
}

ResourcesQt::~ResourcesQt() = default;

void ResourcesQt::buildForm()
{
    setWorkTimeLook(this, "ResourcesQt", tr("Resources"), ":/images/16/Person.png", 548, 406);
    impl->shell = newDialogFrame(this, "verticalLayout");
    OVTreeWidgetQt* list = impl->m_resourceList = new OVTreeWidgetQt(this);
    list->setObjectName(QStringLiteral("resourceList"));
    list->setRootIsDecorated(false);
    list->setToolTip(tr("The list of available people."));
    list->setHeaderLabels({ tr("Name"), tr("Start"), tr("End") });
    list->m_columnSpec.setMode(1);
    impl->shell.column->addWidget(list, 1);
    impl->shell.addBottomBar();

    OVButtonBoxQt* bar = impl->shell.bottomBar;
    bar->setTouchBox(impl->shell.touchBar);
    bar->addCloseButton(this, &ResourcesQt::close_pressed, "Close this dialog.", true);
    bar->addButton(":/LibGui/images/32/Clock.png", "Edit the time types.", OVButtonBoxQt::AtStart,
        this, &ResourcesQt::time_pressed, "Ctrl+T");
    bar->addDeleteButton("Delete the selected entry.", false, this, &ResourcesQt::delete_pressed);
    bar->addEditButton(
        "Change the details of the selected person.", false, this, &ResourcesQt::edit_pressed);
    bar->addAddButton("Add a new person.", false, this, &ResourcesQt::add_pressed);
    bar->addHelpButton(this, "people.html", "This dialog lets add, edit or remove people.");
    connect(list, &OVTreeWidgetQt::idActivated, this, &ResourcesQt::person_activated);
}

int ResourcesQt::run(Diary* diary, QWidget* parent)
{
    ResourcesQt dialog(diary, parent);
    dialog.setDeleteOnClose(false);
    const int result = execDialog(&dialog);
    if (isError(result))
        return OV_TRACE();
    return OVErrC_ok;
}

int ResourcesQt::load()
{
    OVPtrArray<Resource> listed(false);
    listManagedResources(*impl->m_diary, listed);
    std::vector<const Resource*> byName;
    for (int i = 0; i < listed.count(); ++i)
        byName.push_back(listed.valueAt(i));
    // Byte order of the UTF-8 names; people of one name keep the plan's order.
    std::stable_sort(byName.begin(), byName.end(),
        [](const Resource* a, const Resource* b) { return a->getName() < b->getName(); });
    OVTreeWidgetQt* list = impl->m_resourceList;
    OV_CHECK(list->beginFill());
    for (const Resource* resource : byName) {
        list->addItem(resource->getId(), -1, resource->getName(),
            resource->getStartDate().format("%E"), resource->getEndDate().format("%E"));
    }
    OV_CHECK(list->endFill());
    return OVErrC_ok;
}

void ResourcesQt::add_pressed()
{
    OV_SLOT({
        Diary& diary = *impl->m_diary;
        OVPtrArray<Resource> listed(false);
        listManagedResources(diary, listed);
        // A person beyond those the planner schedules would get no list row
        // and no working time.
        const int limit = Diary::scheduledResourceLimit();
        if (listed.count() >= limit || listed.count() != diary.getResourceCount()) {
            showInformation(tr("Resources").toStdString(),
                "The plan already has as many people as can be scheduled (" + std::to_string(limit)
                    + ").",
                this);
            return OVErrC_ok;
        }
        Resource* created = nullptr;
        OV_CHECK(ResourceQt::run(&diary, created, this));
        return load();
    });
}

int ResourcesQt::editResource(int id)
{
    if (Resource* resource = impl->m_diary->getResource(id))
        OV_CHECK(ResourceQt::run(impl->m_diary, resource, this));
    return load();
}

void ResourcesQt::edit_pressed()
{
    OV_SLOT({ return editResource(firstSelectedId(impl->m_resourceList)); });
}

void ResourcesQt::person_activated(int id)
{
    OV_SLOT({ return editResource(id); });
}

void ResourcesQt::delete_pressed()
{
    OV_SLOT({
        Diary& diary = *impl->m_diary;
        const Resource* resource = diary.getResource(firstSelectedId(impl->m_resourceList));
        if (!resource)
            return load();
        const int id = resource->getId();
        const int entries = diary.countResourceEntries(id);
        int successorId = diary.getSuccessorResource(id);
        if (entries > 0 && !chooseSuccessor(diary, *resource, entries, this, successorId))
            return load();
        const std::string text = deleteQuestion(diary, *resource, entries, successorId);
        if (askQuestion("Delete Resource", text, msgBoxYes, msgBoxNo, this) != msgBoxYes)
            return load();
        OV_CHECK(diary.deleteResource(id, successorId));
        // The list stays open over the plan's window, whose views the user
        // sees beside it: they show the tasks handed over at once, not when
        // the list closes or the background recalculation comes.
        if (OVDBManagerQt* window = OVDBManagerQt::managerOf(&diary))
            OV_CHECK(window->update());
        return load();
    });
}

void ResourcesQt::close_pressed()
{
    closeDialog(OVErrC_ok, false);
}

void ResourcesQt::time_pressed()
{
    OV_SLOT({ return ResourceCalQt::run(impl->m_diary, ResourceCalQt::DefaultCalendar, this); });
}

OVTreeWidgetQt* ResourcesQt::resourceList() const
{
    return impl->m_resourceList;
}

std::ostream& ResourcesQt::dump(std::ostream& os, int indent) const
{
    OVDump d("ResourcesQt", os, indent);
    return d.base<OVDialogQt>(*this);
}

} // namespace Omvari
