// The resource dialog: a person's name and working dates inside the database's edit cycle.
#include "AppOmvariDiary/qt/worktime/resourceqt.h"

#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/diary/worktime/resource.h"
#include "AppOmvariDiary/qt/editor/datefieldqt.h"
#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibDate/date/ovdate.h"
#include "LibGui/qt/kernel/ovslotqt.h"
#include "LibGui/qt/kernel/ovslotrule.h"
#include "LibGui/qt/kernel/ovwidgetmgrqt.h"
#include "LibGui/qt/widgets/ovbuttonboxqt.h"
#include "LibGui/qt/widgets/ovdialogframeqt.h"
#include "LibGui/qt/widgets/ovlineeditqt.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace Omvari {

namespace {

constexpr const char* expandIcon = ":/LibGui/images/32/Expand.png";

std::string fieldText(const OVLineEditQt* field)
{
    return field->text().toUtf8().toStdString();
}

const char* const createCaption = "Create Resource";

// Adds a default resource to the plan, left to the edit's OK to commit: adding
// a person is one step, and a cancelled one leaves none.  The new object, or
// null with the failure traced.
int createResource(Diary* diary, Resource** out)
{
    auto* resource = new Resource();
    const int status = diary->addObject(resource, diary, "R", "", -1, std::string());
    if (isError(status)) {
        if (diary->getObject(resource->getId()) != resource)
            delete resource;
        return OV_TRACE();
    }
    *out = resource;
    return OVErrC_ok;
}

} // namespace

struct ResourceQt::Impl
{
    Diary* m_diary = nullptr; // the plan, not owned
    Resource* m_resource = nullptr; // the edited resource, owned by the plan
    bool m_editOpen = false; // the edit is begun and neither ended nor cancelled
    bool m_isNew = false; // the edit creates the resource
    OVDialogFrameQt shell; // the bars and the main frame
    OVLineEditQt* m_nameField = nullptr;
    OVLineEditQt* m_startField = nullptr;
    OVLineEditQt* m_endField = nullptr;
    HeldDateField m_start; // the start date shown in m_startField
    HeldDateField m_end; // the end date shown in m_endField
};

ResourceQt::ResourceQt(Diary* diary, Resource* resource, QWidget* parent)
    : WorkTimeDatesQt(parent)
    , impl(std::make_unique<Impl>())
{
    impl->m_diary = diary;
    impl->m_resource = resource;
    buildForm();
}

ResourceQt::~ResourceQt() = default;

void ResourceQt::buildForm()
{
    setWorkTimeLook(this, "ResourceQt", tr("Edit Resource"), ":/images/16/Person.png", 317, 179);
    impl->shell = newDialogFrame(this, "verticalLayout");
    auto* frame = impl->shell.addMainFrame(1);
    impl->shell.addBottomBar();

    auto* grid = new QGridLayout(frame);
    grid->setObjectName(QStringLiteral("gridLayout"));
    const auto addRow = [&](int row, const char* labelName, const QString& label,
                            const char* fieldName, const QString& tip) {
        auto* text = new QLabel(label, frame);
        text->setObjectName(QString::fromLatin1(labelName));
        auto* field = new OVLineEditQt(frame);
        field->setObjectName(QString::fromLatin1(fieldName));
        field->setSelectOnFocus(true);
        field->setToolTip(tip);
        grid->addWidget(text, row, 0);
        grid->addWidget(field, row, 1);
        return field;
    };
    impl->m_nameField
        = addRow(0, "nameLabel", tr("Name"), "nameField", tr("The name of the person."));
    impl->m_startField = addRow(
        1, "startLabel", tr("Start Date"), "startField", tr("The date they start work for you."));
    impl->m_startField->setFieldButton(expandIcon, SLOT(browse_start()), this);
    impl->m_endField = addRow(
        2, "endLabel", tr("End Date"), "endField", tr("The date they finish work for you."));
    impl->m_endField->setFieldButton(expandIcon, SLOT(browse_end()), this);
    grid->setRowStretch(3, 1);

    impl->shell.addOkCancel(this, &ResourceQt::ok_pressed, &ResourceQt::cancel_pressed);
    impl->shell.bottomBar->addHelpButton(
        this, "people.html", "This dialog lets edit the details of a person.");
}

int ResourceQt::run(Diary* diary, Resource*& resource, QWidget* parent)
{
    const bool isNew = resource == nullptr;
    if (isNew) {
        // A time type made for the plan is a step of its own, before the
        // person; the second call gives the new person's calendar its days.
        OV_CHECK(diary->ensureWorkTimeType());
        OV_CHECK(createResource(diary, &resource));
        OV_CHECK(diary->ensureWorkTimeType());
    }
    OV_CHECK(diary->beginEdit(resource->getId(), isNew, -1));
    ResourceQt dialog(diary, resource, parent);
    dialog.impl->m_editOpen = true;
    dialog.impl->m_isNew = isNew;
    dialog.setDeleteOnClose(false);
    const int result = execDialog(&dialog);
    // A run that failed before the user could answer leaves nothing locked.
    if (dialog.impl->m_editOpen) {
        dialog.impl->m_editOpen = false;
        OV_CHECK(diary->cancelEdit(resource->getId()));
    }
    if (result != OVErrC_ok && isNew)
        resource = nullptr;
    return OVErrC_ok;
}

int ResourceQt::load()
{
    const Resource& resource = *impl->m_resource;
    impl->m_nameField->setText(QString::fromUtf8(resource.getName().c_str()));
    const std::string form = fullYearDateTimeFormat();
    const OVDate start = resource.getStartDate();
    const OVDate end = resource.getEndDate();
    impl->m_start.show(impl->m_startField, start, start.format(form));
    impl->m_end.show(impl->m_endField, end, end.format(form));
    return OVErrC_ok;
}

int ResourceQt::storeFields(bool commit)
{
    OVDate start;
    OVDate end;
    OV_CHECK(impl->m_start.read(impl->m_startField, "Start Date", false, start));
    OV_CHECK(impl->m_end.read(impl->m_endField, "End Date", false, end));
    Resource& resource = *impl->m_resource;
    resource.setName(fieldText(impl->m_nameField));
    resource.setStartDate(start);
    resource.setEndDate(end);
    if (!commit)
        return OVErrC_ok;
    OV_CHECK(
        impl->m_diary->endEdit(resource.getId(), impl->m_isNew ? createCaption : "Edit Resource"));
    impl->m_editOpen = false;
    return OVErrC_ok;
}

int ResourceQt::cancelDialog()
{
    if (impl->m_editOpen) {
        OV_CHECK(impl->m_diary->cancelEdit(impl->m_resource->getId()));
        impl->m_editOpen = false;
    }
    return OVDialogQt::cancelDialog();
}

int ResourceQt::storeForOk()
{
    return storeFields(true);
}

// The picker's text carries the year in full, which reads back unambiguously.
void ResourceQt::start_chosen(const QString& text)
{
    const std::string picked = text.toStdString();
    impl->m_start.show(impl->m_startField, OVDate::readTyped(picked), picked);
}

void ResourceQt::end_chosen(const QString& text)
{
    const std::string picked = text.toStdString();
    impl->m_end.show(impl->m_endField, OVDate::readTyped(picked), picked);
}

OVLineEditQt* ResourceQt::nameField() const
{
    return impl->m_nameField;
}

OVLineEditQt* ResourceQt::startField() const
{
    return impl->m_startField;
}

OVLineEditQt* ResourceQt::endField() const
{
    return impl->m_endField;
}

std::ostream& ResourceQt::dump(std::ostream& os, int indent) const
{
    OVDump d("ResourceQt", os, indent);
    return d.base<OVDialogQt>(*this);
}

} // namespace Omvari
