// OVProgress: setting, adding and the stored form of progress values.
#include "LibDate/date/ovprogress.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <istream>
#include <ostream>
#include <string>

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibDate/date/ovstoredform.h"

namespace Omvari {

// Keeps a total duration, its done part and a percentage in step, and stores them as text. Both
// setters end in deriveCompleted, which computes the done part from the percentage. Adding works
// the other way: it sums the durations and takes the percentage from the sums, or averages
// percentages when no positive duration results. The text holds only duration and percentage, so
// both readers rebuild the rest through the setters.
static_assert(sizeof(OVProgress) <= 40, "OVProgress carries nothing beyond its values");

namespace {
// The longest percentage text kept when reading; longer runs are consumed.
constexpr std::size_t maxPercentText = 64;
} // namespace

// The add count takes part, so 40 percent set directly (count 0) differs from a cleared total that
// received one such value (count 1).
bool OVProgress::operator==(const OVProgress& other) const
{
    return m_duration == other.m_duration && m_completion == other.m_completion
        && m_addCount == other.m_addCount;
}

void OVProgress::clear()
{
    *this = OVProgress();
}

void OVProgress::setCompletion(double percent)
{
    m_completion = percent;
    deriveCompleted();
}

void OVProgress::setDuration(const OVDuration& duration)
{
    m_duration = duration;
    deriveCompleted();
}

void OVProgress::deriveCompleted()
{
    m_completed = m_duration * (m_completion / 100.0);
    // Rounding of the done part can shift the percentage slightly from the one set. Without a
    // positive duration there is nothing to divide by, and it stays as given.
    if (m_duration > 0)
        m_completion = (m_completed / m_duration) * 100.0;
    m_addCount = 0;
}

OVProgress& OVProgress::operator+=(const OVProgress& other)
{
    m_duration += other.m_duration;
    m_completed += other.m_completed;
    const int before = m_addCount;
    const int added = other.m_addCount;
    m_addCount = before + (added == 0 ? 1 : added);
    // Two values averaging 30 percent plus three averaging 80 give (2 * 30 + 3 * 80) / 5 = 60. The
    // count has just grown by at least 1, so the divisor is not zero.
    if (!(m_duration > 0)) {
        const double otherShare = added == 0 ? other.m_completion : added * other.m_completion;
        m_completion = (before * m_completion + otherShare) / m_addCount;
        return *this;
    }
    // A value without duration adds nothing to either sum: 100 percent without one, added to 10
    // hours at 20 percent, leaves 20.
    m_completion = (m_completed / m_duration) * 100.0;
    // A remainder below a few milliseconds counts as done.
    if (m_duration * (100.0 - m_completion) == 0)
        m_completion = 100.0;
    return *this;
}

std::ostream& OVProgress::dump(std::ostream& os, int indent) const
{
    OVDump d("OVProgress", os, indent);
    d.addObject("m_duration", m_duration);
    d.addObject("m_completed", m_completed);
    OV_DUMP(d, m_completion);
    OV_DUMP(d, m_addCount);
    return os;
}

std::ostream& operator<<(std::ostream& os, const OVProgress& progress)
{
    return os << progress.getDuration() << formatString("%.12f", progress.getCompletion()) << '@';
}

bool parseSrlText(std::string_view text, OVProgress& progress)
{
    const size_t durationEnd = text.find('@');
    if (durationEnd == std::string_view::npos || durationEnd > StoredForm::maxRun || text.empty()
        || text.back() != '@')
        return false;
    const std::string_view run = text.substr(0, durationEnd);
    // With a single '@', as in "5@", the length wraps round to npos and the start equals the size,
    // so the percentage text is empty and reads as 0.
    const std::string_view percentText
        = text.substr(durationEnd + 1, text.size() - durationEnd - 2);
    const auto isPercentChar = [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '.';
    };
    if (percentText.size() > maxPercentText
        || !std::all_of(run.begin(), run.end(),
            [](char c) { return std::isdigit(static_cast<unsigned char>(c)) || c == '-'; })
        || !std::all_of(percentText.begin(), percentText.end(), isPercentChar))
        return false;
    // The checks all come first, so a refused text leaves progress untouched.
    progress.clear();
    progress.setDuration(durationFromRun(run));
    double percent = 0.0;
    std::from_chars(percentText.data(), percentText.data() + percentText.size(), percent);
    progress.setCompletion(percent);
    return true;
}

std::istream& operator>>(std::istream& is, OVProgress& progress)
{
    progress.clear();
    OVDuration duration;
    is >> duration;
    std::string text;
    // The end of the stream also ends the percentage, so a missing final '@' is accepted.
    while (is.good()) {
        const int c = is.peek();
        if (c == std::char_traits<char>::eof())
            break;
        is.get();
        if (c == '@')
            break;
        if (!std::isdigit(c) && c != '-' && c != '.') {
            is.unget();
            break;
        }
        if (text.size() < maxPercentText)
            text.push_back(static_cast<char>(c));
    }
    progress.setDuration(duration);
    // from_chars reads the C form whatever the process locale; no number is 0.
    double percent = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), percent);
    progress.setCompletion(percent);
    return is;
}

} // namespace Omvari
