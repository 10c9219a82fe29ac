// The time type dialog.
#include "AppOmvariDiary/qt/worktime/timetypeqt.h"

#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/diary/worktime/timetype.h"
#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/error/overrorcodes.h"
#include "LibGui/qt/kernel/ovslotrule.h"
#include "LibGui/qt/kernel/ovwidgetmgrqt.h"
#include "LibGui/qt/widgets/ovbuttonboxqt.h"
#include "LibGui/qt/widgets/ovdialogframeqt.h"
#include "LibGui/qt/widgets/ovlineeditqt.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace Omvari {

struct TimeTypeQt::Impl
{
    Diary* m_diary = nullptr; // not owned
    TimeType* m_timeType = nullptr; // the plan's, in edit while the dialog is open
    OVDialogFrameQt shell; // the bars and the main frame
    OVLineEditQt* timeTypeField = nullptr;
};

TimeTypeQt::TimeTypeQt(Diary* diary, TimeType* timeType, QWidget* parent)
    : WorkTimeDialogQt(parent)
    , impl(std::make_unique<Impl>())
{
    impl->m_diary = diary;
    impl->m_timeType = timeType;
    buildForm();
    impl->shell.addOkCancel(this, &TimeTypeQt::ok_pressed, &TimeTypeQt::cancel_pressed);
    OVButtonBoxQt* bar = impl->shell.bottomBar;
    bar->addHelpButton(this, "workhours.html", "This dialog lets you add or edit a time type.");
    finishSetup();
}

TimeTypeQt::~TimeTypeQt() = default;

void TimeTypeQt::buildForm()
{
    setWorkTimeLook(
        this, "TimeTypeQt", QStringLiteral("Time Type"), ":/images/128/Calendar.png", 214, 118);
    impl->shell = newDialogFrame(this, "verticalLayout");

    impl->shell.addMainFrame(1);
    auto* row = new QHBoxLayout(impl->shell.mainFrame);
    row->setObjectName(QStringLiteral("horizontalLayout"));
    auto* label = new QLabel(QStringLiteral("Time Type"), impl->shell.mainFrame);
    label->setObjectName(QStringLiteral("label"));
    row->addWidget(label);
    impl->timeTypeField = new OVLineEditQt(impl->shell.mainFrame);
    impl->timeTypeField->setObjectName(QStringLiteral("timeTypeField"));
    impl->timeTypeField->setToolTip(QStringLiteral("The name to give to the time type."));
    row->addWidget(impl->timeTypeField);

    impl->shell.addBottomBar();
}

std::ostream& TimeTypeQt::dump(std::ostream& os, int indent) const
{
    OVDump d("TimeTypeQt", os, indent);
    return d.base<OVDialogQt>(*this);
}

OVLineEditQt* TimeTypeQt::timeTypeField() const
{
    return impl->timeTypeField;
}

int TimeTypeQt::run(Diary* diary, int timeTypeId, QWidget* parent)
{
    TimeType* timeType = nullptr;
    const bool isNew = timeTypeId < 0;
    if (isNew) {
        auto created = std::make_unique<TimeType>();
        timeType = created.get();
        OV_CHECK(diary->addOwned(std::move(created),
            [&] { return diary->addObject(timeType, diary, "T", "", -1, "Create Time Type"); }));
    } else {
        timeType = diary->getTimeType(timeTypeId);
        // The caller's list may be older than the plan: a type deleted since
        // is the user's news, not a fault of the program.
        if (!timeType)
            return raiseUserError(
                OVErrC_NullPointer, OV_HERE, "Could not locate time type with ID %d", timeTypeId);
    }
    const int id = timeType->getId();
    OV_CHECK(diary->beginEdit(id, isNew, -1));
    TimeTypeQt dialog(diary, timeType, parent);
    dialog.setDeleteOnClose(false);
    const int result = execDialog(&dialog);
    // A run that ended without Ok or Cancel must not leave the type locked,
    // nor a new one in the plan.
    if (timeType == diary->getTimeType(id) && timeType->isLocked()) {
        const int reported = isError(result) ? OV_TRACE() : OVErrC_ok;
        OV_CHECK(diary->cancelEdit(id));
        return reported;
    }
    if (isError(result))
        return OV_TRACE();
    return OVErrC_ok;
}

int TimeTypeQt::load()
{
    impl->timeTypeField->setText(QString::fromStdString(impl->m_timeType->getName()));
    return OVErrC_ok;
}

int TimeTypeQt::storeForOk()
{
    impl->m_timeType->setName(impl->timeTypeField->text().toStdString());
    OV_CHECK(impl->m_diary->endEdit(impl->m_timeType->getId(), "Edit Time Type"));
    return OVErrC_ok;
}

int TimeTypeQt::cancelDialog()
{
    OV_CHECK(impl->m_diary->cancelEdit(impl->m_timeType->getId()));
    return OVDialogQt::cancelDialog();
}

} // namespace Omvari
