// Every dialog that records a value, opened on a plan of varied values and Ok'd untouched under
// each Date Format, local names, zone preference and machine zone, leaves the plan file as it was.
#include "AppOmvariDiary/diary/base/diarysettings.h"
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entryplan.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/entry/entryrepeat.h"
#include "AppOmvariDiary/diary/entry/entryspent.h"
#include "AppOmvariDiary/diary/entry/entrytime.h"
#include "AppOmvariDiary/diary/exchange/timesheet.h"
#include "AppOmvariDiary/diary/worktime/daytype.h"
#include "AppOmvariDiary/diary/worktime/daytypeentry.h"
#include "AppOmvariDiary/diary/worktime/resourcecalendar.h"
#include "AppOmvariDiary/diary/worktime/resourcecalentry.h"
#include "AppOmvariDiary/diary/worktime/timetype.h"
#include "AppOmvariDiary/qt/editor/diaryentryqt.h"
#include "AppOmvariDiary/qt/editor/makerepeatqt.h"
#include "AppOmvariDiary/qt/editor/ui_diaryentryqt.h"
#include "AppOmvariDiary/qt/tasks/adjustcompleteqt.h"
#include "AppOmvariDiary/qt/views/timesheetqt.h"
#include "AppOmvariDiary/qt/window/propertiesqt.h"
#include "AppOmvariDiary/qt/worktime/daytypeentryqt.h"
#include "AppOmvariDiary/qt/worktime/daytypeqt.h"
#include "AppOmvariDiary/qt/worktime/resourcecalentryqt.h"
#include "AppOmvariDiary/qt/worktime/resourcecalqt.h"
#include "AppOmvariDiary/qt/worktime/resourceqt.h"
#include "AppOmvariDiary/qt/worktime/timetypeqt.h"
#include "LibDatabase/db/spec/ovobjectspec.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/date/ovtimezone.h"
#include "LibDate/dateset/ovdateset.h"
#include "LibGui/qt/dialogs/ovlocaleqt.h"
#include "LibGui/qt/dialogs/ovsettingsqt.h"
#include "LibGui/qt/dialogs/ovsloteditqt.h"
#include "LibGui/qt/kernel/ovslotqt.h"
#include "LibGui/qt/widgets/ovdatetimeselectqt.h"
#include "LibGui/qt/widgets/ovformqt.h"
#include "LibGui/qt/widgets/ovtreewidgetqt.h"
#include "tests/AppOmvariDiary/qt/resourceplan.h"
#include "tests/LibGui/qt/guitest.h"
#include "tests/common/thoroughness.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QTabWidget>
#include <QTest>

#include <functional>
#include <sstream>
#include <type_traits>

namespace {

using namespace ResourcePlanTest;

// A date and time in universal time.
OVDate utc(int year, int month, int day, int hour, int minute, int second = 0)
{
    return OVDate(year, month - 1, day - 1, hour, minute, second, 0, 0);
}

// The preferences a dialog is opened under.
struct Preferences
{
    int format; // row of the Date Format table
    const char* locale; // the system locale whose names are used; null: the built-in names
    int zone; // the zone preference
    const char* machine; // the machine's zone, as TZ
};

std::string describe(const Preferences& p)
{
    return OVLocale::dateFormatTable()[p.format].m_display + ", names "
        + (p.locale ? p.locale : "built in") + ", zone " + timeZoneName(p.zone, OVZoneKeep)
        + ", machine " + p.machine;
}

// The machine in the preferences' zone; then, once applied, their names, Date Format and zone
// preference.  The process's locale as before afterwards.
class PreferenceScope
{
public:
    explicit PreferenceScope(const Preferences& p)
        : m_saved(QLocale())
        , m_machine(p.machine)
    {
    }
    void apply(const Preferences& p)
    {
        OVLocale& locale = OVLocale::instance();
        if (p.locale) {
            QLocale::setDefault(QLocale(QString::fromLatin1(p.locale)));
            locale.setNames();
        }
        locale.setDefaultLocale(p.locale == nullptr);
        locale.setDateFormat(p.format);
        locale.setTimeZone(p.zone);
    }
    ~PreferenceScope()
    {
        QLocale::setDefault(m_saved);
        OVLocale::instance().setNames();
    }
    PreferenceScope(const PreferenceScope&) = delete;
    PreferenceScope& operator=(const PreferenceScope&) = delete;

private:
    QLocale m_saved;
    ZoneScope m_machine; // its end puts back the locale's defaults
};

class DialogsUnchanged : public ResourcePlan
{
protected:
    // One dialog of the table: opened on what the plan holds, Ok pressed.
    struct Dialog
    {
        const char* name;
        std::function<void()> okUntouched;
    };

    void SetUp() override
    {
        ResourcePlan::SetUp();
        buildPlan();
        m_answers.yes = true;
    }

    // Tasks, an appointment, a parent task and a folder, sessions, repeats begun and not, people
    // with dates, a calendar event and a day type with odd minutes; dates in 2040, 2099, 1900 and
    // the year 99.
    void buildPlan()
    {
        OVClock::setFixed(march(2, 8).toTimeT() * 1000000);
        m_anna = addResource("Anna Müller");
        m_anna->setStartDate(utc(2026, 2, 1, 9, 30));
        m_anna->setEndDate(utc(2099, 12, 31, 17, 0));
        m_bob = addResource("Bob");
        m_bob->setStartDate(utc(1900, 1, 1, 10, 13));
        m_data.setUser(m_anna->getId());
        ASSERT_EQ(m_plan->ensureWorkTimeType(), OVErrC_ok);
        m_plan->getSettings().setWorkHours(7.75);

        m_tasks.push_back(addTask("Due in 2040", utc(2040, 3, 2, 8, 7), utc(2040, 3, 5, 14, 0),
            OVDuration(6 * 3600 + 30), 50.0));
        m_tasks.push_back(addTask("Due in 2099", OVDate(), utc(2099, 12, 31, 23, 59),
            OVDuration(7 * 3600 + 45 * 60), 100.0 / 3));
        m_tasks.push_back(addTask("In 1900", utc(1900, 3, 1, 9, 13), utc(1900, 3, 9, 16, 41),
            OVDuration(2 * 3600 + 17), 0.0));
        m_tasks.push_back(
            addTask("In the year 99", OVDate(), utc(99, 6, 15, 11, 11), OVDuration(45 * 60), 0.0));
        m_spent = addTask(
            "With sessions", OVDate(), utc(2026, 3, 20, 17, 0), OVDuration(6 * 3600), 50.0);
        m_plan->getEntry(m_spent)->getSpent()->editSession().addSlot(
            OVDateSlot(utc(2026, 3, 2, 9, 7), utc(2026, 3, 2, 11, 41, 30)), m_anna->getId());
        m_plan->getEntry(m_spent)->getPlan()->editPlanned().addSlot(
            OVDateSlot(utc(2026, 3, 3, 13, 19), utc(2026, 3, 3, 15, 2)), m_anna->getId());
        m_tasks.push_back(m_spent);
        m_tasks.push_back(addRepeat("Weekly, begun", utc(2026, 2, 2, 9, 0), "Week"));
        m_tasks.push_back(addRepeat("Weekly, from 2040", utc(2040, 1, 2, 9, 0), "Week"));
        m_tasks.push_back(addAppointment());
        // "Mar" begins a Finnish name of November.
        m_tasks.push_back(addRepeat("Yearly, from 2040", utc(2040, 3, 30, 9, 0), "Year"));
        m_tasks.push_back(addGroup("Project", 'T'));
        m_tasks.push_back(addGroup("Folder", 'O'));

        ResourceCalendar& calendar = *m_plan->editCalendar();
        auto* shortDay = new DayType();
        shortDay->setName("Short day");
        for (const auto& [start, end] :
            { std::pair { 8 * 60 + 7, 12 * 60 + 53 }, std::pair { 13 * 60 + 30, 16 * 60 + 45 } }) {
            auto* slot = new DayTypeEntry();
            slot->setStart(start * 60);
            slot->setEnd(end * 60);
            slot->setTimeType(m_plan->getTimeTypeAt(0)->getId());
            ASSERT_EQ(shortDay->addEntry(slot), OVErrC_ok);
        }
        ASSERT_EQ(calendar.addDayType(shortDay), OVErrC_ok);
        auto* event = new ResourceCalEntry();
        event->setDate(OVDateSlot(utc(2040, 4, 6, 12, 0), utc(2040, 4, 8, 12, 0)));
        event->setComment("Easter in 2040");
        event->setDayType(calendar.getDayType(0)->getId());
        ASSERT_EQ(calendar.addEntry(event), OVErrC_ok);
        auto* old = new ResourceCalEntry();
        old->setDate(OVDateSlot(utc(1900, 12, 24, 12, 0), utc(1900, 12, 26, 12, 0)));
        old->setComment("Christmas in 1900");
        old->setDayType(calendar.getDayType(0)->getId());
        ASSERT_EQ(calendar.addEntry(old), OVErrC_ok);

        ASSERT_EQ(m_plan->OVDatabase::recalculate(), OVErrC_ok);
        ASSERT_EQ(m_plan->recalculate(), OVErrC_ok);
        ASSERT_EQ(m_plan->commitTransaction("Setup"), OVErrC_ok);
        ASSERT_EQ(m_plan->recalculate(), OVErrC_ok);
        ASSERT_EQ(m_plan->commitInPlace(), OVErrC_ok);
        // Whatever a dialog stamps is stamped later than anything the plan holds.
        OVClock::setFixed(march(2, 9).toTimeT() * 1000000);
    }

    // Entries carry their fields as variables of the plan's usual spec, so that the editor shows
    // them all.
    int defaultSpec() const { return m_plan->findObjectSpec("Default")->getId(); }

    int addTask(const std::string& title, const OVDate& startAfter, const OVDate& due,
        const OVDuration& work, double completion)
    {
        DiaryEntry* entry = nullptr;
        EXPECT_EQ(m_plan->createEntry(nullptr, std::string(), defaultSpec(), &entry), OVErrC_ok);
        entry->setEntryType('T');
        entry->getProps()->setTitle(title);
        entry->getProps()->setResource(m_anna->getId());
        if (!startAfter.isNull())
            entry->getTime()->setStartAfter(startAfter);
        entry->getTime()->setDue(due);
        entry->getTime()->setDuration(work);
        entry->getTime()->setCompletion(completion);
        EXPECT_EQ(entry->updateVariables(), OVErrC_ok);
        return entry->getId();
    }

    // A task whose rule is the one Make Repeat writes for unit under the built-in names,
    // repeating from begin.
    int addRepeat(const std::string& title, const OVDate& begin, const char* unit)
    {
        const int id = addTask(
            title, OVDate(), begin + OVDuration(8 * 3600 + 13 * 60), OVDuration(3600), 0.0);
        DiaryEntry& entry = *m_plan->getEntry(id);
        MakeRepeatQt dialog(m_plan.get(), &entry, nullptr);
        dialog.repeatCombo()->setCurrentText(QString::fromLatin1(unit));
        EXPECT_EQ(dialog.apply(true), OVErrC_ok);
        entry.getRepeat()->setRepeatRange(OVDateSlot(begin, utc(2099, 1, 1, 0, 0)));
        return id;
    }

    // An entry of the type over two tasks, whose work it sums up.
    int addGroup(const std::string& title, char type)
    {
        DiaryEntry* group = nullptr;
        EXPECT_EQ(m_plan->createEntry(nullptr, std::string(), defaultSpec(), &group), OVErrC_ok);
        group->setEntryType(type);
        group->getProps()->setTitle(title);
        for (const int hours : { 3, 5 }) {
            DiaryEntry* step = nullptr;
            EXPECT_EQ(m_plan->createEntry(group, std::string(), defaultSpec(), &step), OVErrC_ok);
            step->setEntryType('T');
            step->getProps()->setTitle(title + ", " + std::to_string(hours) + " hours");
            step->getTime()->setDuration(OVDuration(hours * 3600));
            EXPECT_EQ(step->updateVariables(), OVErrC_ok);
        }
        EXPECT_EQ(group->updateVariables(), OVErrC_ok);
        return group->getId();
    }

    int addAppointment()
    {
        DiaryEntry* entry = nullptr;
        EXPECT_EQ(m_plan->createEntry(nullptr, std::string(), defaultSpec(), &entry), OVErrC_ok);
        entry->setEntryType('A');
        entry->getProps()->setTitle("Meeting");
        entry->getSpent()->initDate(OVDateSlot(utc(2026, 3, 10, 13, 17), utc(2026, 3, 10, 14, 43)));
        EXPECT_EQ(entry->updateVariables(), OVErrC_ok);
        return entry->getId();
    }

    // The plan file as a full save writes it, its save time left out.
    std::string savedFile()
    {
        EXPECT_EQ(m_plan->saveDatabase(false, true), OVErrC_ok);
        QFile file(QString::fromStdString(path("plan.ovp")));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        std::istringstream in(file.readAll().toStdString());
        std::string kept;
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("!WriteTime!", 0) != 0)
                kept += line + '\n';
        }
        return kept;
    }

    // The text without the objects' modification stamps.
    static std::string withoutStamps(const std::string& text)
    {
        std::istringstream in(text);
        std::string kept;
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("!MT!", 0) != 0 && line.rfind("!D+MT!", 0) != 0)
                kept += line + '\n';
        }
        return kept;
    }

    // The first line where after differs from before, with its neighbours.
    static std::string firstDifference(const std::string& before, const std::string& after)
    {
        std::istringstream a(before), b(after);
        std::string lineA, lineB, previous;
        for (int line = 1;; ++line) {
            const bool moreA = static_cast<bool>(std::getline(a, lineA));
            const bool moreB = static_cast<bool>(std::getline(b, lineB));
            if (!moreA && !moreB)
                return std::string();
            if (!moreA || !moreB || lineA != lineB)
                return "line " + std::to_string(line) + " after \"" + previous + "\": \"" + lineA
                    + "\" became \"" + lineB + "\"";
            previous = lineA;
        }
    }

    // Runs act on the next modal dialog, which must be of type T.
    template <class T> static void answer(const std::function<void(T&)>& act)
    {
        OvTest::answerModal([act](QWidget* modal) {
            auto* dialog = qobject_cast<T*>(modal);
            ASSERT_NE(dialog, nullptr) << modal->metaObject()->className();
            act(*dialog);
        });
    }

    // The user tabs through every text field that shows, typing nothing.
    static void passOverShownFields(QWidget& dialog)
    {
        for (QLineEdit* field : dialog.findChildren<QLineEdit*>()) {
            if (!field->isVisible() || !field->isEnabled())
                continue;
            field->setFocus(Qt::TabFocusReason);
            QTest::keyClick(field, Qt::Key_Tab);
        }
    }

    // passOverShownFields on every tab of the dialog in turn, then back on the tab it showed.
    static void passOverFields(QWidget& dialog)
    {
        passOverShownFields(dialog);
        for (QTabWidget* tabs : dialog.findChildren<QTabWidget*>()) {
            const int shown = tabs->currentIndex();
            for (int tab = 0; tab < tabs->count(); ++tab) {
                if (!tabs->isTabEnabled(tab))
                    continue;
                tabs->setCurrentIndex(tab);
                passOverShownFields(dialog);
            }
            tabs->setCurrentIndex(shown);
        }
    }

    // Presses Ok on the next modal dialog of type T once inside has run; a dialog that Ok leaves
    // open fails the case, saying what it asked, and is cancelled.
    template <class T> void okNext(const std::function<void(T&)>& inside = nullptr)
    {
        answer<T>([this, inside](T& dialog) {
            if (inside)
                inside(dialog);
            passOverFields(dialog);
            m_answers.asked.clear();
            // A dialog may delete itself as it closes.
            const QPointer<T> open(&dialog);
            dialog.ok_pressed();
            if (!open || !dialog.isVisible())
                return;
            std::string said;
            for (const std::string& line : m_answers.asked)
                said += line + "\n";
            // The editor says why on its own yellow line.
            if constexpr (std::is_same_v<T, DiaryEntryQt>)
                said += dialog.validationMessage();
            ADD_FAILURE() << "Ok left the dialog open: " << said;
            dialog.reject();
        });
    }

    // The entry editor on entry; inside (while the editor is open) runs first, then Ok.
    void editEntry(int entry, const std::function<void(DiaryEntryQt&)>& inside = nullptr)
    {
        okNext<DiaryEntryQt>(inside);
        EXPECT_EQ(
            DiaryEntryQt::editEntry(m_plan.get(), &m_data, entry, -1, false, OVSlotQt(), nullptr),
            OVErrC_ok);
    }

    // The calendar dialog on the plan's calendar, on tab, the row id selected in list.
    void onCalendar(int tab, int id, const std::function<void(ResourceCalQt&)>& act)
    {
        ResourceCalQt dialog(m_plan.get(), ResourceCalQt::DefaultCalendar, nullptr);
        ASSERT_EQ(dialog.load(), OVErrC_ok);
        dialog.tabWidget()->setCurrentIndex(tab);
        OVTreeWidgetQt* list = tab == 0 ? dialog.eventList() : dialog.dayTypeList();
        ASSERT_NE(list->findItem(id, -1), nullptr);
        list->findItem(id, -1)->setSelected(true);
        act(dialog);
    }

    std::vector<Dialog> dialogs()
    {
        std::vector<Dialog> table;
        for (const int task : m_tasks) {
            table.push_back({ "Entry editor", [this, task] { editEntry(task); } });
        }
        for (const int task : { m_tasks[0], m_tasks[2], m_tasks[3] }) {
            table.push_back({ "Due Date picker", [this, task] {
                                 editEntry(task, [this](DiaryEntryQt& editor) {
                                     okNext<OVDateTimeSelectQt>();
                                     editor.form().variableForm->findItem("Due_Date")->on_browse();
                                 });
                             } });
        }
        table.push_back({ "Edit Session", [this] {
                             editEntry(m_spent, [this](DiaryEntryQt& editor) {
                                 okNext<OVSlotEditQt>();
                                 editor.editSession(0);
                             });
                         } });
        table.push_back({ "Edit Planned Slot", [this] {
                             editEntry(m_spent, [this](DiaryEntryQt& editor) {
                                 okNext<OVSlotEditQt>();
                                 editor.editPlannedSlot(0);
                             });
                         } });
        table.push_back({ "Session of the tree", [this] {
                             okNext<OVSlotEditQt>();
                             EXPECT_EQ(
                                 DiaryEntryQt::editEntry(m_plan.get(), &m_data, m_spent,
                                     DiaryEntry::makeItemId(0, 's'), false, OVSlotQt(), nullptr),
                                 OVErrC_ok);
                         } });
        for (const int task : { m_tasks[5], m_tasks[6], m_tasks[8] }) {
            table.push_back({ "Make Repeat", [this, task] {
                                 editEntry(task, [this](DiaryEntryQt& editor) {
                                     okNext<MakeRepeatQt>();
                                     editor.make_repeat();
                                 });
                             } });
        }
        for (Resource* resource : { m_anna, m_bob }) {
            table.push_back({ "Edit Resource", [this, resource] {
                                 okNext<ResourceQt>();
                                 Resource* edited = resource;
                                 EXPECT_EQ(
                                     ResourceQt::run(m_plan.get(), edited, nullptr), OVErrC_ok);
                             } });
        }
        for (const int event : { 0, 1 }) {
            table.push_back({ "Calendar Entry", [this, event] {
                                 onCalendar(0, event, [this](ResourceCalQt& calendar) {
                                     okNext<ResourceCalEntryQt>();
                                     calendar.edit_pressed();
                                 });
                             } });
        }
        int shortDay = 0;
        while (m_plan->getCalendar()->getDayType(shortDay)->getName() != "Short day")
            ++shortDay;
        table.push_back({ "Day type and its slot", [this, shortDay] {
                             onCalendar(2, shortDay, [this](ResourceCalQt& calendar) {
                                 okNext<DayTypeQt>([this](DayTypeQt& dialog) {
                                     okNext<DayTypeEntryQt>();
                                     dialog.item_activated(0);
                                 });
                                 calendar.edit_pressed();
                             });
                         } });
        table.push_back({ "Time Type", [this] {
                             okNext<TimeTypeQt>();
                             EXPECT_EQ(TimeTypeQt::run(m_plan.get(),
                                           m_plan->getTimeTypeAt(0)->getId(), nullptr),
                                 OVErrC_ok);
                         } });
        table.push_back({ "Timesheet", [this] {
                             DiaryQtData data { true, &m_sheetHooks };
                             data.setUser(m_anna->getId());
                             TimesheetQt page;
                             page.setDiary(m_plan.get(), &data);
                             page.timesheet().setPeriod(march(2), 7);
                             ASSERT_EQ(page.load(), OVErrC_ok);
                             const int submitted = m_sheetHooks.submitted;
                             page.submit_pressed();
                             EXPECT_EQ(m_sheetHooks.submitted, submitted + 1);
                         } });
        table.push_back({ "Adjust Completion", [this] {
                             okNext<AdjustCompleteQt>();
                             EXPECT_EQ(AdjustCompleteQt::run(m_plan.get(),
                                           m_plan->getEntry(m_spent), false, OVSlotQt(), nullptr),
                                 OVErrC_ok);
                         } });
        table.push_back({ "Preferences", [this] {
                             // Its pages as the window gives them.
                             auto* settings = new OVSettingsQt(nullptr);
                             auto* properties = new PropertiesQt(settings);
                             ASSERT_EQ(properties->setDiary(m_plan.get()), OVErrC_ok);
                             EXPECT_EQ(settings->addPage(properties, ""), OVErrC_ok);
                             EXPECT_EQ(settings->addPage(new OVLocaleQt(settings), ""), OVErrC_ok);
                             okNext<OVSettingsQt>();
                             EXPECT_EQ(settings->showSettings(1), OVErrC_ok);
                         } });
        return table;
    }

    // Each dialog of the table under p: the plan file after its Ok is the one before.
    void checkUnder(const Preferences& p)
    {
        SCOPED_TRACE(describe(p));
        PreferenceScope scope(p);
        const std::string asWritten = savedFile();
        scope.apply(p);
        std::string before = savedFile();
        // Not a dialog's doing, but it would hide one's.
        if (before != asWritten)
            ADD_FAILURE() << "the preferences alone changed: "
                          << firstDifference(asWritten, before);
        for (const Dialog& dialog : dialogs()) {
            SCOPED_TRACE(dialog.name);
            // A stamp of this Ok's is later than every one before it.
            OVClock::setFixed((march(2, 9).toTimeT() + 60 * ++m_minutes) * 1000000);
            dialog.okUntouched();
            while (OVError::instance()->hasPendingError()) {
                ADD_FAILURE() << pendingErrorMessage();
                OVError::instance()->popPendingError();
            }
            const std::string after = savedFile();
            if (after == before)
                continue;
            // A value that changed tells more than the stamp that comes with it.
            const std::string changed
                = firstDifference(withoutStamps(before), withoutStamps(after));
            ADD_FAILURE() << (changed.empty()
                    ? "stamped as modified: " + firstDifference(before, after)
                    : "changed: " + changed);
            before = after;
        }
    }

    // Submits a timesheet as the project kind does.
    class SheetHooks : public TenResources
    {
    public:
        int saveTimesheet(Timesheet* timesheet, Diary& plan) override
        {
            ++submitted;
            return timesheet->save(plan);
        }
        int submitted = 0;
    };

    ScriptedAnswers m_answers;
    SheetHooks m_sheetHooks;
    Resource* m_anna = nullptr;
    Resource* m_bob = nullptr;
    std::vector<int> m_tasks;
    int m_spent = -1; // the task with a session and a planned slot
    int m_minutes = 0; // since the plan was built, on the fixed clock
};

// The locales whose names are used, the built-in names first.
const char* const localeChoices[]
    = { nullptr, "fr_FR", "es_ES", "it_IT", "ro_RO", "fi_FI", "uk_UA", "zh_CN", "ja_JP" };
const int zoneChoices[] = { OVZoneLocal, makeTimeZoneCode(5 * 3600, false, false),
    makeTimeZoneCode(-8 * 3600, false, false) };
const char* const machineChoices[] = { "UTC0", tzNewYork, tzBerlin };

// Every Date Format, every locale's names and every zone preference at least once, each
// preference on a machine in universal time, in New York and in Berlin; with OV_TEST_THOROUGH
// every combination.
TEST_F(DialogsUnchanged, OkOnWhatThePlanHoldsLeavesThePlanFileAsItWas)
{
    const int formats = static_cast<int>(OVLocale::dateFormatTable().size());
    const int locales = static_cast<int>(std::size(localeChoices));
    if (OvTest::thoroughness() > 1) {
        for (const char* machine : machineChoices)
            for (const int zone : zoneChoices)
                for (const char* locale : localeChoices)
                    for (int format = 0; format < formats; ++format)
                        checkUnder({ format, locale, zone, machine });
        return;
    }
    for (int i = 0; i < std::max(formats, locales); ++i)
        checkUnder({ i % formats, localeChoices[i % locales], zoneChoices[i % 3],
            machineChoices[i / 3 % 3] });
}

} // namespace
