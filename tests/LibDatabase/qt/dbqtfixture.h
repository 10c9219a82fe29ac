// Shared fixture of the manager window tests: a plan of named entries in a temporary folder,
// answered boxes.
#pragma once

#include "tests/LibDatabase/dbplanfixture.h"
#include "tests/LibGui/qt/guitest.h"
#include "tests/LibGui/qt/notifyfakes.h"
#include "tests/LibGui/qt/recorders.h"

#include "LibDatabase/db/ovdbcontainer.h"
#include "LibDatabase/db/ovobjectspec.h"

#include <functional>

namespace OvDbQtTest {

using namespace Omvari;
using namespace OvDbTest;

// A named entry holding its children in container "E".
class Entry : public OVDBUser
{
public:
    Entry() { init(); }
    Entry(const Entry& source)
        : OVDBUser(source)
    {
        init();
    }
    static int create(OVObject** out, const OVObject* source)
    {
        return createObjectOf<Entry>(out, source, "QtTestEntry");
    }
    void initClassId() override { identifyClass("QtTestEntry", &create); }
    bool createsChildren() const override { return true; }
    // The entry's own rule: "forbidden" is no value for any variable.
    bool checkFieldValue(const std::string& tag, const std::string& assoc, const std::string& value,
        std::string& errorText) const override
    {
        if (value != "forbidden")
            return OVDBUser::checkFieldValue(tag, assoc, value, errorText);
        errorText = "Not allowed here.";
        return false;
    }

private:
    void init()
    {
        addContainer(&m_children);
        initClassId();
    }
    OVDBContainer<OVDBObject> m_children { "E" };
};
inline const OVObjectRegistrar entryRegistrar("QtTestEntry", &Entry::create);

// A plan whose top-level entries live in container "E".
class Plan : public OVDatabase
{
public:
    Plan()
        : OVDatabase("QtTest")
    {
        addContainer(&m_entries);
    }
    // Mandatory children are entries as well.
    int createObject(OVDBObject* parent, const std::string& memberTag, int specId,
        OVDBObject** outObject) override
    {
        auto* entry = new Entry;
        const int status = addObject(entry, parent ? parent : this, "E", memberTag, specId, "");
        if (getObject(entry->getId()) != entry) {
            delete entry;
            return OV_TRACE();
        }
        if (outObject)
            *outObject = entry;
        return status;
    }
    // fault, when set, answers the recalculation step.
    int recalculateStep() override { return fault ? fault() : OVDatabase::recalculateStep(); }
    std::function<int()> fault;

private:
    OVDBContainer<OVDBObject> m_entries { "E" };
};

// A writable plan file in a temporary folder, with the clock fixed, settings
// of its own, a fake tray and every box answered by the recorder.
class PlanQtTest : public PlanTest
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
    Entry* entry(OVDBObject* parent, const std::string& name, const std::string& memberTag = "",
        int specId = -1)
    {
        auto* added = new Entry;
        added->setName(name);
        EXPECT_EQ(
            db.addObject(added, parent ? parent : &db, "E", memberTag, specId, "Add"), OVErrC_ok);
        return added;
    }

    OvTest::TempParams params;
    OvTest::FakeTray tray;
    struct Boxes : OvTest::BoxRecorder
    {
        std::vector<std::string> titles() const
        {
            std::vector<std::string> out;
            for (const auto& box : boxes)
                out.push_back(box.title + ": " + box.text);
            return out;
        }
    } boxes;
    Plan db;
    std::string m_file;
};

} // namespace OvDbQtTest
