// Tests of the base action manager, prompter and window.
#include "LibCore/debug/ovdump.h"
#include "LibGui/base/ovactionmgr.h"
#include "LibGui/base/ovprompter.h"
#include "LibGui/base/ovwindow.h"

#include "LibCore/error/overrorcodes.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace Omvari;

namespace {

// Fails the test if anything asks the user.
class RefusingPrompter : public OVPrompter
{
public:
    // ADD_FAILURE records the failure without leaving the function, so the caller still receives
    // an answer and the test runs on to its end.
    int prompt(const std::string&, const std::string&, int, int, int) override
    {
        ADD_FAILURE() << "the base manager asked the user";
        return NoChoice;
    }
};

// Stands for a concrete manager, so that Dumps can check how the base class's dump nests inside a
// subclass's.
class DerivedMgr : public OVActionMgr
{
public:
    std::ostream& dump(std::ostream& os, int indent) const override
    {
        OVDump d("DerivedMgr", os, indent);
        d.base<OVActionMgr>(*this);
        return os;
    }
};

// Takes a const reference, so temporaries can be passed; T needs a const dump(stream, indent).
template <class T> std::string dumped(const T& object, int indent)
{
    std::ostringstream out;
    object.dump(out, indent);
    return out.str();
}

} // namespace

// The reason starts with other text and is reused for the second call, so text appended rather
// than replaced would show up in either check.
TEST(ActionMgr, BaseRefusesEveryActionWithItsReason)
{
    OVActionMgr mgr;
    OVActionParam param;
    for (const char* action : { "", "Save", "Delete Entry" }) {
        std::string reason = "earlier text";
        EXPECT_FALSE(mgr.isAvailable(action, -1, &param, reason));
        EXPECT_EQ(reason, "Nothing derived from OVActionMgr");
        EXPECT_FALSE(mgr.isAvailable(action, 3, nullptr, reason));
        EXPECT_EQ(reason, "Nothing derived from OVActionMgr");
    }
}

// Both a null prompter and a refusing one must give OVErrC_ok, so success cannot depend on asking
// anybody.
TEST(ActionMgr, BaseRunsNothingAndSucceeds)
{
    OVActionMgr mgr;
    RefusingPrompter prompter;
    EXPECT_EQ(mgr.doNamedAction(nullptr, "", -1, "Save", "", "", "", ""), OVErrC_ok);
    EXPECT_EQ(mgr.doNamedAction(&prompter, "Script", 5, "Save", "a", "b", "c", "d"), OVErrC_ok);
}

// One indent level is four spaces. The derived dump writes its heading one space in and the base
// dump one level deeper.
TEST(ActionMgr, Dumps)
{
    EXPECT_EQ(dumped(OVActionMgr(), 1), "    OVActionMgr\n");
    EXPECT_EQ(dumped(OVActionParam(), 0), "OVActionParam\n");
    EXPECT_EQ(dumped(DerivedMgr(), 0), "DerivedMgr\n Base Class\n    OVActionMgr\n");
}

// NoChoice comes back even where 4 is not among the buttons, as in { 0, 1, 3 }, and for numbers
// outside 0 to 4.
TEST(Prompter, BaseAnswersNoChoice)
{
    OVPrompter prompter;
    const int buttonSets[][3]
        = { { 0, 1, 4 }, { 2, 3, 4 }, { 0, 1, 3 }, { 4, 4, 4 }, { -1, 9, 2 } };
    for (const auto& buttons : buttonSets) {
        EXPECT_EQ(prompter.prompt("Title", "Text?", buttons[0], buttons[1], buttons[2]),
            OVPrompter::NoChoice);
    }
    // Pins the number itself, since the button sets above are written as plain integers.
    EXPECT_EQ(OVPrompter::NoChoice, 4);
    EXPECT_EQ(dumped(prompter, 0), "OVPrompter\n");
}

TEST(Window, SetHelpReplacesBothTexts)
{
    OVWindow window;
    EXPECT_EQ(window.getManual(), "");
    EXPECT_EQ(window.getDescription(), "");
    window.setHelp("treeview.html", "The tree of the plan.");
    EXPECT_EQ(window.getManual(), "treeview.html");
    EXPECT_EQ(window.getDescription(), "The tree of the plan.");
    // An empty text replaces the earlier description; it does not mean "keep the old one".
    window.setHelp("calendar.html", "");
    EXPECT_EQ(window.getDescription(), "");
    // Passing the window's own texts back leaves them as they are.
    window.setHelp(window.getManual(), window.getDescription());
    EXPECT_EQ(window.getManual(), "calendar.html");
    EXPECT_EQ(dumped(window, 0), "OVWindow\n manual: calendar.html\n");
}
