// Every plan text the reader accepts writes a text that reads back: ids and parents above all,
// over small random plans and damaged copies of a sample plan.
#include "AppOmvariDiary/diary/plan/diary.h"
#include "fuzz/planfileroundtrip.h"
#include "plantestsupport.h"
#include "tests/common/errorscope.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using namespace Omvari;
using OvPlanTest::addEntry;
using OvPlanTest::planText;

const std::string magic = "OVDatabase:7685\n";

// The values an id or a parent line is given: ids held and not held, the
// plan's own id, negatives, and bytes that read as no number at all.
const std::vector<std::string> idValues
    = { "0", "1", "2", "3", "7", "-1", "-5", "", "\x01", "\xff", "2x", " 2", "+1", "99999999999" };

// The classes a block is given: the plan's own, stored objects of the
// planner and of the database, and one that reads its base part under
// another prefix.
const std::vector<std::string> classNames
    = { "Diary", "DiaryEntry", "OVDBUser", "TimeType", "OVObjectSpec" };

class Draw
{
public:
    explicit Draw(unsigned seed)
        : m_random(seed)
    {
    }
    size_t below(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(m_random); }
    bool chance(int percent) { return static_cast<int>(below(100)) < percent; }
    const std::string& of(const std::vector<std::string>& values)
    {
        return values[below(values.size())];
    }

private:
    std::mt19937 m_random;
};

// A block of a drawn class with drawn id, parent and state lines under
// both prefixes a stored object's base part is read with: its own class
// reads one, the plan's own class the other.
std::string randomBlock(Draw& draw)
{
    std::string block = "@O:\n{" + draw.of(classNames) + "\n";
    for (const char* prefix : { "D+", "DB+" }) {
        if (draw.chance(60))
            block += "!" + std::string(prefix) + "I!" + draw.of(idValues) + "\n";
        if (draw.chance(40))
            block += "!" + std::string(prefix) + "P!" + draw.of(idValues) + "\n";
        if (draw.chance(10))
            block += "!" + std::string(prefix) + "S!D\n";
    }
    if (draw.chance(20))
        block += "!D+UnID!" + draw.of(idValues) + "\n";
    return block + "}\n";
}

// A sample plan of three levels with a second top-level entry.
std::string samplePlan()
{
    Diary plan;
    DiaryEntry* top = addEntry(plan, nullptr, 'T', "top");
    DiaryEntry* middle = addEntry(plan, top, 'T', "middle");
    addEntry(plan, middle, 'J', "leaf");
    addEntry(plan, nullptr, 'A', "other");
    return planText(plan);
}

// The sample with a few id, parent and class lines given drawn values, and
// now and then a block repeated.
std::string damagedSample(const std::string& sample, Draw& draw)
{
    std::vector<std::string> lines;
    size_t from = 0;
    while (from < sample.size()) {
        const size_t end = sample.find('\n', from);
        lines.push_back(sample.substr(from, end - from));
        from = end + 1;
    }
    for (size_t changes = 1 + draw.below(3); changes > 0; --changes) {
        std::string& line = lines[1 + draw.below(lines.size() - 1)];
        for (const char* tag : { "!D+I!", "!D+P!" }) {
            if (line.rfind(tag, 0) == 0)
                line = tag + draw.of(idValues);
        }
        if (line.rfind("{", 0) == 0)
            line = "{" + draw.of(classNames);
    }
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    if (draw.chance(30))
        text += randomBlock(draw);
    return text;
}

using PlanFileRoundTrip = OvTest::ErrorRegistryTest;

// A plan read writes a text that reads back and, read, writes itself again.
void expectReadsBack(const std::string& text)
{
    const OvFuzz::RoundTrip trip = OvFuzz::roundTripOf<Diary>(text);
    if (!trip.read)
        return;
    ASSERT_TRUE(trip.readsBack) << "read:\n" << text << "\nwritten:\n" << trip.written;
    EXPECT_EQ(OvFuzz::roundTripOf<Diary>(trip.written).written, trip.written) << "read:\n" << text;
}

// A plan block and another block both taken for the plan's own object: the
// second object kept the id the plan's own part was given, and its parent,
// the plan, became itself.
TEST_F(PlanFileRoundTrip, APlanThatOpensSavesToAPlanThatOpens)
{
    const std::string text = magic
        + "@O:\n{Diary\n!D+I!2\n!D+P!\xff\n}\n"
          "@O:\n{OVObjectSpec\n!DB+I!\x01\n!D+I!2\n}\n";
    const OvFuzz::RoundTrip trip = OvFuzz::roundTripOf<Diary>(text);
    ASSERT_TRUE(trip.read);
    EXPECT_TRUE(trip.readsBack) << trip.written;

    Diary plan;
    ASSERT_EQ(OvPlanTest::readPlan(plan, text), OVErrC_ok);
    EXPECT_EQ(plan.OVDBObject::getId(), 0);
    EXPECT_EQ(plan.getParentId(), -1);
}

TEST_F(PlanFileRoundTrip, EveryPlanReadWritesATextThatReadsBack)
{
    Draw draw(20260603);
    for (int round = 0; round < 300; ++round) {
        std::string text = magic;
        for (size_t blocks = 1 + draw.below(4); blocks > 0; --blocks)
            text += randomBlock(draw);
        SCOPED_TRACE(round);
        expectReadsBack(text);
    }
    const std::string sample = samplePlan();
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        expectReadsBack(damagedSample(sample, draw));
    }
}

} // namespace
