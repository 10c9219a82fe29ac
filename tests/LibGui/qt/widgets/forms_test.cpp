// Forms of typed fields and the Preferences dialog.
#include "tests/LibGui/qt/guitest.h"

#include "LibCore/error/overror.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdatedetails.h"
#include "LibDate/date/ovlocale.h"
#include "LibGui/qt/dialogs/ovsettingsqt.h"
#include "LibGui/qt/kernel/ovquestionsqt.h"
#include "LibGui/qt/widgets/ovdatetimeselectqt.h"
#include "LibGui/qt/widgets/ovformqt.h"
#include "LibGui/qt/widgets/ovlineeditqt.h"
#include "LibGui/qt/widgets/ovtimeselectqt.h"
#include "tests/common/typednumbercases.h"
#include "tests/common/windowwait.h"

#include <QCalendarWidget>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextDocument>
#include <cmath>

#include <gtest/gtest.h>

using namespace Omvari;
using OvTest::answerModal;

namespace {

void pressOk(QWidget* dialog)
{
    for (auto* button : dialog->findChildren<QPushButton*>())
        if (button->text() == "Ok")
            QTest::mousePress(button, Qt::LeftButton);
}

TEST(Form, LabelsShowBlanksWhileEditsCarryTheLabelAsGiven)
{
    OVFormQt form;
    auto* item = new OVFormItemQt("Start_Date", "today", false);
    form.addItem(item);
    ASSERT_EQ(form.layoutItems(), OVErrC_ok);
    EXPECT_EQ(static_cast<QLabel*>(item->labelWidget())->text(), "Start Date");
    QSignalSpy spy(&form, &OVFormQt::value_changed);
    static_cast<QLineEdit*>(item->fieldWidget())->setText("tomorrow");
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][0].toString(), "Start_Date");
    EXPECT_EQ(spy[0][1].toString(), "tomorrow");
    EXPECT_EQ(form.findItem("start_date"), nullptr);
    EXPECT_EQ(form.findItem("Start_Date"), item);
}

// A field's label, a read-only value and a tip come from a plan's fields
// and specs: markup in them shows as the characters it is made of.
TEST(Form, MarkupInALabelAValueOrATipShowsAsWritten)
{
    OVFormQt form;
    auto* item = new OVFormItemQt("Tidy<font color=white>", "<img src=\"x.png\">Safe.", true);
    form.addItem(item);
    ASSERT_EQ(form.layoutItems(), OVErrC_ok);
    item->setToolTip("<b>Verified</b> & safe");
    const auto* label = static_cast<QLabel*>(item->labelWidget());
    const auto* value = qobject_cast<QLabel*>(item->fieldWidget());
    ASSERT_NE(value, nullptr);
    for (const QLabel* shown : { label, value })
        EXPECT_EQ(shown->textFormat(), Qt::PlainText) << shown->text().toStdString();
    EXPECT_EQ(label->text(), "Tidy<font color=white>");
    EXPECT_EQ(value->text(), "<img src=\"x.png\">Safe.");
    QTextDocument tip;
    tip.setHtml(item->fieldWidget()->toolTip());
    EXPECT_EQ(tip.toPlainText(), "<b>Verified</b> & safe");
}

TEST(Form, BoolAndChoiceValues)
{
    OVFormQt form;
    struct Case
    {
        const char* value;
        bool checked;
    };
    const std::vector<Case> cases
        = { { "true", false }, { "2", true }, { "-1", true }, { "0", false } };
    // A stored value text, as a settings row or an object variable hands it over.
    for (const Case& c : cases) {
        auto* item = new OVFormItemQt;
        item->setBool("flag", false);
        item->on_field_modified(c.value);
        form.addItem(item);
    }
    ASSERT_EQ(form.layoutItems(), OVErrC_ok);
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(
            static_cast<QCheckBox*>(form.item(static_cast<int>(i))->fieldWidget())->isChecked(),
            cases[i].checked)
            << cases[i].value;

    auto* choice = new OVFormItemQt;
    choice->setChoice("Colour", "Purple", { "Red", "Green", "Blue" });
    form.addItem(choice);
    ASSERT_EQ(form.layoutItems(), OVErrC_ok);
    auto* combo = static_cast<QComboBox*>(choice->fieldWidget());
    EXPECT_EQ(combo->currentText(), "Red");
    EXPECT_EQ(choice->value(), "Purple");
    QSignalSpy spy(&form, &OVFormQt::value_changed);
    combo->setCurrentIndex(2);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][1].toString(), "Blue");
}

TEST(Form, RebuildKeepsWidgetsEmitsNothingAndSparesTheFocusedField)
{
    OvTest::TempParams params;
    OVFormQt form;
    auto* name = new OVFormItemQt("Name", "Ann", false);
    auto* city = new OVFormItemQt("City", "Bern", false);
    form.addItem(name);
    form.addItem(city);
    form.show();
    ASSERT_EQ(form.layoutItems(), OVErrC_ok);
    QWidget* field = name->fieldWidget();
    auto* typing = static_cast<QLineEdit*>(city->fieldWidget());
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form, OvTest::windowHangGuardMs));
    typing->setFocus();
    QTest::keyClicks(typing, "X");
    QSignalSpy spy(&form, &OVFormQt::value_changed);
    name->setText("Name", "Bob");
    city->setText("City", "Zurich");
    ASSERT_EQ(form.layoutItems(), OVErrC_ok);
    EXPECT_EQ(name->fieldWidget(), field);
    EXPECT_EQ(static_cast<QLineEdit*>(field)->text(), "Bob");
    EXPECT_EQ(typing->text(), "X"); // the field selected its text on focus
    EXPECT_EQ(spy.count(), 0);
}

TEST(Form, AutomaticColumnsSwitchAtTheWidthPlusFive)
{
    OVFormQt form;
    form.addItem(new OVFormItemQt("Reminder time in minutes", "15", false));
    form.addItem(new OVFormItemQt("Name", "x", false));
    ASSERT_EQ(form.layoutItems(), OVErrC_ok);
    const int needed = form.item(0)->preferredWidth();
    struct Case
    {
        int width;
        bool stacked;
    };
    for (const Case& c :
        { Case { needed - 5, true }, Case { needed - 4, false }, Case { needed - 5, true } }) {
        form.resize(c.width, 200);
        ASSERT_EQ(form.layoutItems(), OVErrC_ok);
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        QGridLayout* grid = form.gridLayout();
        grid->getItemPosition(
            grid->indexOf(form.item(0)->fieldWidget()), &row, &column, &rowSpan, &columnSpan);
        EXPECT_EQ(column == 0, c.stacked) << "width " << c.width;
    }
}

// Answers the file dialog as the user would.
struct FileAnswer : OVQuestionsQt
{
    QString answer;
    QString openFileName(QWidget*, const QString&, const QString&, const QString&) override
    {
        return answer;
    }
};

TEST(Form, PathBrowseEmitsOnceWhenCancelledTwiceWhenChosen)
{
    OVFormQt form;
    auto* path = new OVFormItemQt("Plan_File", "/tmp/plan.ovp", true, "Plans (*.ovp)", "/tmp");
    form.addItem(path);
    ASSERT_EQ(form.layoutItems(), OVErrC_ok);
    FileAnswer questions;
    OVQuestionsQt::install(&questions);
    QSignalSpy spy(&form, &OVFormQt::value_changed);
    path->on_browse();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][1].toString(), "/tmp/plan.ovp");
    questions.answer = "/home/ann/other.ovp";
    path->on_browse();
    OVQuestionsQt::install(nullptr);
    EXPECT_EQ(spy.count(), 3);
    EXPECT_EQ(path->value(), "/home/ann/other.ovp");
}

TEST(Form, DateBrowseOpensThePickerWithTime)
{
    OvTest::TempParams params;
    OVFormQt form;
    auto* date = new OVFormItemQt("Due", OVDate(2026, 2, 11, 9, 30, 0, 0, 90002));
    form.addItem(date);
    ASSERT_EQ(form.layoutItems(), OVErrC_ok);
    answerModal([](QWidget* modal) {
        auto* picker = qobject_cast<OVDateTimeSelectQt*>(modal);
        ASSERT_NE(picker, nullptr);
        EXPECT_TRUE(picker->timeEdit()->isVisibleTo(picker));
        EXPECT_EQ(picker->calendarWidget()->selectedDate(), QDate(2026, 3, 12));
        picker->calendarWidget()->setSelectedDate(QDate(2026, 3, 20));
        pressOk(picker);
    });
    QSignalSpy spy(&form, &OVFormQt::value_changed);
    date->on_browse();
    ASSERT_GE(spy.count(), 1);
    const OVDateDetails chosen(OVDate::fromText(date->value()), 90001);
    EXPECT_EQ(chosen.m_dayMonth, 19);
    EXPECT_EQ(chosen.m_hour, 9);
    EXPECT_EQ(chosen.m_minute, 30);
}

// A page that records its calls and can refuse to apply.
class TestPage : public OVSettingsFormQt
{
public:
    explicit TestPage(QObject* parent)
        : OVSettingsFormQt(parent)
    {
    }
    int load() override
    {
        ++loads;
        return OVErrC_ok;
    }
    int applySettings() override
    {
        ++applies;
        if (fail)
            return raiseWarning(OVErrC_InvalidValue, OV_HERE, "%s", "page refused");
        return OVErrC_ok;
    }
    int loads = 0;
    int applies = 0;
    bool fail = false;
};

void pressButton(QWidget* dialog, const char* caption)
{
    for (auto* button : dialog->findChildren<QPushButton*>())
        if (button->text() == caption && button->isVisible())
            QTest::mousePress(button, Qt::LeftButton);
}

TEST(Settings, TabsOfRowsAndPages)
{
    OvTest::TempParams params;
    OVSettingsQt onlyRows;
    onlyRows.addSetting("ReminderTime", "Reminder", 3);
    ASSERT_EQ(onlyRows.buildParamPage(), OVErrC_ok);
    EXPECT_EQ(onlyRows.tabWidget()->count(), 1);
    EXPECT_TRUE(onlyRows.tabWidget()->tabBar()->isHidden());

    OVSettingsQt pages;
    auto* icon = new TestPage(&pages);
    auto* titled = new TestPage(&pages);
    auto* colon = new TestPage(&pages);
    pages.addPage(icon, ":/images/32/Calculate.png");
    pages.addPage(titled, "Options");
    pages.addPage(colon, ":Colon");
    ASSERT_EQ(pages.buildParamPage(), OVErrC_ok);
    QTabWidget* tabs = pages.tabWidget();
    ASSERT_EQ(tabs->count(), 3); // the empty rows tab is gone
    EXPECT_EQ(tabs->tabText(0), "");
    EXPECT_EQ(tabs->tabText(1), "Options");
    EXPECT_EQ(tabs->tabText(2), ":Colon");
    EXPECT_EQ(icon->loads, 1);
}

TEST(Settings, RealRowIsABoolAndIntegerRowsWritePlainDigits)
{
    OvTest::TempParams params;
    OVLocale::instance().setGroupSep(",");
    params.set("Ratio", "1.5");
    params.set("Count", "1500");
    params.set("Other", "7");
    struct Case
    {
        const char* typed; // null: no edit
        const char* stored; // null: the dialog stays open
    };
    for (const Case& c :
        { Case { nullptr, "1500" }, Case { "1,600", "1600" }, Case { "abc", nullptr } }) {
        params.set("Count", "1500");
        params.set("Other", "7");
        auto* dialog = new OVSettingsQt;
        dialog->addSetting("Ratio", "Ratio", 4);
        dialog->addSetting("Count", "Count", 3);
        dialog->addSetting("Other", "Other", 1);
        OvTest::DelayedHandlerCount shown;
        bool stayedOpen = false;
        answerModal([&](QWidget* modal) {
            auto* settings = static_cast<OVSettingsQt*>(modal);
            EXPECT_TRUE(static_cast<QCheckBox*>(settings->form()->findItem("Ratio")->fieldWidget())
                            ->isChecked());
            auto* count
                = static_cast<QLineEdit*>(settings->form()->findItem("Count")->fieldWidget());
            EXPECT_EQ(count->text(), "1,500");
            if (c.typed)
                count->setText(c.typed);
            pressButton(modal, "Ok");
            stayedOpen = modal->isVisible();
            if (stayedOpen)
                pressButton(modal, "Cancel");
        });
        dialog->showSettings(2);
        EXPECT_EQ(stayedOpen, c.stored == nullptr) << (c.typed ? c.typed : "no edit");
        EXPECT_EQ(params.value("Count"), c.stored ? c.stored : "1500");
        EXPECT_EQ(params.value("Ratio"), "1.5"); // unedited rows write their stored text
        EXPECT_EQ(shown.count(), c.stored ? 0 : 1);
    }
}

// An edited integer row is read exactly within its range, or refused with its reason, the
// dialog staying open on its field; what is stored is plain digits.
TEST(Settings, IntegerRowsTakeOnlyWholeNumbersInTheirRange)
{
    OvTest::TempParams params;
    OVLocale::instance().setGroupSep(",");
    const char* const week = "Reminder must be a whole number from 0 to 10080: ";
    struct Case
    {
        bool ranged; // the row takes 0 to 10080, else any int
        const char* typed;
        const char* stored; // null: refused, the stored text kept
        std::string reason;
    };
    const Case cases[] = {
        { true, "0", "0", "" },
        { true, "1,440", "1440", "" },
        { true, "10080", "10080", "" },
        { true, "-5", nullptr, week + std::string("\"-5\"") },
        { true, "10081", nullptr, week + std::string("\"10081\"") },
        { true, "99999999999", nullptr, week + std::string("\"99999999999\"") },
        { true, "1.5", nullptr, "Reminder is not a whole number: \"1.5\"" },
        { false, "2147483647", "2147483647", "" },
        { false, "99999999999", nullptr,
            "Reminder must be a whole number from -2147483648 to 2147483647: "
            "\"99999999999\"" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.ranged ? " (0 to 10080)" : ""));
        params.set("Reminder", "15");
        auto* dialog = new OVSettingsQt;
        if (c.ranged)
            dialog->addIntegerSetting("Reminder", "Reminder", 0, 10080);
        else
            dialog->addSetting("Reminder", "Reminder", 3);
        dialog->addPage(new TestPage(dialog), "Page");
        OvTest::DelayedHandlerCount shown;
        bool stayedOpen = false;
        bool onField = false;
        answerModal([&](QWidget* modal) {
            auto* settings = static_cast<OVSettingsQt*>(modal);
            QWidget* field = settings->form()->item(0)->fieldWidget();
            static_cast<QLineEdit*>(field)->setText(c.typed);
            settings->tabWidget()->setCurrentIndex(1);
            pressButton(modal, "Ok");
            stayedOpen = modal->isVisible();
            onField = field->hasFocus() && settings->tabWidget()->currentIndex() == 0;
            if (stayedOpen)
                pressButton(modal, "Cancel");
        });
        dialog->showSettings(1);
        EXPECT_EQ(params.value("Reminder"), c.stored ? c.stored : "15");
        EXPECT_EQ(stayedOpen, c.stored == nullptr);
        EXPECT_EQ(shown.count(), c.stored ? 0 : 1);
        if (!c.stored) {
            EXPECT_EQ(shown.lastMessage(), c.reason);
            EXPECT_TRUE(onField);
        }
    }
}

// The reminder typed under each locale is stored as that locale writes the number, or refused
// with its reason, the stored minutes kept; never another number ("2.5" as 25 under de_DE).
TEST(Settings, TheReminderTypedUnderEachLocaleIsStoredAsItReadsOrRefused)
{
    OvTest::TempParams params;
    for (const char* locale : OvTest::typedNumberLocales) {
        OvTest::TypedNumberLocale scope(locale);
        for (const char* text : OvTest::typedNumberTexts) {
            SCOPED_TRACE(std::string(locale) + " " + text);
            params.set("Reminder", "15");
            auto expected = OvTest::typedNumberExpected(locale, text);
            const bool misWritten = !expected;
            if (expected && (*expected != std::trunc(*expected) || *expected > 10080))
                expected.reset();
            auto* dialog = new OVSettingsQt;
            dialog->addIntegerSetting("Reminder", "Reminder", 0, 10080);
            OvTest::DelayedHandlerCount shown;
            answerModal([&](QWidget* modal) {
                auto* settings = static_cast<OVSettingsQt*>(modal);
                static_cast<QLineEdit*>(settings->form()->item(0)->fieldWidget())
                    ->setText(QString::fromUtf8(text));
                pressButton(modal, "Ok");
                if (modal->isVisible())
                    pressButton(modal, "Cancel");
            });
            dialog->showSettings(1);
            EXPECT_EQ(params.value("Reminder"),
                expected ? std::to_string(static_cast<int>(*expected)) : std::string("15"));
            EXPECT_EQ(shown.count(), expected ? 0 : 1);
            if (!expected) {
                EXPECT_EQ(
                    shown.lastMessage().find("decimal point") != std::string::npos, misWritten)
                    << shown.lastMessage();
            }
        }
    }
}

// Edited date and duration rows are read exactly by their kind: a date is stored year first, so
// that it reads as the same day under another Date Format; a text that is none is refused.
TEST(Settings, DateAndDurationRowsAreReadByTheirKind)
{
    OvTest::TempParams params;
    OVLocale& locale = OVLocale::instance();
    const int format = locale.getDateFormatIndex();
    locale.setDateFormat(0); // dd/mm/yy
    struct Case
    {
        int type; // 5 date, 6 duration
        const char* typed;
        bool taken;
    };
    const Case cases[] = {
        { 5, "05/03/27 14:00", true },
        { 5, "31/04/27", false },
        { 6, "2:30", true },
        { 6, "1:75", false },
        { 6, "soon", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        params.set("Value", "kept");
        auto* dialog = new OVSettingsQt;
        dialog->addSetting("Value", "Value", c.type);
        OvTest::DelayedHandlerCount shown;
        bool stayedOpen = false;
        answerModal([&](QWidget* modal) {
            auto* settings = static_cast<OVSettingsQt*>(modal);
            static_cast<QLineEdit*>(settings->form()->item(0)->fieldWidget())->setText(c.typed);
            pressButton(modal, "Ok");
            stayedOpen = modal->isVisible();
            if (stayedOpen)
                pressButton(modal, "Cancel");
        });
        dialog->showSettings(1);
        EXPECT_EQ(stayedOpen, !c.taken);
        EXPECT_EQ(shown.count(), c.taken ? 0 : 1);
        if (!c.taken) {
            EXPECT_EQ(params.value("Value"), "kept");
        } else if (c.type == 6) {
            // Kept in the form that reads the same under every locale.
            EXPECT_EQ(params.value("Value"), "02:30");
        } else {
            const OVDate typed = OVDate::readTyped(c.typed);
            locale.setDateFormat(4); // mm/dd/yy
            EXPECT_EQ(OVDate::fromText(params.value("Value")), typed) << params.value("Value");
            locale.setDateFormat(0);
        }
    }
    locale.setDateFormat(format);
}

TEST(Settings, FailingPageKeepsTheDialogOpenAndCancelWritesNothing)
{
    OvTest::TempParams params;
    params.set("Name", "Ann");
    auto* dialog = new OVSettingsQt;
    dialog->addSetting("Name", "Name", 1);
    auto* first = new TestPage(dialog);
    auto* second = new TestPage(dialog);
    first->fail = true;
    dialog->addPage(first, "First");
    dialog->addPage(second, "Second");
    OvTest::DelayedHandlerCount shown;
    answerModal([&](QWidget* modal) {
        pressButton(modal, "Ok");
        EXPECT_TRUE(modal->isVisible());
        EXPECT_EQ(second->applies, 0);
        static_cast<QLineEdit*>(
            static_cast<OVSettingsQt*>(modal)->form()->findItem("Name")->fieldWidget())
            ->setText("Bob");
        pressButton(modal, "Cancel");
    });
    EXPECT_EQ(dialog->showSettings(1), OVErrC_okCancel);
    EXPECT_EQ(shown.count(), 1);
    EXPECT_EQ(params.value("Name"), "Ann");
}

TEST(Settings, NotifyPageNeedsItsMaker)
{
    OvTest::TempParams params;
    OVSettingsQt dialog;
    EXPECT_TRUE(isError(dialog.addNotifyPage(nullptr)));
    OVError::instance()->popPendingError();
    struct Maker : OVNotifyPageMakerQt
    {
        int makePage(QWidget* parent, OVNotifyList*, OVSettingsFormQt*& page) override
        {
            page = new OVSettingsFormQt(parent);
            return OVErrC_ok;
        }
    } maker;
    OVNotifyPageMakerQt::install(&maker);
    EXPECT_EQ(dialog.addNotifyPage(nullptr), OVErrC_ok);
    OVNotifyPageMakerQt::install(nullptr);
    EXPECT_EQ(dialog.tabWidget()->count(), 2);
}

} // namespace
