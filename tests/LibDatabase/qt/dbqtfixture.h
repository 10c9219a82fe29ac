// Shared fixture of the manager window tests: a plan of named entries in a temporary folder,
// answered boxes.
#pragma once

#include "tests/LibDatabase/dbplanfixture.h"
#include "tests/LibGui/qt/guitest.h"
#include "tests/LibGui/qt/notifyfakes.h"
#include "tests/LibGui/qt/recorders.h"

#include "LibDatabase/db/object/ovdbcontainer.h"
#include "LibDatabase/db/spec/ovobjectspec.h"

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

// The entries' plan; fault, when set, answers the recalculation step.
class Plan : public EntryPlan
{
public:
    Plan()
        : EntryPlan("QtTest")
    {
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
    int recalculateStep() override { return fault ? fault() : OVDatabase::recalculateStep(); }
    std::function<int()> fault;
};

// A writable plan file in a temporary folder, with the clock fixed, settings
// of its own, a fake tray and every box answered by the recorder.
class PlanQtTest : public OpenPlanTest<Plan, Entry>
{
protected:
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
};

} // namespace OvDbQtTest
