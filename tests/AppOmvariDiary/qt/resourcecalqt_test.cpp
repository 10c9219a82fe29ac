// Tests of the resource calendar dialog: the calendar shown, the week,
// deletions, the people offered, the recalculation asked, and a holiday
// reaching the schedule.
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entryplan.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/entry/entrytime.h"
#include "AppOmvariDiary/diary/schedule/recalculatemgr.h"
#include "AppOmvariDiary/diary/worktime/daytype.h"
#include "AppOmvariDiary/diary/worktime/resourcecalendar.h"
#include "AppOmvariDiary/diary/worktime/resourcecalentry.h"
#include "AppOmvariDiary/diary/worktime/timetype.h"
#include "AppOmvariDiary/qt/worktime/daytypeqt.h"
#include "AppOmvariDiary/qt/worktime/resourcecalentryqt.h"
#include "AppOmvariDiary/qt/worktime/resourcecalqt.h"
#include "AppOmvariDiary/qt/worktime/worktimedialogqt.h"
#include "LibDate/date/ovduration.h"
#include "LibDate/dateset/ovdateset.h"
#include "LibDate/dateset/ovdatesetentry.h"
#include "LibGui/qt/widgets/ovcomboboxqt.h"
#include "LibGui/qt/widgets/ovlineeditqt.h"
#include "LibGui/qt/widgets/ovtreewidgetqt.h"
#include "tests/AppOmvariDiary/plantestsupport.h"
#include "tests/AppOmvariDiary/qt/resourceplan.h"
#include "tests/LibGui/qt/guitest.h"

#include <QTabWidget>

#include <sstream>

namespace {

using namespace ResourcePlanTest;

// Adds to the plan fixture what the tests here measure: the calendar as text, the recalculations a
// step runs, and the time booked on a day. The recalculation tests share one task of sixteen hours
// and see a holiday by the day its second half lands on.
class ResourceCalendarDialog : public ResourcePlan
{
protected:
    std::string dumped(const ResourceCalendar& calendar)
    {
        std::ostringstream out;
        calendar.dump(out, 0);
        return out.str();
    }

    std::vector<std::string> comboTexts(const QComboBox* combo)
    {
        std::vector<std::string> out;
        for (int i = 0; i < combo->count(); ++i)
            out.push_back(combo->itemText(i).toStdString());
        return out;
    }

    // Recalculations run by one step of the plan's cycle.
    int recalculationsOfOneStep()
    {
        // The plan's counter only grows, so the difference gives the runs of this step. The call
        // also uses up the pending request: a second call right after it returns 0 unless
        // something asked again.
        const int before = m_plan->getRecalcCount();
        // EXPECT, since ASSERT returns without a value and cannot be used in a function that
        // returns one. The same holds for addReport.
        EXPECT_EQ(m_plan->recalculateStep(), OVErrC_ok);
        return m_plan->getRecalcCount() - before;
    }

    // A task of sixteen hours of Work for the plan's first person.
    DiaryEntry* addReport()
    {
        DiaryEntry* task = nullptr;
        EXPECT_EQ(m_plan->createEntry(nullptr, "", -1, &task), OVErrC_ok);
        task->setEntryType('T');
        task->getProps()->setTitle("Report");
        task->getProps()->setResource(m_plan->getResourceAt(0)->getId());
        task->getProps()->setTimeType(m_plan->findTimeType("Work")->getId());
        // Two days of eight hours. Without a holiday they fall on Monday 2 and Tuesday 3 March
        // 2026.
        task->getTime()->setDuration(OVDuration(16 * 3600));
        return task;
    }

    // The time the last recalculation booked for the task on a day of March.
    static OVDuration bookedOn(const DiaryEntry& task, int day)
    {
        // From the midnight that starts the day to the one that ends it.
        const OVDateSlot whole(march(day), march(day + 1));
        const OVDateSet& predicted = task.getPlan()->getPredicted();
        OVDuration total;
        for (int i = 0; i < predicted.size(); ++i) {
            const OVDateSlot& slot = predicted.getEntry(i)->getSlot();
            // A slot that overlaps the day is added at its full length and not cut at midnight, so
            // the sum is right only for slots that stay within one day, as the working hours used
            // here do.
            if (whole.overlaps(slot))
                total += slot.getEnd() - slot.getStart();
        }
        return total;
    }

    // As the window's cycle runs a pending request in the background, the
    // deferral cut short: the step hands the plan's snapshot to the worker,
    // and once the worker says its result waits, the next step takes it over.
    void recalculateInTheBackground()
    {
        // The order matters: without the request the first step has nothing to hand over, and a
        // second step taken before the worker is done would find no result. A failed ASSERT here
        // leaves only this helper.
        m_plan->getRecalculateMgr()->requestWithoutDeferral();
        ASSERT_EQ(m_plan->recalculateStep(), OVErrC_ok);
        ASSERT_TRUE(OvPlanTest::waitForResult(*m_plan)) << "the worker gave no result";
        ASSERT_EQ(m_plan->recalculateStep(), OVErrC_ok);
    }
};

TEST_F(ResourceCalendarDialog, WeekdayChoicesAreStoredAtOnceOnTheShownCalendar)
{
    Resource* ann = addResource("Ann");
    ASSERT_EQ(m_plan->ensureWorkTimeType(), OVErrC_ok);
    ResourceCalQt dialog(m_plan.get(), ann->getId(), nullptr);
    ASSERT_EQ(dialog.load(), OVErrC_ok);
    // Weekdays count from 0 for Sunday, so 1 is Monday and 6 is Saturday.
    const DayType* standard = m_plan->getCalendar()->getStandardDay(1);
    ASSERT_NE(standard, nullptr);
    OVComboBoxQt* monday = dialog.weekdayCombo(1);
    ASSERT_GE(monday->count(), 2);
    EXPECT_EQ(monday->itemText(0).toStdString(), "Default (" + standard->getName() + ")");
    EXPECT_EQ(currentComboId(monday), -1);
    // A person's combo starts with the "Default" entry, whose id is -1, so the person's first day
    // type is at index 1 of the combo.
    const int own = ann->getCalendar().getDayType(0)->getId();
    // Changing the index emits the combo's signal just as a user's choice does. No OK follows, so
    // the next check shows that the choice is stored at once.
    monday->setCurrentIndex(1);
    EXPECT_EQ(ann->getCalendar().getStandardDay(1)->getId(), own);
    EXPECT_EQ(m_plan->getCalendar()->getStandardDay(1), standard) << "the default is untouched";

    // The default calendar offers no "Default" entry and shows its own week.
    dialog.resource_changed(-1);
    EXPECT_EQ(dialog.resourceId(), -1);
    EXPECT_EQ(currentComboId(dialog.weekdayCombo(1)), standard->getId());
    // Equal to the number of day types, so there is no additional "Default" entry in front.
    EXPECT_EQ(dialog.weekdayCombo(1)->count(), m_plan->getCalendar()->getDayTypeCount());
}

TEST_F(ResourceCalendarDialog, DeletionsAskRefuseUsedDayTypesAndNeedASelection)
{
    ResourceCalQt dialog(m_plan.get(), ResourceCalQt::DefaultCalendar, nullptr);
    ASSERT_EQ(dialog.load(), OVErrC_ok);
    // A reference to the live calendar, so each later dump or count sees what the dialog has done
    // to it.
    const ResourceCalendar& calendar = *m_plan->getCalendar();
    auto* event = new ResourceCalEntry();
    event->setDate(OVDateSlot(march(10), march(10)));
    ASSERT_EQ(m_plan->editCalendar()->addEntry(event), OVErrC_ok);
    // The event was added past the dialog, whose list shows it only after another load.
    ASSERT_EQ(dialog.load(), OVErrC_ok);
    // Stands in for the message boxes: it records each text in asked and answers No until yes is
    // set.
    ScriptedAnswers answers;
    const std::string before = dumped(calendar);

    // Nothing selected: Edit and Delete change nothing on any tab.
    for (int tab = 0; tab < 3; ++tab) {
        // Tab 0 lists the events, tab 1 holds the week and tab 2 lists the day types.
        dialog.tabWidget()->setCurrentIndex(tab);
        dialog.edit_pressed();
        dialog.delete_pressed();
    }
    EXPECT_TRUE(answers.asked.empty());
    EXPECT_EQ(dumped(calendar), before);

    int used = -1;
    int unused = -1;
    // The conditional picks which variable receives the index, so each ends up with the last day
    // type of its kind, or stays -1 if there is none.
    for (int i = 0; i < calendar.getDayTypeCount(); ++i)
        (calendar.isDayTypeUsed(calendar.getDayType(i)) ? used : unused) = i;
    ASSERT_GE(used, 0);
    ASSERT_GE(unused, 0);
    const std::string unusedName = calendar.getDayType(unused)->getName();
    dialog.tabWidget()->setCurrentIndex(2);
    dialog.dayTypeList()->findItem(used, -1)->setSelected(true);
    dialog.delete_pressed();
    // Leaves the unused type as the only selected one, so that the next Delete is about that type
    // alone.
    dialog.dayTypeList()->clearSelection();
    dialog.dayTypeList()->findItem(unused, -1)->setSelected(true);
    dialog.delete_pressed(); // answered No
    dialog.tabWidget()->setCurrentIndex(0);
    dialog.eventList()->findItem(0, -1)->setSelected(true);
    dialog.delete_pressed(); // answered No
    // The type in use brings one message and no question. The other two are real questions, and
    // the No they get leaves the calendar as it was.
    EXPECT_EQ(answers.asked,
        (std::vector<std::string> { "Delete Day Type: That day type is currently in use.",
            "Delete Day Type: Are you sure you want to delete this day type",
            "Delete Event: Are you sure you want to delete this event" }));
    EXPECT_EQ(dumped(calendar), before);

    answers.yes = true;
    // Tab 0 is still shown and its event still selected from the refused attempt, so this asks
    // about the same event again.
    dialog.delete_pressed();
    EXPECT_EQ(calendar.getEntryCount(), 0);
    dialog.tabWidget()->setCurrentIndex(2);
    dialog.dayTypeList()->clearSelection();
    dialog.dayTypeList()->findItem(unused, -1)->setSelected(true);
    dialog.delete_pressed();
    // Looked up by name, because after the deletion the old index may belong to another day type.
    EXPECT_EQ(calendar.findDayTypeByName(unusedName), nullptr);
}

// An event or day type dialog closed by Cancel, or by Ok on what it showed, leaves the calendar's
// owner (the plan, or a person) unstamped, so that the plan file stays as it was; one that changed
// something stamps the owner.
TEST_F(ResourceCalendarDialog, AnEventOrDayTypeDialogThatChangesNothingStampsNothing)
{
    Resource* ann = addResource("Ann");
    ann->editCalendar() = *m_plan->getCalendar(); // day types of her own
    // Both calendars get an event, so that row 0 exists on the event tab for either owner.
    for (ResourceCalendar* calendar : { m_plan->editCalendar(), &ann->editCalendar() }) {
        auto* event = new ResourceCalEntry();
        event->setDate(OVDateSlot(march(10, 12), march(12, 12)));
        event->setDayType(calendar->getDayType(0)->getId());
        ASSERT_EQ(calendar->addEntry(event), OVErrC_ok);
    }
    ASSERT_EQ(m_plan->commitInPlace(), OVErrC_ok);
    // Each id the dialog is opened with, next to the object whose modify time must move when that
    // calendar changes.
    const std::pair<int, OVDBObject*> owners[]
        = { { ResourceCalQt::DefaultCalendar, m_plan.get() }, { ann->getId(), ann } };
    enum Way { Untouched, Cancelled, Changed };
    int minutes = 0;
    for (const auto& [id, owner] : owners) {
        for (const int tab : { 0, 2 }) {
            // Changed comes last for each owner and tab. The text "Changed" then differs from what
            // is stored, whereas a second run on the same row would change nothing.
            for (const Way way : { Untouched, Cancelled, Changed }) {
                SCOPED_TRACE(std::string(id == ResourceCalQt::DefaultCalendar ? "the plan" : "Ann")
                    + ", tab " + std::to_string(tab) + ", way " + std::to_string(way));
                // The clock moves on by a minute in each of the 2 * 2 * 3 = 12 rounds, from 09:01
                // to 09:12. A stamp written in this round therefore cannot equal one left by an
                // earlier round.
                const OVDate later = march(3, 9) + OVDuration(60 * ++minutes);
                // The fixed clock is set in microseconds, while toTimeT gives seconds.
                OVClock::setFixed(later.toTimeT() * 1000000);
                const OVDate stamped = owner->getModifyTime();
                ResourceCalQt dialog(m_plan.get(), id, nullptr);
                ASSERT_EQ(dialog.load(), OVErrC_ok);
                dialog.tabWidget()->setCurrentIndex(tab);
                (tab == 0 ? dialog.eventList() : dialog.dayTypeList())
                    ->findItem(0, -1)
                    ->setSelected(true);
                OvTest::answerModal([way](QWidget* modal) {
                    // The event dialog and the day type dialog share this base, so one handler can
                    // press OK or Cancel on whichever the tab opened.
                    auto* edited = dynamic_cast<WorkTimeDialogQt*>(modal);
                    ASSERT_NE(edited, nullptr);
                    if (way == Changed) {
                        // The cast gives null for the day type dialog, which sends that case to
                        // the name field instead.
                        if (auto* entry = qobject_cast<ResourceCalEntryQt*>(modal))
                            entry->commentField()->setText(QStringLiteral("Changed"));
                        else
                            qobject_cast<DayTypeQt*>(modal)->nameField()->setText(
                                QStringLiteral("Changed"));
                    }
                    if (way == Cancelled)
                        edited->cancel_pressed();
                    else
                        edited->ok_pressed();
                });
                dialog.edit_pressed();
                // Untouched ends with OK and must still leave the old stamp: what counts is a
                // change of content, not how the dialog was closed.
                EXPECT_EQ(owner->getModifyTime(), way == Changed ? later : stamped);
            }
        }
    }
}

TEST_F(ResourceCalendarDialog, EveryChangeLeavesARecalculationPending)
{
    DiaryEntry* task = nullptr;
    ASSERT_EQ(m_plan->createEntry(nullptr, "", -1, &task), OVErrC_ok); // a plan to schedule
    ResourceCalQt dialog(m_plan.get(), ResourceCalQt::DefaultCalendar, nullptr);
    ASSERT_EQ(dialog.load(), OVErrC_ok);
    // Runs whatever creating the task left pending. The 0 on the next line then proves that later
    // counts come from the dialog.
    recalculationsOfOneStep();
    ASSERT_EQ(recalculationsOfOneStep(), 0) << "nothing is pending to begin with";
    dialog.tabWidget()->setCurrentIndex(1);
    // Setting a combo to the index it already has emits nothing, so going to 0 and then to 1 makes
    // at least one real change whatever Saturday had. Even two changes must end in a single
    // recalculation.
    dialog.weekdayCombo(6)->setCurrentIndex(0);
    dialog.weekdayCombo(6)->setCurrentIndex(1);
    EXPECT_EQ(recalculationsOfOneStep(), 1) << "after a weekday choice";
    dialog.tabWidget()->setCurrentIndex(0);
    OvTest::answerModal([](QWidget* modal) {
        auto* entry = qobject_cast<ResourceCalEntryQt*>(modal);
        ASSERT_NE(entry, nullptr);
        // Only the start is typed; the empty end makes it an event of one day.
        entry->startField()->setText(QStringLiteral("10/03/26"));
        entry->ok_pressed();
    });
    dialog.add_pressed();
    EXPECT_EQ(m_plan->getCalendar()->getEntryCount(), 1);
    EXPECT_EQ(recalculationsOfOneStep(), 1) << "after a new event";
}

TEST_F(ResourceCalendarDialog, TheComboOffersTheHooksFirstTenAndHidesInTheDiaryKind)
{
    // Adding 10 gives each name two digits, so that sorting them as text also sorts them by
    // number.
    while (m_plan->getResourceCount() < 12)
        addResource("P" + std::to_string(m_plan->getResourceCount() + 10));
    std::vector<std::string> expected { "<Default Calendar>" };
    for (int i = 0; i < 10; ++i)
        expected.push_back(m_plan->getResourceAt(i)->getName());
    // The combo is expected in text order. "<" comes before the letters, which keeps the default
    // calendar in front.
    std::sort(expected.begin(), expected.end());
    // This person is beyond the ten offered, and opening the dialog for them must not add them to
    // the list.
    const int twelfth = m_plan->getResourceAt(11)->getId();
    {
        ResourceCalQt dialog(m_plan.get(), twelfth, nullptr);
        ASSERT_EQ(dialog.load(), OVErrC_ok);
        EXPECT_EQ(comboTexts(dialog.resourceCombo()), expected);
        EXPECT_FALSE(dialog.resourceCombo()->isHidden());
    }
    // The kind is a static setting of Diary, so the destructor puts it back even when an ASSERT
    // ends the test early. Being declared before the dialog, it is restored only after the dialog
    // is gone.
    struct DiaryKind
    {
        DiaryKind() { Diary::setProject(false); }
        ~DiaryKind() { Diary::setProject(true); }
    } diaryKind;
    ResourceCalQt dialog(m_plan.get(), twelfth, nullptr);
    ASSERT_EQ(dialog.load(), OVErrC_ok);
    EXPECT_TRUE(dialog.resourceCombo()->isHidden());
    EXPECT_EQ(dialog.resourceCombo()->findText(QStringLiteral("<Default Calendar>")), -1);
}

// A holiday entered through the dialogs: the next recalculation books the
// work around it.
TEST_F(ResourceCalendarDialog, AHolidayKeepsTheNextRecalculationOffThatDay)
{
    DiaryEntry* task = addReport();
    // Binds the task for shorter checks. The lambda hides the fixture's function of the same name,
    // hence the qualified call inside it.
    const auto bookedOn = [task](int day) { return ResourceCalendarDialog::bookedOn(*task, day); };
    // The baseline is computed within the step itself, without a worker, so the bookings can be
    // read right after it.
    m_plan->requestRecalculate(RecalcAvailability | RecalcTimeSlots, RecalcRun::Foreground);
    ASSERT_EQ(m_plan->recalculateStep(), OVErrC_ok);
    ASSERT_EQ(bookedOn(3), OVDuration(8 * 3600)) << "Tuesday is worked without the holiday";

    ResourceCalQt dialog(m_plan.get(), ResourceCalQt::DefaultCalendar, nullptr);
    ASSERT_EQ(dialog.load(), OVErrC_ok);
    OvTest::answerModal([](QWidget* modal) {
        auto* entry = qobject_cast<ResourceCalEntryQt*>(modal);
        ASSERT_NE(entry, nullptr);
        entry->startField()->setText(QStringLiteral("03/03/26"));
        // Chosen by its text, so the test does not depend on where the calendar keeps this day
        // type.
        entry->dayTypeCombo()->setCurrentText(QStringLiteral("Public Holiday"));
        entry->commentField()->setText(QStringLiteral("Holiday"));
        entry->ok_pressed();
    });
    dialog.add_pressed();
    ASSERT_EQ(m_plan->getCalendar()->getEntryCount(), 1);
    // The test requests nothing here. The step recalculates only because adding the event through
    // the dialog left a request pending.
    ASSERT_EQ(m_plan->recalculateStep(), OVErrC_ok);
    EXPECT_EQ(bookedOn(2), OVDuration(8 * 3600)) << "the day before is still worked";
    EXPECT_EQ(bookedOn(3), OVDuration(0));
    // The eight hours that Tuesday lost move to Wednesday, so the task still gets its sixteen.
    EXPECT_EQ(bookedOn(4), OVDuration(8 * 3600));
}

// The person's own calendar as the user goes through it: a day type "Off"
// without slots, a change of the week, then a holiday, each reaching the
// schedule that the worker computes.  The week's recalculation runs while
// the event dialog is open, after the dialog took the calendar: the event
// written when it closes still reaches the next run.
TEST_F(ResourceCalendarDialog, AWeekChangeThenAHolidayReachTheBackgroundSchedule)
{
    DiaryEntry* task = addReport();
    m_plan->requestRecalculate(RecalcAvailability | RecalcTimeSlots, RecalcRun::Foreground);
    ASSERT_EQ(m_plan->recalculateStep(), OVErrC_ok);
    ASSERT_EQ(bookedOn(*task, 3), OVDuration(8 * 3600)) << "Tuesday is worked";
    ASSERT_EQ(m_plan->startBackgroundThread(0), OVErrC_ok);

    // The same person the task is assigned to, so changes to this calendar must show in the task's
    // bookings.
    const Resource* person = m_plan->getResourceAt(0);
    ResourceCalQt dialog(m_plan.get(), person->getId(), nullptr);
    ASSERT_EQ(dialog.load(), OVErrC_ok);
    dialog.tabWidget()->setCurrentIndex(2);
    OvTest::answerModal([](QWidget* modal) {
        auto* dayType = qobject_cast<DayTypeQt*>(modal);
        ASSERT_NE(dayType, nullptr);
        dayType->nameField()->setText(QStringLiteral("Off"));
        dayType->ok_pressed();
    });
    dialog.add_pressed();
    const DayType* off = person->getCalendar().findDayTypeByName("Off");
    ASSERT_NE(off, nullptr);
    dialog.tabWidget()->setCurrentIndex(1);
    OVComboBoxQt* saturday = dialog.weekdayCombo(6);
    // Looked up by text because the "Default" entry shifts the positions of the day types in the
    // combo.
    saturday->setCurrentIndex(saturday->findText(QStringLiteral("Off")));
    ASSERT_EQ(person->getCalendar().getStandardDay(6), off);

    dialog.tabWidget()->setCurrentIndex(0);
    OvTest::answerModal([this](QWidget* modal) {
        auto* entry = qobject_cast<ResourceCalEntryQt*>(modal);
        ASSERT_NE(entry, nullptr);
        // The worker takes its snapshot here, with the new week but without the event, which is
        // written only by the OK below. The plan then takes over that result while the event
        // dialog is still open.
        recalculateInTheBackground();
        entry->startField()->setText(QStringLiteral("03/03/26"));
        entry->dayTypeCombo()->setCurrentText(QStringLiteral("Off"));
        entry->ok_pressed();
    });
    dialog.add_pressed();
    ASSERT_EQ(person->getCalendar().getEntryCount(), 1);
    // This run must work from a new snapshot. One still based on the calendar of the previous run
    // would lack the event and book the 3rd again.
    recalculateInTheBackground();
    EXPECT_EQ(bookedOn(*task, 2), OVDuration(8 * 3600));
    EXPECT_EQ(bookedOn(*task, 3), OVDuration(0)) << "the holiday is kept free";
    EXPECT_EQ(bookedOn(*task, 4), OVDuration(8 * 3600));
    EXPECT_EQ(m_plan->stopBackgroundThread(), OVErrC_ok);
}

} // namespace
