// The time types list dialog.
#include "AppOmvariDiary/qt/worktime/timetypemgrqt.h"

#include "AppOmvariDiary/qt/worktime/worktimedialogqt.h"

#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/diary/worktime/timetype.h"
#include "AppOmvariDiary/qt/worktime/timetypeqt.h"
#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibGui/qt/kernel/ovmessageboxqt.h"
#include "LibGui/qt/kernel/ovslotrule.h"
#include "LibGui/qt/kernel/ovwidgetmgrqt.h"
#include "LibGui/qt/widgets/ovbuttonboxqt.h"
#include "LibGui/qt/widgets/ovdialogframeqt.h"
#include "LibGui/qt/widgets/ovtreewidgetqt.h"

#include <QVBoxLayout>

#include <string>

namespace Omvari {

namespace {

const char* const deleteTitle = "Delete Time Type";

} // namespace

struct TimeTypeMgrQt::Impl
{
    Diary* m_diary = nullptr; // not owned
    OVDialogFrameQt shell; // the bars and the main frame
    OVTreeWidgetQt* timeTypeList = nullptr;
};

TimeTypeMgrQt::TimeTypeMgrQt(Diary* diary, QWidget* parent)
    : OVDialogQt(parent)
    , impl(std::make_unique<Impl>())
{
    impl->m_diary = diary;
    buildForm();
    OVButtonBoxQt* bar = impl->shell.bottomBar;
    bar->setTouchBox(impl->shell.touchBar);
    bar->addCloseButton(this, &TimeTypeMgrQt::close_pressed, "Close this dialog.", true);
    bar->addDeleteButton(
        "Delete the selected time type.", false, this, &TimeTypeMgrQt::delete_pressed);
    bar->addEditButton("Edit the selected time type.", false, this, &TimeTypeMgrQt::edit_pressed);
    bar->addAddButton("Add a new time type.", false, this, &TimeTypeMgrQt::add_pressed);
    bar->addHelpButton(
        this, "workhours.html", "This dialog lets you add, edit or delete time types.");
    finishSetup();
}

TimeTypeMgrQt::~TimeTypeMgrQt() = default;

void TimeTypeMgrQt::buildForm()
{
    setWorkTimeLook(
        this, "TimeTypeMgrQt", QStringLiteral("Time Types"), ":/images/16/Calendar.png", 422, 424);
    impl->shell = newDialogFrame(this, "verticalLayout");
    OVTreeWidgetQt* list = new OVTreeWidgetQt(this);
    impl->timeTypeList = list;
    list->setObjectName(QStringLiteral("timeTypeList"));
    list->setColumnCount(1);
    list->setHeaderLabels({ QStringLiteral("Time Types") });
    list->setRootIsDecorated(false);
    list->setSortingEnabled(false);
    list->setAllColumnsShowFocus(true);
    list->setToolTip(QStringLiteral("The list of possible time types."));
    impl->shell.column->addWidget(list);
    impl->shell.addBottomBar();
}

std::ostream& TimeTypeMgrQt::dump(std::ostream& os, int indent) const
{
    OVDump d("TimeTypeMgrQt", os, indent);
    return d.base<OVDialogQt>(*this);
}

OVTreeWidgetQt* TimeTypeMgrQt::timeTypeList() const
{
    return impl->timeTypeList;
}

int TimeTypeMgrQt::run(Diary* diary, QWidget* parent)
{
    auto* dialog = new TimeTypeMgrQt(diary, parent);
    dialog->setDeleteOnClose(true);
    OV_CHECK(showDialog(dialog));
    return OVErrC_ok;
}

int TimeTypeMgrQt::load()
{
    OVTreeWidgetQt* list = impl->timeTypeList;
    OV_CHECK(list->beginFill());
    for (int i = 0; i < impl->m_diary->getTimeTypeCount(); ++i) {
        if (const TimeType* timeType = impl->m_diary->getTimeTypeAt(i))
            list->addItem(timeType->getId(), -1, timeType->getName());
    }
    list->sortItems(0, Qt::AscendingOrder);
    OV_CHECK(list->endFill());
    return OVErrC_ok;
}

int TimeTypeMgrQt::selectedId() const
{
    return impl->timeTypeList->m_selected.getFirstId();
}

void TimeTypeMgrQt::add_pressed()
{
    OV_SLOT({
        OV_CHECK(TimeTypeQt::run(impl->m_diary, -1, this));
        return load();
    });
}

void TimeTypeMgrQt::edit_pressed()
{
    const int id = selectedId();
    if (id < 0)
        return;
    OV_SLOT({
        OV_CHECK(TimeTypeQt::run(impl->m_diary, id, this));
        return load();
    });
}

void TimeTypeMgrQt::delete_pressed()
{
    OV_SLOT({
        OV_CHECK(deleteSelected());
        return load();
    });
}

int TimeTypeMgrQt::deleteSelected()
{
    const TimeType* timeType = impl->m_diary->getTimeType(selectedId());
    if (!timeType)
        return OVErrC_ok;
    const int id = timeType->getId();
    std::string reason;
    if (impl->m_diary->checkTimeTypeUsed(id, &reason)) {
        showInformation(deleteTitle, reason, this);
        return OVErrC_ok;
    }
    const std::string answer = askQuestion(
        deleteTitle, "Are you sure you want to delete this time type?", msgBoxYes, msgBoxNo, this);
    if (answer != msgBoxYes)
        return OVErrC_ok;
    OV_CHECK(impl->m_diary->deleteTimeType(id));
    return OVErrC_ok;
}

void TimeTypeMgrQt::close_pressed()
{
    closeDialog(OVErrC_ok, false);
}

} // namespace Omvari
