// Shared fixture of the plan tests: a temporary folder, a fixed clock and plans of named users.
#pragma once

#include "dbtestsupport.h"
#include "tests/common/testfiles.h"

#include "LibCore/base/ovclock.h"
#include "LibCore/fileutils/ovfileio.h"
#include "LibCore/fileutils/ovfileutils.h"
#include "LibDatabase/db/database/ovdatabase.h"
#include "LibDatabase/db/object/ovdbcontainer.h"
#include "LibDatabase/db/object/ovdbuser.h"
#include "LibDatabase/db/spec/ovobjectspec.h"
#include "tests/common/errorscope.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace OvDbTest {

// The live users of a plan by id.
using Names = std::map<int, std::string>;

inline Names namesOf(const OVDatabase& db)
{
    Names names;
    for (int i = 1; i < db.getObjectCount(); ++i) {
        const auto* user = dynamic_cast<const OVDBUser*>(db.getObjectAt(i));
        if (user && user->getState() != 'D')
            names[user->getId()] = user->getName();
    }
    return names;
}

// A new top-level user committed under caption (none: left to the next
// commit); its id, or -1.
inline int addUser(OVDatabase& db, const std::string& name, const std::string& caption)
{
    auto* user = new OVDBUser;
    user->setName(name);
    if (isError(db.addObject(user, nullptr, std::string(), std::string(), -1, caption)))
        return -1;
    return user->getId();
}

// Renames through the edit cycle.
inline int renameUser(OVDatabase& db, int id, const std::string& name, const std::string& caption)
{
    OV_CHECK(db.beginEdit(id, false, -1));
    static_cast<OVDBUser*>(db.getObject(id))->setName(name);
    db.getObject(id)->markModified();
    OV_CHECK(db.endEdit(id, caption));
    return OVErrC_ok;
}

using OvTest::readFile;
using OvTest::writeFile;

class PlanTest : public ::testing::Test
{
protected:
    // 2024-03-01 12:00:00 UTC.
    static constexpr std::int64_t startTime = 1709294400LL * 1000000;

    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        OVClock::setFixed(startTime);
    }
    void TearDown() override
    {
        OVClock::clearFixed();
        OvTest::dropPendingErrors();
    }

    // Moves the clock on, so that times written later compare as later.
    void advance(int seconds)
    {
        m_now += static_cast<std::int64_t>(seconds) * 1000000;
        OVClock::setFixed(m_now);
    }

    std::string path(const std::string& name) const
    {
        return joinPath(m_dir.path().toStdString(), name);
    }

    // A saved plan file at name holding users of the given names, closed again.
    std::string makePlan(const std::string& name, const std::vector<std::string>& users,
        const std::string& appType = "OmvariProject")
    {
        const std::string file = path(name);
        OVDatabase db(appType);
        EXPECT_EQ(db.openWritable(file, true, "", false, false, false, "", true), OVErrC_ok);
        for (const std::string& user : users)
            addUser(db, user, "Add user");
        EXPECT_EQ(db.saveDatabase(false, false), OVErrC_ok);
        EXPECT_EQ(db.close(), OVErrC_ok);
        return file;
    }

    // Opens an existing plan writable, as the manager does.
    static int openPlan(OVDatabase& db, const std::string& file)
    {
        return db.openWritable(file, false, "", true, db.hasPartialFile(file), false, "", true);
    }
    // A process of its own opens the plan at file, adds the user Bea and saves with hook
    // installed (a hook that may kill it); status is how it ended: 3 where the plan did not open
    // or take Bea, 4 where the save failed, 0 where it succeeded.
    static void saveInAProcess(const std::string& file, OVFileIO::DurabilityHook& hook, int& status)
    {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            OVDatabase db("OmvariProject");
            if (isError(openPlan(db, file)) || addUser(db, "Bea", "Add Bea") <= 0)
                _exit(3);
            OVFileIO::setDurabilityHook(&hook);
            _exit(isError(db.saveDatabase(false, false)) ? 4 : 0);
        }
        ASSERT_EQ(::waitpid(child, &status, 0), child);
    }

    QTemporaryDir m_dir;
    std::int64_t m_now = startTime;
};

// A plan whose top-level entries live in container "E".
class EntryPlan : public OVDatabase
{
public:
    explicit EntryPlan(const std::string& appType)
        : OVDatabase(appType)
    {
        addContainer(&m_entries);
    }

private:
    OVDBContainer<OVDBObject> m_entries { "E" };
};

// The plan file "plan.ovp" in the temporary folder, new and open writable
// for the test: a Plan (an EntryPlan) of named entries of type Entry.
template <class Plan, class Entry> class OpenPlanTest : public PlanTest
{
protected:
    void SetUp() override
    {
        PlanTest::SetUp();
        m_file = path("plan.ovp");
        ASSERT_EQ(db.openWritable(m_file, true, "", false, false, false, "", false), OVErrC_ok);
    }
    void TearDown() override
    {
        if (db.isLoaded())
            db.close();
        PlanTest::TearDown();
    }

    // A spec added and resolved; its id.
    int spec(const std::string& name, const std::string& text)
    {
        auto* added = new OVObjectSpec(name);
        added->setText(text);
        EXPECT_EQ(db.addObjectSpec(added), OVErrC_ok);
        EXPECT_EQ(db.resolveSpecInheritance(added, nullptr), OVErrC_ok) << name;
        return added->getId();
    }

    // A new entry committed in container "E" of parent (none: the plan).
    Entry* entry(OVDBObject* parent, const std::string& name, const std::string& memberTag = "",
        int specId = -1)
    {
        auto* added = new Entry;
        added->setName(name);
        EXPECT_EQ(
            db.addObject(added, parent ? parent : &db, "E", memberTag, specId, "Add"), OVErrC_ok);
        return added;
    }

    Plan db;
    std::string m_file;
};

} // namespace OvDbTest
