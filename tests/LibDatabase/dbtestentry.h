// The stored object of the database tests: a named entry with children.
#pragma once

#include "dbtestsupport.h"

#include "LibDatabase/db/object/ovdbcontainer.h"
#include "LibDatabase/db/object/ovdbuser.h"

namespace OvDbTest {

// A named entry that holds its children in container "E", as the planner's
// entries do; registered as "TestEntry".
class TestEntry : public OVDBUser
{
public:
    TestEntry() { init(); }
    TestEntry(const TestEntry& source)
        : OVDBUser(source)
    {
        init();
    }
    static int create(OVObject** out, const OVObject* source);
    void initClassId() override;
    OVDBContainer<OVDBObject>& children() { return m_children; }

private:
    void init()
    {
        addContainer(&m_children);
        initClassId();
    }
    OVDBContainer<OVDBObject> m_children { "E" };
};

} // namespace OvDbTest
