// Form fields of object variables: which show, how each type is shown, and edited texts stored in
// the variable's form.
#include "dbqtfixture.h"

#include "LibDatabase/db/object/ovvariable.h"
#include "LibDatabase/qt/ovdbmanagerqt.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovlocale.h"
#include "LibDate/date/ovtimezone.h"
#include "LibGui/qt/widgets/ovformqt.h"
#include "tests/common/typednumbercases.h"

#include <QLineEdit>

namespace OvDbQtTest {
namespace {

class VarFieldsTest : public PlanQtTest
{
protected:
    void SetUp() override
    {
        PlanQtTest::SetUp();
        const int task = spec("Task",
            "$<Done> = init(\"1\");\n"
            "$<Kind> = init(\"Red\");\n"
            "$<Cost> = init(\"1.5\");\n"
            "$<Count> = init(\"3\");\n"
            "$<Note> = init(\"first\");\n"
            "$<Length> = init(\"2h\");\n"
            "$<Secret> = init(\"s\");\n"
            "$<Total> = eval(\"7\");\n"
            "constrain $<Done> bool;\n"
            "constrain $<Kind> choice \"Red,Green\";\n"
            "constrain $<Cost> float \"%.2f\";\n"
            "constrain $<Count> int \"%03ld\";\n"
            "constrain $<Length> duration;\n"
            "private $<Secret>;\n");
        object = entry(nullptr, "task", "", task);
        other = entry(nullptr, "other", "", task);
        other->setVariable("Note", "second");
    }
    std::string value(const std::string& tag) const
    {
        return object->findVariable(tag)->getValue();
    }

    Entry* object = nullptr;
    Entry* other = nullptr;
    OVFormQt form;
};

TEST_F(VarFieldsTest, FieldsShowByTypeWithPrivateOnlyWhenAsked)
{
    ASSERT_EQ(addObjectVarFields(&db, object, VarFieldPlain, &form), OVErrC_ok);
    std::vector<std::string> labels;
    for (int i = 0; i < form.itemCount(); ++i)
        labels.push_back(form.item(i)->label());
    EXPECT_EQ(labels.end(), std::find(labels.begin(), labels.end(), "Secret"));
    for (const char* tag : { "Done", "Kind", "Cost", "Count", "Note", "Length", "Total" })
        EXPECT_NE(labels.end(), std::find(labels.begin(), labels.end(), tag)) << tag;

    // Kinds: 0 read-only, 1 text, 2 bool, 3 whole, 4 real, 6 duration, 8 choice.
    const std::pair<const char*, int> kinds[] = { { "Total", 0 }, { "Note", 1 }, { "Done", 2 },
        { "Count", 3 }, { "Cost", 4 }, { "Length", 6 }, { "Kind", 8 } };
    for (const auto& [tag, kind] : kinds)
        EXPECT_EQ(form.findItem(tag)->dataType(), kind) << tag;
    EXPECT_EQ(form.findItem("Total")->value(), "7");
    EXPECT_EQ(form.findItem("Kind")->value(), "Red");

    ASSERT_EQ(addObjectVarField(&db, object, VarFieldPlain, "Secret", "Only you see this.", &form),
        OVErrC_ok);
    EXPECT_EQ(form.findItem("Secret"), nullptr);
    ASSERT_EQ(
        addObjectVarField(&db, object, VarFieldPrivate, "Secret", "Only you see this.", &form),
        OVErrC_ok);
    ASSERT_NE(form.findItem("Secret"), nullptr);

    // Everything read-only shows as the read-only kind, and refreshes in place.
    const int count = form.itemCount();
    ASSERT_EQ(addObjectVarField(&db, object, VarFieldReadOnly, "Cost", "", &form), OVErrC_ok);
    EXPECT_EQ(form.itemCount(), count);
    EXPECT_EQ(form.findItem("Cost")->dataType(), 0);
}

TEST_F(VarFieldsTest, EditedTextsAreStoredInTheVariablesForm)
{
    OVLocale& locale = OVLocale::instance();
    locale.setDecimal(",");
    locale.setGroupSep(".");
    const struct
    {
        const char* tag;
        const char* text;
        const char* stored;
    } cases[] = {
        { "Cost", "1.234,5", "1234.50" },
        { "Count", "7", "007" },
        { "Length", "90m", "01:30" },
        { "Note", "as typed", "as typed" },
        { "Cost", "", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag + std::string(" ") + c.text);
        std::string error = "stale";
        EXPECT_EQ(setObjectVarText(c.tag, c.text, object, false, error), OVErrC_ok);
        EXPECT_EQ(error, "");
        EXPECT_EQ(value(c.tag), c.stored);
    }
    locale.setDecimal(".");
    locale.setGroupSep(",");

    std::string error;
    EXPECT_EQ(setObjectVarText("Note", "forbidden", object, false, error), OVErrC_InvalidValue);
    EXPECT_EQ(error, "Not allowed here.");
    EXPECT_EQ(value("Note"), "as typed");
    EXPECT_FALSE(OVError::instance()->hasPendingError());
}

// A number variable typed under each locale is stored in the C form as the number that locale
// writes, or refused with its reason and its value kept; never another number.
TEST_F(VarFieldsTest, ANumberTypedUnderEachLocaleIsStoredAsItReadsOrRefused)
{
    for (const char* locale : OvTest::typedNumberLocales) {
        OvTest::TypedNumberLocale scope(locale);
        for (const char* text : OvTest::typedNumberTexts) {
            SCOPED_TRACE(std::string(locale) + " " + text);
            std::string error;
            ASSERT_EQ(setObjectVarText("Cost", "7", object, false, error), OVErrC_ok);
            const auto expected = OvTest::typedNumberExpected(locale, text);
            error = "stale";
            EXPECT_EQ(setObjectVarText("Cost", text, object, false, error),
                expected ? OVErrC_ok : OVErrC_InvalidValue);
            EXPECT_EQ(std::stod(value("Cost")), expected ? *expected : 7.0) << value("Cost");
            if (expected) {
                EXPECT_EQ(error, "");
            } else {
                EXPECT_NE(error.find("decimal point"), std::string::npos) << error;
            }
            while (OVError::instance()->hasPendingError())
                OVError::instance()->popPendingError();
        }
    }
}

// What a typed field shows writes back as it is, in either locale; a text that is no value of
// the variable's type is refused with the reason and the value kept.
TEST_F(VarFieldsTest, ShownValuesReadBackAndTextsOfNoValueAreRefused)
{
    // In the variables' own forms first, as the form writes them.
    std::string ignored;
    for (const auto& [tag, text] :
        { std::pair { "Cost", "1234.5" }, { "Count", "3" }, { "Length", "2h" } })
        ASSERT_EQ(setObjectVarText(tag, text, object, false, ignored), OVErrC_ok) << tag;
    OVLocale& locale = OVLocale::instance();
    for (const bool comma : { false, true }) {
        SCOPED_TRACE(comma ? "decimal comma" : "decimal point");
        locale.setDecimal(comma ? "," : ".");
        locale.setGroupSep(comma ? "." : ",");
        OVFormQt shown;
        ASSERT_EQ(addObjectVarFields(&db, object, VarFieldPlain, &shown), OVErrC_ok);
        for (const char* tag : { "Done", "Kind", "Cost", "Count", "Length" }) {
            const std::string before = value(tag);
            std::string error;
            EXPECT_EQ(setObjectVarText(tag, shown.findItem(tag)->value(), object, false, error),
                OVErrC_ok)
                << tag << " " << shown.findItem(tag)->value() << ": " << error;
            EXPECT_EQ(value(tag), before) << tag;
        }
    }
    locale.setDecimal(".");
    locale.setGroupSep(",");

    const struct
    {
        const char* tag;
        const char* text;
        const char* reason;
    } refused[] = {
        { "Count", "abc", "Count: Invalid number value: abc" },
        { "Count", "12abc", "Count: Invalid number value: 12abc" },
        { "Count", "1e12", "Count: Value out of range -2147483648 to 2147483647: 1e12" },
        { "Cost", "1.5x", "Cost: Invalid number value: 1.5x" },
        { "Cost", "1e999", "Cost: Invalid number value: 1e999" },
        { "Done", "yes", "Done: Invalid flag value: yes" },
        { "Length", "2h!", "Length: Invalid duration value: 2h!" },
        { "Kind", "Blue", "Kind: Invalid choice value: Blue" },
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.tag + std::string(" ") + c.text);
        const std::string before = value(c.tag);
        std::string error;
        EXPECT_EQ(setObjectVarText(c.tag, c.text, object, false, error), OVErrC_InvalidValue);
        EXPECT_EQ(error, c.reason);
        EXPECT_EQ(value(c.tag), before);
    }
    EXPECT_FALSE(OVError::instance()->hasPendingError());
}

// A date typed under one Date Format keeps its day when the format changes and the plan is read
// again, and the form then shows it in the new format; a value kept before in the user's format
// reads in the format in force, as it did, and keeps its text until the user changes it.
TEST_F(VarFieldsTest, ADateKeepsItsDayAcrossDateFormatsAndShowsInTheFormatInForce)
{
    OVLocale& locale = OVLocale::instance();
    const int formatBefore = locale.getDateFormatIndex();
    const bool clockBefore = locale.is24HourClock();
    locale.set24HourClock(true);
    const auto shownText = [](OVDatabase& plan, OVDBObject* object) {
        OVFormQt shown;
        EXPECT_EQ(addObjectVarField(&plan, object, VarFieldPlain, "When", "", &shown), OVErrC_ok);
        EXPECT_EQ(shown.layoutItems(), OVErrC_ok);
        return qobject_cast<QLineEdit*>(shown.findItem("When")->fieldWidget())
            ->text()
            .toStdString();
    };
    locale.setDateFormat(0); // "dd/mm/yy"
    const char* const datedSpec = "$<When> = init(\"\");\nconstrain $<When> date;\n";
    Entry* dated = entry(nullptr, "dated", "", spec("Dated", datedSpec));
    const int id = dated->getId();
    std::string error;
    ASSERT_EQ(setObjectVarText("When", "05/01/27 14:30", dated, false, error), OVErrC_ok) << error;
    EXPECT_EQ(shownText(db, dated), "Tue 05/01/2027 14:30:00");
    ASSERT_EQ(db.commitTransaction("Edit"), OVErrC_ok);
    ASSERT_EQ(db.saveDatabase(false, false), OVErrC_ok);
    ASSERT_EQ(db.close(), OVErrC_ok);

    locale.setDateFormat(4); // "mm/dd/yy"
    Plan again;
    ASSERT_EQ(again.openWritable(m_file, false, "", false, false, false, "", true), OVErrC_ok);
    ASSERT_EQ(again.initialise(false), OVErrC_ok);
    OVDBObject* back = again.getObject(id);
    ASSERT_NE(back, nullptr);
    // The type comes with the spec, which the test plan does not keep in its file.
    auto* typed = new OVObjectSpec("Dated");
    typed->setText(datedSpec);
    ASSERT_EQ(again.addObjectSpec(typed), OVErrC_ok);
    ASSERT_EQ(again.resolveSpecInheritance(typed, nullptr), OVErrC_ok);
    ASSERT_EQ(again.applySpec(back, typed->getId(), false), OVErrC_ok);
    EXPECT_EQ(shownText(again, back), "Tue 01/05/2027 14:30:00");
    // The text shown, written back, is the same day.
    const std::string kept = back->findVariable("When")->getValue();
    ASSERT_EQ(setObjectVarText("When", shownText(again, back), back, false, error), OVErrC_ok);
    EXPECT_EQ(back->findVariable("When")->getValue(), kept);
    EXPECT_EQ(OVDate::fromText(kept), OVDate(2027, 0, 4, 14, 30, 0, 0, OVZoneLocal));

    // Kept before in the user's format of then, and read in the format in force.
    locale.setDateFormat(0);
    back->findVariable("When")->setValue("Tue 05/01/27 14:30:00", true);
    EXPECT_EQ(shownText(again, back), "Tue 05/01/2027 14:30:00");
    ASSERT_EQ(setObjectVarText("When", shownText(again, back), back, false, error), OVErrC_ok);
    EXPECT_EQ(back->findVariable("When")->getValue(), "Tue 05/01/27 14:30:00");
    ASSERT_EQ(setObjectVarText("When", "06/01/2027 14:30", back, false, error), OVErrC_ok);
    EXPECT_EQ(OVDate::fromText(back->findVariable("When")->getValue()),
        OVDate(2027, 0, 5, 14, 30, 0, 0, OVZoneLocal));
    again.close();
    locale.setDateFormat(formatBefore);
    locale.set24HourClock(clockBefore);
}

} // namespace
} // namespace OvDbQtTest
