// A window killed at random moments while it commits and autosaves: every restart opens the plan
// without a question and with every committed change.
#include "dbqtfixture.h"

#include "LibDatabase/qt/ovdbmanagerqt.h"

#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace OvDbQtTest {
namespace {

constexpr int planSize = 10000;
constexpr int runs = 50;

std::vector<int> idsOfNames(const Plan& plan)
{
    std::vector<int> ids;
    for (const auto& [id, name] : namesOf(plan))
        ids.push_back(id);
    return ids;
}

// The child: opens the plan in a window and renames entries for ever,
// noting each committed change on disk, with a full save every 10 changes.
// Whether the child is inside a full save: "1" from before it starts to after it ended.
void noteSaving(const std::string& marker, bool saving)
{
    std::FILE* out = std::fopen(marker.c_str(), "w");
    if (!out)
        _exit(7);
    std::fputs(saving ? "1" : "0", out);
    std::fflush(out);
    fsync(fileno(out));
    std::fclose(out);
}

[[noreturn]] void workUntilKilled(
    const std::string& file, const std::string& progress, const std::string& marker, int run)
{
    Plan plan;
    OVDBManagerQt window(&plan);
    if (window.loadFile(file, true, false, true) != OVErrC_ok || !plan.isLoaded())
        _exit(3);
    const std::vector<int> entries = idsOfNames(plan);
    std::FILE* noted = std::fopen(progress.c_str(), "a");
    if (!noted || entries.empty())
        _exit(4);
    for (int i = 0;; ++i) {
        const std::string name = "change " + std::to_string(run) + "-" + std::to_string(i);
        const int id = entries[static_cast<std::size_t>(i) % entries.size()];
        if (renameUser(plan, id, name, "Rename") != OVErrC_ok)
            _exit(5);
        std::fprintf(noted, "%d %s\n", id, name.c_str());
        std::fflush(noted);
        fsync(fileno(noted));
        if (i % 10 == 9) {
            noteSaving(marker, true);
            if (window.autoSave(true) != OVErrC_ok)
                _exit(6);
            noteSaving(marker, false);
        }
    }
}

// The last change the child noted: its id and name; -1 when none.
std::pair<int, std::string> lastNoted(const std::string& progress)
{
    std::pair<int, std::string> last { -1, "" };
    std::ifstream in(progress);
    for (std::string line; std::getline(in, line);) {
        const std::size_t blank = line.find(' ');
        if (blank != std::string::npos && line.size() > blank + 1)
            last = { std::stoi(line.substr(0, blank)), line.substr(blank + 1) };
    }
    return last;
}

class CrashTest : public PlanQtTest
{
};

TEST_F(CrashTest, EveryRestartOpensWithoutQuestionsAndKeepsEveryCommittedChange)
{
    params.set("AutoSave", "1");
    for (int i = 0; i < planSize; ++i) {
        auto* added = new Entry;
        added->setName("entry " + std::to_string(i));
        ASSERT_EQ(db.addObject(added, &db, "E", "", -1, ""), OVErrC_ok);
    }
    ASSERT_EQ(db.commitTransaction("Fill"), OVErrC_ok);
    ASSERT_EQ(db.saveDatabase(false, false), OVErrC_ok);
    ASSERT_EQ(db.close(), OVErrC_ok);
    OVClock::clearFixed(); // the child's files need real times

    const std::string progress = path("progress.txt");
    const std::string marker = path("saving.txt");
    int killedWhileSaving = 0;
    std::mt19937 random(4711);
    std::uniform_int_distribution<int> wait(300, 1500);
    for (int run = 0; run < runs; ++run) {
        SCOPED_TRACE(run);
        std::fflush(stdout);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            workUntilKilled(m_file, progress, marker, run);
        usleep(static_cast<useconds_t>(wait(random)) * 1000);
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself: " << WEXITSTATUS(status);
        if (readFile(marker) == "1") {
            ++killedWhileSaving;
            writeFile(marker, "0");
        }

        Plan reopened;
        OVDBManagerQt window(&reopened);
        boxes.boxes.clear();
        ASSERT_EQ(window.loadFile(m_file, true, false, true), OVErrC_ok)
            << (OVError::instance()->hasPendingError()
                       ? OVError::instance()->pendingDetails()->aspect(0)
                       : std::string())
            << ::testing::PrintToString(boxes.titles());
        EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().title;
        const auto [id, name] = lastNoted(progress);
        if (id >= 0) {
            const auto* entry = dynamic_cast<const OVDBUser*>(reopened.getObject(id));
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(entry->getName(), name);
        }
        ASSERT_EQ(window.confirmClose(), OVErrC_ok);
    }
    // The children got well into their work: many changes, many full saves.
    std::ifstream in(progress);
    int changes = 0;
    for (std::string line; std::getline(in, line);)
        ++changes;
    EXPECT_GT(changes, runs * 10);
    EXPECT_GE(killedWhileSaving, 3) << "too few kills landed inside a full save";
    std::cout << killedWhileSaving << " of " << runs << " kills came during a full save\n";
}

} // namespace
} // namespace OvDbQtTest
