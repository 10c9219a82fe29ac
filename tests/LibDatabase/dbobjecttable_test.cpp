// The database's table of objects by id: ids in a vector, far or negative ids in a tree.
#include "LibDatabase/db/object/ovdbobjecttable.h"
#include "LibDatabase/db/object/ovdbuser.h"

#include <gtest/gtest.h>

#include <map>

namespace OvDbTest {
namespace {

using Omvari::OVDBObject;
using Omvari::OVDBObjectTable;
using Omvari::OVDBUser;

// Checks every id the model maps against the table, a few absent ids, and
// the highest id held.
void expectSame(const OVDBObjectTable& table, const std::map<int, OVDBObject*>& model)
{
    for (const auto& [id, object] : model)
        EXPECT_EQ(table.lookup(id), object) << "id " << id;
    for (const int absent : { -7, 0, 2, 2999, 1999999, 2000001 }) {
        if (!model.count(absent)) {
            EXPECT_EQ(table.lookup(absent), nullptr) << "id " << absent;
        }
    }
    if (model.empty()) {
        EXPECT_TRUE(table.isAboveAll(-1000));
        return;
    }
    const int highest = model.rbegin()->first;
    EXPECT_FALSE(table.isAboveAll(highest));
    EXPECT_TRUE(table.isAboveAll(highest + 1));
}

TEST(DBObjectTable, IdsNearAndFarAreFoundAndTakenAgain)
{
    OVDBObjectTable table;
    std::map<int, OVDBObject*> model;
    auto add = [&](int id) {
        auto* user = new OVDBUser;
        table.add(user, id);
        model[id] = user;
    };
    // A far id before the near ones; it moves into the vector once the
    // vector reaches it.
    add(3000);
    add(-5);
    add(2000000);
    for (int id = 1; id < 4000; id += 3)
        add(id);
    expectSame(table, model);
    EXPECT_EQ(table.count(), static_cast<int>(model.size()));

    // Taking the highest, a negative, a vector and a migrated id.
    for (const int id : { 2000000, -5, 3997, 3000, 1 }) {
        OVDBObject* taken = table.takeByKey(id);
        EXPECT_EQ(taken, model[id]);
        delete taken;
        model.erase(id);
        expectSame(table, model);
    }
    EXPECT_EQ(table.count(), static_cast<int>(model.size()));
    table.removeByKey(4);
    model.erase(4);
    expectSame(table, model);

    // An id added again maps to the new object; the old one stays in the array.
    OVDBObject* old = model[7];
    add(7);
    EXPECT_EQ(table.lookup(7), model[7]);
    EXPECT_GE(table.find(old), 0);

    table.clear();
    model.clear();
    expectSame(table, model);
    EXPECT_EQ(table.count(), 0);
}

} // namespace
} // namespace OvDbTest
