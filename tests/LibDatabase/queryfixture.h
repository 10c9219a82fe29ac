// A small database for the query and checker tests: containers "A" and "B" on the own record.
#pragma once

#include "LibDatabase/db/database/ovdatabase.h"
#include "LibDatabase/db/object/ovdbcontainer.h"
#include "LibDatabase/db/object/ovvariable.h"
#include "LibDatabase/db/spec/ovobjectspec.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace OvQueryTest {

using namespace Omvari;
using Vars = std::vector<std::pair<std::string, std::string>>;

class TestDatabase : public OVDatabase
{
public:
    TestDatabase()
    {
        addContainer(&m_a);
        addContainer(&m_b);
    }

    // A new object under the own record in container tag, with the variables
    // and (when specId > 0) that spec id; returns it.
    OVDBObject* add(const std::string& tag, const Vars& vars, int specId = -1,
        OVDBObject* parent = nullptr, const std::string& memberTag = std::string())
    {
        auto* object = new OVDBObject();
        if (specId > 0)
            object->readFromText("{OVDBObject\n!O!" + std::to_string(specId) + "\n}\n", 0);
        for (const auto& [name, value] : vars)
            object->addVariable(new OVVariable(name, value, true));
        EXPECT_EQ(addObject(object, parent ? parent : this, tag, memberTag, -1, ""), 0);
        return object;
    }

    // A spec in the object spec container; inherits names the specs it derives from.
    OVObjectSpec* addSpec(const std::string& name, const std::vector<std::string>& varTags = {},
        const std::vector<std::string>& inherits = {})
    {
        auto* spec = new OVObjectSpec(name);
        for (const std::string& tag : varTags)
            spec->addVarSpec(new OVVarSpec(tag));
        for (const std::string& base : inherits)
            spec->addInherit(base);
        EXPECT_EQ(addObject(spec, this, "OS", "", -1, ""), 0);
        return spec;
    }

private:
    OVDBContainer<OVDBObject> m_a { "A" };
    OVDBContainer<OVDBObject> m_b { "B" };
};

} // namespace OvQueryTest
