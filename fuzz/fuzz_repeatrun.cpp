// Fuzzes the occurrence generation of repeating entries: arbitrary exclusion
// texts and rules give no crash and no hang, never more occurrences than the
// per-entry limit, and a first occurrence that is the rule's or the one held;
// stored rules are read under the day and month names of a locale the input
// picks, and a rule kept with the built-in names gives the dates it gives
// under the built-in names; a day or month name of that locale, in the place
// the repeat dialog puts one amid the input's rules, is never taken for the
// dialog's own words unless it reads as the built-in name does; past the piece
// naming a time type a name is part of that type's name, and not checked.  The
// walk from a day, near the first occurrence or years after it, gives what the
// whole walk gives, for occurrences of any length on a machine in a zone the
// input picks, and the steps taken by a rule's shape are those read from it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <QList>
#include <QLocale>

#include "AppOmvariDiary/diary/entry/repeatrun.h"
#include "LibCore/base/ovclock.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdateparser.h"
#include "LibDate/date/ovduration.h"
#include "LibDate/date/ovlocale.h"
#include "fuzz/machinezones.h"

using namespace Omvari;

namespace {
// The input's next line, or the rest.
std::string takeLine(std::string& text)
{
    const size_t end = text.find('\n');
    std::string line = text.substr(0, end);
    text = end == std::string::npos ? std::string() : text.substr(end + 1);
    return line;
}

// The names of the locale the first two bytes pick in use, or the built-in
// ones for a pick past the last locale; the bytes are taken off text.
void useNamesPicked(std::string& text)
{
    static const QList<QLocale> locales
        = QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyCountry);
    OVLocale& locale = OVLocale::instance();
    locale.setDefaultLocale(true);
    if (text.size() < 2)
        return;
    const int pick
        = (static_cast<unsigned char>(text[0]) << 8 | static_cast<unsigned char>(text[1]))
        % (locales.size() + 1);
    text.erase(0, 2);
    if (pick == locales.size())
        return;
    QLocale::setDefault(locales[pick]);
    locale.setNames();
    locale.setDefaultLocale(false);
}

// Two readings of a rule agree: both read no date, or the same one.
void abortUnlessAlike(const OVDate& local, const OVDate& plain)
{
    if (!(local.isNull() && plain.isNull()) && local != plain)
        std::abort();
}

// A rule read with the built-in names gives, under the names in use, the date it
// gives under the built-in names.
void checkBuiltInRuleReadsAlike(const RepeatRun& run, const std::string& rule, const OVDate& base)
{
    if (RepeatRun::namesOf(rule) != OVDateNames::BuiltIn)
        return;
    OVLocale& locale = OVLocale::instance();
    const bool builtIn = locale.isDefaultLocale();
    const OVDate local = run.apply(rule, base);
    locale.setDefaultLocale(true);
    const OVDate plain = run.apply(rule, base);
    locale.setDefaultLocale(builtIn);
    abortUnlessAlike(local, plain);
}

// A rule read once gives, applied along its own walk, the dates it gives read again at every step.
void checkReadOnceReadsAlike(const RepeatRun& run, const std::string& rule, OVDate base)
{
    const OVDateNames names = RepeatRun::namesOf(rule);
    const OVDateText once = readDateText(rule, names);
    for (int i = 0; i < 8 && base.isValid(); ++i) {
        const OVDate again = parseDate(rule, run.workDays, &base, OVZoneDefault, names);
        abortUnlessAlike(run.apply(once, base), again);
        base = again;
    }
}

// The occurrences from a day on are those of the whole walk that end then or later, the current
// one first, and the limit stops both alike.
void checkWalkFromADay(const RepeatRun& run, const OVDateSlot& first, const OVDate& from,
    const OVDate& horizon, const std::vector<OVDateSlot>& whole, bool wholeDone)
{
    std::vector<OVDateSlot> part;
    const bool partDone = run.generate(first, from, horizon, part);
    std::vector<OVDateSlot> expected { whole.front() };
    for (std::size_t i = 1; i < whole.size(); ++i) {
        if (!(whole[i].getEnd() < from))
            expected.push_back(whole[i]);
    }
    if (part != expected || partDone != wholeDone)
        std::abort();
}

// A walk that reads the rules at every step gives what the walk by the rules' shapes gives, from
// a day as well as whole.
void checkShapesReadAlike(RepeatRun run, const OVDateSlot& first, const OVDate& from,
    const OVDate& horizon, const std::vector<OVDateSlot>& whole, bool wholeDone)
{
    run.readsEachStep = true;
    std::vector<OVDateSlot> read;
    if (run.generate(first, horizon, read) != wholeDone || read != whole)
        std::abort();
    checkWalkFromADay(run, first, from, horizon, whole, wholeDone);
}

// A range far from the first occurrence, as a calendar shows a week or a month years after a
// repeat began: the walk from its first day, for a task's dates and an appointment's slot.
void checkWalkFarOn(RepeatRun run, const OVDateSlot& first, const OVDate& from)
{
    const OVDate until = from + OVDuration(35, 0, 0);
    for (const bool slot : { false, true }) {
        run.keepsHours = slot;
        std::vector<OVDateSlot> whole;
        const bool done = run.generate(first, until, whole);
        checkWalkFromADay(run, first, from, until, whole, done);
        checkShapesReadAlike(run, first, from, until, whole, done);
    }
}

// What the input's last line picks, each by a byte, where it has one: the days from now to a
// range shown (up to three and a half years), the first occurrence's start after now in quarter
// hours (up to 63 hours, so that it may stand where a rule puts its steps) and its length in
// steps of four hours (up to six weeks).
struct Spans
{
    int fromDays = 10;
    int startMinutes = 0;
    int lengthMinutes = 60;
};

Spans spansPicked(const std::string& line)
{
    Spans spans;
    const auto byte = [&line](std::size_t at) { return static_cast<unsigned char>(line[at]); };
    if (line.size() > 0)
        spans.fromDays = byte(0) * 5;
    if (line.size() > 1)
        spans.startMinutes = byte(1) * 15;
    if (line.size() > 2)
        spans.lengthMinutes = byte(2) * 240 + byte(1) % 4 * 15;
    return spans;
}

// An appointment completed at now moves to the first occurrence the whole walk gives that starts
// after now and does not end on an excluded day, however many lie before it.
void checkNextIsTheWalks(const RepeatRun& run, const OVDateSlot& first, const OVDate& now,
    const std::vector<OVDateSlot>& whole, bool wholeWalk)
{
    OVDate start;
    OVDate due;
    bool more = true;
    const bool found = run.next(first, now, start, due, more);
    for (std::size_t i = 1; i < whole.size(); ++i) {
        // Past the years of an ordinary date the walk ends without one.
        if (whole[i].getStart().getYear() > OVDate::lastYear)
            return;
        if (whole[i].getStart() > now) {
            if (!found || start != whole[i].getStart() || due != whole[i].getEnd())
                std::abort();
            return;
        }
    }
    // Beyond the walk's horizon the step's answer cannot be checked here; within it none is.
    if (wholeWalk && found && start < whole.back().getStart())
        std::abort();
}

// The rule before, the name pick names in the locale in use, and after: its first byte picks a
// day or month and the short or long name, which stands where the repeat dialog puts a day
// ("+1 Week Wed 10:00AM") or a month ("+1 Year 15-Mar 10:00AM").  Taken for the dialog's words,
// it reads under the built-in names as the rule with the built-in short name does.
void checkLocalNameIsNoOwnWord(
    const std::string& pick, const std::string& before, const std::string& after)
{
    if (pick.empty())
        return;
    const int picked = static_cast<unsigned char>(pick[0]) % 38; // 19 days and months, 2 forms
    const bool shortForm = picked % 2 == 0;
    const bool month = picked / 2 >= 7;
    const int index = month ? picked / 2 - 7 : picked / 2;
    const OVLocale& locale = OVLocale::instance();
    const std::string name
        = month ? locale.getMonthName(index, shortForm) : locale.getDayName(index, shortForm);
    const std::string builtIn
        = month ? OVLocale::builtInMonthName(index, true) : OVLocale::builtInDayName(index, true);
    const std::string place = month ? " 15-" : " ";
    // Past the work-day piece that names a time type ("FixedFor Travel"), the rest of the rule is
    // that type's name as its user wrote it, and no place of a day or month: the scan of namesOf
    // stops at that piece before it reaches a letter no word of the dialog has.
    if (RepeatRun::namesOf(before + place + "\xC3\xA9") == OVDateNames::BuiltIn)
        return;
    const std::string rule = before + place + name + " " + after;
    if (RepeatRun::namesOf(rule) != OVDateNames::BuiltIn)
        return;
    const OVDate base = OVDate::now();
    const auto read = [&base](const std::string& text) {
        return parseDate(text, nullptr, &base, OVZoneDefault, OVDateNames::BuiltIn);
    };
    const OVDate local = read(rule);
    const OVDate plain = read(before + place + builtIn + " " + after);
    abortUnlessAlike(local, plain);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool clockFixed = (OVClock::setFixed(1710321300LL * 1000000), true);
    (void)clockFixed;
    // The machine's zone first: picking it reads the locale's system defaults again.
    OvFuzz::pickMachineZone(size > 0 ? data[size - 1] : 0);
    std::string text(reinterpret_cast<const char*>(data), size);
    useNamesPicked(text);
    const std::string exclusionText = takeLine(text);
    RepeatRun run;
    run.startRule = takeLine(text);
    run.dueRule = takeLine(text);
    const std::string rangeEndText = takeLine(text);
    const std::string heldText = takeLine(text);
    const std::string namePick = takeLine(text);
    const Spans spans = spansPicked(takeLine(text));
    std::vector<OVDateSlot> exclusions;
    RepeatRun::parseExclusions(exclusionText, exclusions, OVZoneLocal);
    run.exclusions = &exclusions;
    const OVDate now = OVDate::now();
    for (const std::string& rule : { run.startRule, run.dueRule }) {
        checkBuiltInRuleReadsAlike(run, rule, now);
        checkReadOnceReadsAlike(run, rule, now);
    }
    run.range = OVDateSlot(OVDate::infinite(), OVDate::fromText(rangeEndText));
    // A smaller limit keeps each input quick; the bound is the same code.
    run.limit = 2000;
    std::vector<OVDateSlot> out;
    const OVDate start = now + OVDuration(spans.startMinutes * 60);
    const OVDateSlot current(start, start + OVDuration(spans.lengthMinutes * 60));
    const OVDate horizon = OVDate::fromText("now +9 months");
    const bool whole = run.generate(current, horizon, out);
    if (out.size() > static_cast<size_t>(run.limit))
        std::abort();
    checkWalkFromADay(run, current, OVDate::fromText("now +10 days"), horizon, out, whole);
    checkWalkFarOn(run, current, now + OVDuration(spans.fromDays, 0, 0));
    // As an appointment: its occurrences as generate() places them, completed a week on.
    RepeatRun appointment = run;
    appointment.keepsHours = true;
    std::vector<OVDateSlot> placed;
    const bool wholeSlots = appointment.generate(current, horizon, placed);
    checkNextIsTheWalks(
        appointment, current, OVDate::fromText("now +7 days"), placed, wholeSlots && whole);
    int count = 0;
    run.range = OVDateSlot(OVDate::fromText("now +-1 Year"), OVDate::infinite());
    run.countBack(now, count);
    if (count > run.limit)
        std::abort();
    // The first occurrence of a repeat not begun is the rule's, or the date held for it.
    run.range = OVDateSlot(OVDate::fromText("now +1 Year"), OVDate::infinite());
    const OVDate held = OVDate::fromText(heldText);
    const OVDate first = run.first(run.startRule, held);
    if (first != held && first != run.apply(run.startRule, run.range.getStart()))
        std::abort();
    checkLocalNameIsNoOwnWord(namePick, run.startRule, run.dueRule);
    return 0;
}
