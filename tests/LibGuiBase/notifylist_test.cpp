// Tests of the notification list: passes, queues, kinds and their settings.
#include "LibCore/application/ovdesktop.h"
#include "LibCore/base/ovclock.h"
#include "LibCore/debug/ovdump.h"
#include "LibCore/idstring/ovidstring.h"
#include "LibCore/param/ovparam.h"
#include "LibCore/param/ovparamcmdline.h"
#include "LibCore/param/ovparamfile.h"
#include "LibGui/base/ovnotifylist.h"
#include "tests/common/testfiles.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>

using namespace Omvari;

namespace {

// Whole seconds; the fixture multiplies it by a million for the clock, and schedules are written
// as offsets from it.
constexpr std::int64_t Now = 1700000000; // seconds since 1970

// The desktop as the tests want it: a tray that can or cannot show messages.
class FakeDesktop : public OVDesktop
{
public:
    bool canShowTrayMessages() override { return m_trayMessages; }
    // Public so that a test can switch the tray off half way through, which shows whether an
    // answer is computed at each call or remembered.
    bool m_trayMessages = true;
};

// The list as the shell's subclass sees it.
class ShellList : public OVNotifyList
{
public:
    // Copies the messages in list order, so tests can compare contents and order in one step.
    std::vector<std::string> current() const
    {
        std::vector<std::string> messages;
        for (int i = 0; i < notifications().count(); ++i) {
            messages.push_back(notifications()[i]->getMessage());
        }
        return messages;
    }
    // Empties the queue as well as reading it, so a second call returns just what was queued in
    // between.
    std::vector<std::string> drainNew() { return drain(&OVNotifyList::firstNew); }
    std::vector<std::string> drainRemoved() { return drain(&OVNotifyList::firstRemoved); }
    // The message of the scheduled notification; only the dump shows it.
    std::string scheduled() const
    {
        // Reads the entry back out of the dump text. Without a " scheduled[0]: " entry the result
        // is empty. Otherwise it finds the first "message:" label after that entry, skips its 8
        // characters and the padding, and takes the rest of the line. Changing these labels in the
        // dump breaks this helper.
        std::ostringstream out;
        dump(out, 0);
        const std::string text = out.str();
        const std::size_t entry = text.find(" scheduled[0]: ");
        if (entry == std::string::npos) {
            return std::string();
        }
        const std::size_t label = text.find("message:", entry);
        const std::size_t message = text.find_first_not_of(' ', label + 8);
        return text.substr(message, text.find('\n', message) - message);
    }

private:
    // Takes the queue's getter as a member pointer, so both queues share one loop. The getters
    // hand over ownership of the item, which the unique_ptr deletes after its message is copied;
    // the null from an empty queue ends the loop.
    std::vector<std::string> drain(OVNotifyItem* (OVNotifyList::*take)())
    {
        std::vector<std::string> messages;
        while (std::unique_ptr<OVNotifyItem> item { (this->*take)() }) {
            messages.push_back(item->getMessage());
        }
        return messages;
    }
};

using Messages = std::vector<std::string>;

OVDate at(std::int64_t seconds)
{
    OVDate date;
    date.setTimeT(seconds, 0);
    return date;
}

// Object id -1 and an infinite schedule, which the list treats as holding at once. Two items with
// the same message and scheme are therefore equal, and the tests rely on that for duplicates and
// for items kept between passes.
OVNotifyItem item(const std::string& message, int scheme = 300)
{
    return OVNotifyItem(message, -1, scheme, OVDate::infinite());
}

// Fixes the clock and replaces the desktop for each test, so neither the machine's time nor its
// real tray affects the results.
class NotifyListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The clock counts in microseconds, hence the factor. With time standing still,
        // OVDate::now() and at(Now) cannot drift apart while a test runs.
        OVClock::setFixed(Now * 1000000);
        m_previousDesktop = OVDesktop::install(&m_desktop);
    }
    void TearDown() override
    {
        // Puts the earlier desktop back while m_desktop still exists; the installed pointer would
        // otherwise outlive the member.
        OVDesktop::install(m_previousDesktop);
        OVClock::clearFixed();
    }
    // Allocates a kind whose constructor already applies the response rules, so the tray flag has
    // to be set before calling this. The tests pass the result straight to addScheme and do not
    // delete it themselves.
    OVNotifyScheme* scheme(int id, int response, bool hasList = true, const std::string& icon = "")
    {
        return new OVNotifyScheme(id, "Kind", response, icon, hasList, OVColour());
    }

    FakeDesktop m_desktop;
    OVDesktop* m_previousDesktop = nullptr;
    // Declared after m_desktop and so destroyed before it.
    ShellList m_list;
};

} // namespace

// The second add finds an equal item and changes nothing, neither the current list nor the queue
// of new items.
TEST_F(NotifyListTest, SameNotificationTwiceInOnePassCountsOnce)
{
    m_list.clearAll();
    m_list.add(item("a"));
    m_list.add(item("a"));
    EXPECT_EQ(m_list.current(), Messages({ "a" }));
    EXPECT_EQ(m_list.drainNew(), Messages({ "a" }));
    EXPECT_EQ(m_list.drainRemoved(), Messages());
}

// A pass is clearAll, then add for what still holds, then update. Comparing it with the pass
// before gives the queues: equal items are in neither, items without a match before are new, and
// those not added again are removed. A changed text therefore appears as one removal and one new
// item.
TEST_F(NotifyListTest, PassesQueueNewAndRemovedNotifications)
{
    m_list.clearAll();
    m_list.add(item("kept"));
    m_list.add(item("old text"));
    m_list.add(item("dropped"));
    m_list.update();
    // Takes the first pass's items off the queue, so the check further down sees just what the
    // second pass brought.
    m_list.drainNew();

    m_list.clearAll();
    m_list.add(item("new text"));
    m_list.add(item("kept"));
    m_list.add(item("fresh"));
    m_list.update();
    EXPECT_EQ(m_list.current(), Messages({ "new text", "kept", "fresh" }));
    EXPECT_EQ(m_list.drainNew(), Messages({ "new text", "fresh" }));
    // Removed items come in the order they had in the earlier list, not in the order of the new
    // pass.
    EXPECT_EQ(m_list.drainRemoved(), Messages({ "old text", "dropped" }));

    // A pass that adds nothing withdraws everything.
    m_list.clearAll();
    m_list.update();
    EXPECT_EQ(m_list.current(), Messages());
    EXPECT_EQ(m_list.drainNew(), Messages());
    EXPECT_EQ(m_list.drainRemoved(), Messages({ "new text", "kept", "fresh" }));
    EXPECT_EQ(m_list.firstNew(), nullptr);
    EXPECT_EQ(m_list.firstRemoved(), nullptr);
}

// Each comparison after the first changes a single member: message case, object id, scheme, then
// the schedule by one second and to a null date. If equality ignored one of them, a changed
// notification would pass for an old one and not be announced.
TEST_F(NotifyListTest, IdentityCoversEveryMember)
{
    const OVNotifyItem base("m", 5, 300, at(Now - 10));
    EXPECT_TRUE(base == OVNotifyItem("m", 5, 300, at(Now - 10)));
    EXPECT_FALSE(base == OVNotifyItem("M", 5, 300, at(Now - 10)));
    EXPECT_FALSE(base == OVNotifyItem("m", 6, 300, at(Now - 10)));
    EXPECT_FALSE(base == OVNotifyItem("m", 5, 301, at(Now - 10)));
    EXPECT_FALSE(base == OVNotifyItem("m", 5, 300, at(Now - 11)));
    EXPECT_FALSE(base == OVNotifyItem("m", 5, 300, OVDate()));
}

// The list is sorted by scheme number, but the queue of new items keeps the order of adding. No
// kinds are registered here, so items of unknown schemes are accepted too.
TEST_F(NotifyListTest, CurrentOrderIsByKindThenOrderAdded)
{
    m_list.add(item("300 first", 300));
    m_list.add(item("1000", 1000));
    m_list.add(item("300 second", 300));
    m_list.add(item("20", 20));
    EXPECT_EQ(m_list.current(), Messages({ "20", "300 first", "300 second", "1000" }));
    EXPECT_EQ(m_list.drainNew(), Messages({ "300 first", "1000", "300 second", "20" }));

    // More of each kind, interleaved: each goes after the last of its kind.
    m_list.add(item("1000 second", 1000));
    m_list.add(item("20 second", 20));
    m_list.add(item("300 third", 300));
    m_list.add(item("5", 5));
    m_list.add(item("2000", 2000));
    // 5 goes before everything and 2000 after everything, while the rest land at the end of their
    // own group inside the list.
    EXPECT_EQ(m_list.current(),
        Messages({ "5", "20", "20 second", "300 first", "300 second", "300 third", "1000",
            "1000 second", "2000" }));
}

// A large plan's pass: kinds in descending order, a next pass that keeps every
// other notification in reverse order, and a queue drained part way.
TEST_F(NotifyListTest, LargePassesKeepOrderAndQueues)
{
    using Added = std::vector<std::pair<std::string, int>>; // message and kind, in the order added
    const auto addAll = [this](const Added& added) {
        for (const auto& [message, kind] : added)
            m_list.add(item(message, kind));
    };
    // Works out the expected order independently of the list. The sort must be stable, because
    // items of one kind have to stay in the order they were added.
    const auto byKind = [](Added added) {
        std::stable_sort(added.begin(), added.end(),
            [](const auto& a, const auto& b) { return a.second < b.second; });
        Messages messages;
        for (const auto& note : added)
            messages.push_back(note.first);
        return messages;
    };
    const int count = 3000;
    Added first;
    Added second;
    // The kinds run from 1000 down to 994 and start again, so item 6 has 994 and item 7 has 1000.
    // Most items must be inserted ahead of others already present.
    for (int i = 0; i < count; ++i)
        first.emplace_back("n" + std::to_string(i), 1000 - i % 7);
    // Starts at 2999 and goes down in twos, so the 1500 odd items are kept, in reverse. The even
    // ones become the withdrawn half.
    for (int i = count - 1; i >= 0; i -= 2)
        second.push_back(first[i]);
    // Kind 2 is lower than the others, so the one new item belongs at the very front of the list.
    second.emplace_back("fresh", 2);
    Added withdrawnAdded;
    for (int i = 0; i < count; i += 2)
        withdrawnAdded.push_back(first[i]);

    m_list.clearAll();
    addAll(first);
    EXPECT_EQ(m_list.current(), byKind(first));
    EXPECT_EQ(m_list.drainNew().size(), static_cast<size_t>(count));

    m_list.clearAll();
    addAll(second);
    // Adding the whole pass again must change nothing; it is the duplicate rule of the small test
    // at full size.
    addAll(second);
    EXPECT_EQ(m_list.current(), byKind(second));
    EXPECT_EQ(m_list.drainNew(), Messages({ "fresh" }));
    // Withdrawn in the order of the pass before; the first half drained, then one
    // of them and one still queued are added again.
    const Messages withdrawn = byKind(withdrawnAdded);
    Messages drained;
    for (size_t i = 0; i < withdrawn.size() / 2; ++i) {
        std::unique_ptr<OVNotifyItem> taken { m_list.firstRemoved() };
        // Stops the test on a queue that ends early, before the null pointer would be used.
        ASSERT_TRUE(taken);
        drained.push_back(taken->getMessage());
    }
    EXPECT_EQ(drained, Messages(withdrawn.begin(), withdrawn.begin() + drained.size()));
    // Reads the item's number from its message, "n42" giving entry 42, to recover its kind. With
    // another kind the item would not equal the withdrawn one and would count as new.
    const auto kindOf
        = [&](const std::string& message) { return first[std::stoi(message.substr(1))].second; };
    // This one has already been drained as removed, the next is still queued. Neither becomes new,
    // since both were in the pass before, and the queued one leaves the removal queue. Of 1500
    // withdrawn items, 750 were drained and 749 remain.
    m_list.add(item(withdrawn.front(), kindOf(withdrawn.front())));
    m_list.add(item(withdrawn.back(), kindOf(withdrawn.back())));
    EXPECT_EQ(m_list.drainNew(), Messages());
    EXPECT_EQ(
        m_list.drainRemoved(), Messages(withdrawn.begin() + drained.size(), withdrawn.end() - 1));
    EXPECT_EQ(m_list.firstRemoved(), nullptr);
}

// A schedule equal to the clock already counts as reached, and so does a null date. Nothing may be
// left waiting, even though the kind is a pop-up one.
TEST_F(NotifyListTest, PastAndPresentDatesHoldAtOnce)
{
    m_list.addScheme(scheme(300, OVNotifyScheme::PopUp));
    m_list.add(OVNotifyItem("now", -1, 300, OVDate::now()));
    m_list.add(OVNotifyItem("past", -1, 300, at(Now - 3600)));
    m_list.add(OVNotifyItem("null date", -1, 300, OVDate()));
    EXPECT_EQ(m_list.current(), Messages({ "now", "past", "null date" }));
    EXPECT_EQ(m_list.scheduled(), "");
}

// A future item is kept only if its kind is registered and pops up. The alert and unknown kinds
// are dropped although their time, 10 seconds ahead, is the earliest of all.
TEST_F(NotifyListTest, OnlyTheEarliestFuturePopUpIsScheduled)
{
    m_list.addScheme(scheme(300, OVNotifyScheme::PopUp));
    m_list.addScheme(scheme(400, OVNotifyScheme::Alert));
    m_list.add(OVNotifyItem("alert kind", -1, 400, at(Now + 10)));
    m_list.add(OVNotifyItem("unknown kind", -1, 999, at(Now + 10)));
    EXPECT_EQ(m_list.scheduled(), "");

    m_list.add(OVNotifyItem("first", -1, 300, at(Now + 100)));
    // On equal times the item already waiting stays; it takes a strictly earlier one to replace
    // it.
    m_list.add(OVNotifyItem("same time", -1, 300, at(Now + 100)));
    EXPECT_EQ(m_list.scheduled(), "first");
    m_list.add(OVNotifyItem("earlier", -1, 300, at(Now + 50)));
    EXPECT_EQ(m_list.scheduled(), "earlier");
    // Until its time comes, a scheduled item is neither current nor new.
    EXPECT_EQ(m_list.current(), Messages());
    EXPECT_EQ(m_list.drainNew(), Messages());

    // Starting a new pass also drops the waiting item, so a schedule that still applies has to be
    // added again.
    m_list.clearAll();
    EXPECT_EQ(m_list.scheduled(), "");
}

// 80 needs the tray and falls back to 40 where the kind has a list, otherwise to 20. 40 needs the
// list and falls back to 20. 60, which is not one of the choices, takes the same path: 40 with a
// list, 20 without. 100, 20 and 0 are stored as given.
TEST_F(NotifyListTest, SetResponseFallsBackToWhatCanBeShown)
{
    struct Case
    {
        bool tray;
        bool hasList;
        int given;
        int stored;
    };
    const Case cases[] = {
        { true, true, 80, 80 },
        { false, true, 80, 40 },
        { false, false, 80, 20 },
        { true, true, 60, 40 },
        { true, false, 60, 20 },
        { true, true, 40, 40 },
        { true, false, 40, 20 },
        { false, false, 100, 100 },
        { true, true, 20, 20 },
        { true, true, 0, 0 },
    };
    for (const Case& c : cases) {
        // Set before the kind is built, because the constructor and setResponse both consult the
        // tray.
        m_desktop.m_trayMessages = c.tray;
        OVNotifyScheme kind(1, "Kind", 20, "", c.hasList, OVColour());
        kind.setResponse(c.given);
        EXPECT_EQ(kind.getResponse(), c.stored) << c.given << " tray " << c.tray;
        // The constructor applies the same rules.
        EXPECT_EQ(
            OVNotifyScheme(1, "Kind", c.given, "", c.hasList, OVColour()).getResponse(), c.stored);
    }
}

// The choices run from the strongest response to the weakest and leave out what cannot be shown:
// four with tray and list, but just 100 and 20 with neither.
TEST_F(NotifyListTest, AlertPopUpAndChoicesFollowTheTray)
{
    OVNotifyScheme kind(700, "Kind", 80, "", true, OVColour());
    EXPECT_TRUE(kind.isPopUp());
    EXPECT_FALSE(kind.isAlert());
    OVIdString choices = kind.getResponseChoices();
    ASSERT_EQ(choices.count(), 4);
    EXPECT_EQ(choices.idAt(0), 100);
    EXPECT_EQ(choices.nameAt(0), "Show an alert dialog");
    EXPECT_EQ(choices.nameAt(1), "Pop up a warning message");
    EXPECT_EQ(choices.nameAt(2), "Show in the notification list");
    EXPECT_EQ(choices.idAt(3), 20);
    EXPECT_EQ(choices.nameAt(3), "Don't show a warning");

    // The tray is asked at each call.
    m_desktop.m_trayMessages = false;
    // The answer changes without a call to setResponse, so isPopUp depends on the present tray as
    // well as on the stored 80.
    EXPECT_FALSE(kind.isPopUp());
    OVNotifyScheme noList(1, "Kind", 100, "", false, OVColour());
    EXPECT_TRUE(noList.isAlert());
    choices = noList.getResponseChoices();
    ASSERT_EQ(choices.count(), 2);
    EXPECT_EQ(choices.idAt(0), 100);
    EXPECT_EQ(choices.idAt(1), 20);
    // The key under which the response is stored, made of a fixed prefix and the kind's id.
    // Changing the form would lose contact with settings already saved.
    EXPECT_EQ(kind.getParamKey(), "NotifyScheme700");
}

TEST_F(NotifyListTest, KindsAndTrayIcon)
{
    EXPECT_FALSE(m_list.hasTrayIcon());
    m_list.addScheme(scheme(300, 100));
    m_list.addScheme(scheme(500, 100, true, ":/icons/clash.png"));
    // A repeated id is stored as a third kind, yet findScheme goes on returning the first one.
    // Lookup by index and lookup by id can therefore disagree about 300.
    m_list.addScheme(scheme(300, 20));
    EXPECT_EQ(m_list.schemeCount(), 3);
    EXPECT_EQ(m_list.getScheme(-1), nullptr);
    EXPECT_EQ(m_list.getScheme(3), nullptr);
    EXPECT_EQ(m_list.getScheme(1)->getId(), 500);
    EXPECT_EQ(m_list.findScheme(300), m_list.getScheme(0));
    EXPECT_EQ(m_list.findScheme(7), nullptr);
    EXPECT_TRUE(m_list.hasTrayIcon());

    m_list.add(item("a"));
    m_list.setUseTray(false);
    // Unlike clearAll, this also removes the kinds and sets the tray flag back to true.
    m_list.reset();
    EXPECT_EQ(m_list.schemeCount(), 0);
    EXPECT_EQ(m_list.current(), Messages());
    EXPECT_TRUE(m_list.getUseTray());
    EXPECT_FALSE(m_list.hasTrayIcon());
}

// A null date and an infinite one both print as nothing, so the dump cannot tell them apart.
TEST_F(NotifyListTest, DumpOfANotificationShowsTheScheduleAsText)
{
    struct Case
    {
        OVDate schedule;
        std::string shown;
    };
    const Case cases[] = {
        { at(Now), at(Now).format("") },
        { OVDate::nullDate(), "" },
        { OVDate::infinite(), "" },
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        OVNotifyItem("Late", 12, 300, c.schedule).dump(out, 0);
        EXPECT_EQ(out.str(),
            "OVNotifyItem\n"
            " message:  Late\n"
            " objectId: 12\n"
            " scheme:   300\n"
            " schedule: "
                + c.shown + "\n");
    }
    // The expected text of the first case comes from format itself. Were that empty, the case
    // would pass without showing a date at all.
    EXPECT_FALSE(at(Now).format("").empty());
}

// ---- responses kept in the parameter store -----------------------------------

namespace {

// Adds a real parameter store to the fixed clock and desktop. The settings file lies in a
// temporary folder belonging to the fixture object, so tests do not see each other's values.
class NotifySettingsTest : public NotifyListTest
{
protected:
    void SetUp() override
    {
        NotifyListTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        m_file = QDir(m_dir.path()).filePath("notify.cfg").toStdString();
        startStore();
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the store goes first, while the fake desktop and
        // fixed clock are still in place.
        OVParam::destroyInstance();
        NotifyListTest::TearDown();
    }
    // A parameter store reading the test's own settings file, as at start-up.
    void startStore()
    {
        // Discards the old store with its values in memory. What a later read finds must then come
        // from the file, which is how the tests imitate a restart.
        OVParam::destroyInstance();
        // Static, because argv needs writable characters and the pointers then stay valid after
        // this function returns.
        static char program[] = "notifytest";
        static char* argv[] = { program, nullptr };
        auto* store = new OVParam(1, argv, "notifytest", "1.0", "", "", "", "", "", "");
        const OVParamValueGroup form("", "Run the tests.", "");
        OVParamCmdLine commandLine;
        commandLine.addValueGroup(form);
        OVParamFile file(m_file, true);
        file.addValueGroup(form);
        store->setCommandLine(commandLine);
        store->addParameterFile(file);
        // On the first call the settings file does not exist yet, and parsing must succeed all the
        // same.
        ASSERT_EQ(store->parse(nullptr), OVErrC_ok);
        // From here on the store is reached through OVParam::instance() and removed by
        // destroyInstance, so this function does not delete it.
        OVParam::setInstance(store, true);
        ASSERT_EQ(OVParam::instance(), store);
    }
    std::string fileText() const { return OvTest::readFile(m_file); }

    QTemporaryDir m_dir;
    std::string m_file;
};

} // namespace

TEST_F(NotifySettingsTest, ResponsesAreSavedAndReadBack)
{
    m_list.addScheme(scheme(700, 20));
    m_list.addScheme(scheme(800, 80));
    // Changed after registration, so the file must show 100 and not the 20 the kind was built
    // with.
    m_list.getScheme(0)->setResponse(100);
    m_list.setUseTray(false);
    // Writes the tray flag along with the responses, as the third line searched for below shows.
    EXPECT_EQ(m_list.saveSchemes(), OVErrC_ok);
    const std::string text = fileText();
    EXPECT_NE(text.find("System=NotifyScheme700=100\n"), std::string::npos) << text;
    EXPECT_NE(text.find("System=NotifyScheme800=80\n"), std::string::npos) << text;
    EXPECT_NE(text.find("System=UseSystemTray=0\n"), std::string::npos) << text;

    startStore();
    ShellList reloaded;
    reloaded.addScheme(scheme(700, 20));
    // Built with 40 while 80 is stored: addScheme reads the stored response, which wins over the
    // constructor's. The kind 900 has no entry and keeps its own 40.
    reloaded.addScheme(scheme(800, 40));
    reloaded.addScheme(scheme(900, 40));
    EXPECT_EQ(reloaded.getScheme(0)->getResponse(), 100);
    EXPECT_EQ(reloaded.getScheme(1)->getResponse(), 80);
    EXPECT_EQ(reloaded.getScheme(2)->getResponse(), 40); // nothing stored
    // The tray flag does not come with the kinds; it keeps its default of true until loadUseTray
    // is called.
    EXPECT_TRUE(reloaded.getUseTray());
    reloaded.loadUseTray();
    EXPECT_FALSE(reloaded.getUseTray());
}

// The values must be in the store before addScheme, which is where they are read. "abc" gives 0,
// which is neither alert nor pop-up. The stored 80 goes through the usual fallback and, with no
// tray and no list, ends as 20 rather than the 100 given.
TEST_F(NotifySettingsTest, StoredResponsesPassTheSameRules)
{
    OVParam::instance()->setSystemValue("NotifyScheme1", "abc");
    OVParam::instance()->setSystemValue("NotifyScheme2", "80");
    m_desktop.m_trayMessages = false;
    m_list.addScheme(scheme(1, 100));
    m_list.addScheme(scheme(2, 100, false));
    EXPECT_EQ(m_list.getScheme(0)->getResponse(), 0);
    EXPECT_FALSE(m_list.getScheme(0)->isAlert());
    EXPECT_FALSE(m_list.getScheme(0)->isPopUp());
    EXPECT_EQ(m_list.getScheme(1)->getResponse(), 20);
}

TEST_F(NotifySettingsTest, UseTrayDefaultsToOn)
{
    // Starts from false to show that loading with nothing stored really sets the flag to true,
    // instead of leaving it alone.
    m_list.setUseTray(false);
    EXPECT_EQ(m_list.loadUseTray(), OVErrC_ok);
    EXPECT_TRUE(m_list.getUseTray());
}
