// OVProgress: the total, the done part and the percentage of a piece of work.
#pragma once

#include <iosfwd>
#include <string_view>

#include "LibDate/date/ovduration.h"

namespace Omvari {

// Progress of a piece of work.  While the total duration is positive the
// percentage follows the two durations; otherwise it stands alone, and a sum
// of progress values averages the percentages instead.
// A plain value without virtual functions, as its durations.
class OVProgress
{
public:
    OVProgress() = default;
    OVProgress(const OVProgress&) = default;
    OVProgress& operator=(const OVProgress&) = default;

    // Equal durations, percentages and add counts; the done part is not compared.
    bool operator==(const OVProgress& other) const;
    bool operator!=(const OVProgress& other) const { return !(*this == other); }

    void clear();
    OVDuration getDuration() const { return m_duration; }
    double getCompletion() const { return m_completion; }
    OVDuration getRemaining() const { return m_duration - m_completed; }
    // The done part follows the percentage; with a positive duration the
    // percentage is then the one the rounded done part gives.
    void setCompletion(double percent);
    // The percentage stays and the done part follows it.
    void setDuration(const OVDuration& duration);

    // Adds another progress into this total: durations add up; without a
    // duration the percentages average, each weighted by the number of
    // values it holds.
    OVProgress& operator+=(const OVProgress& other);

    std::ostream& dump(std::ostream& os, int indent) const;

private:
    void deriveCompleted();

    OVDuration m_duration; // the total duration of the work
    OVDuration m_completed; // the part of it that is done
    double m_completion = 0.0; // percentage complete, normally 0..100
    int m_addCount = 0; // progress values added since the last clear or set
};

// Stored form: the duration's stored form, then the percentage ("%.12f")
// and "@".  Reading rebuilds the done part from the two.
std::ostream& operator<<(std::ostream& os, const OVProgress& progress);
std::istream& operator>>(std::istream& is, OVProgress& progress);
// The stored form "duration@percent@", read directly; false for any other
// text, which the stream operator reads.
bool parseSrlText(std::string_view text, OVProgress& progress);

} // namespace Omvari
