// Run collection and fixed-width field conversion of the stored digit forms.
#include "LibDate/date/ovstoredform.h"

#include "LibDate/date/ovdaynumber.h"

namespace Omvari {
namespace StoredForm {

namespace {
bool isRunChar(int c)
{
    return (c >= '0' && c <= '9') || c == '-';
}
} // namespace

int collectRun(std::istream& is, std::string& run)
{
    run.clear();
    while (is.good()) {
        const int c = is.peek();
        if (c == std::char_traits<char>::eof() || !isRunChar(c))
            return c;
        is.get();
        if (run.size() < maxRun)
            run.push_back(static_cast<char>(c));
    }
    return std::char_traits<char>::eof();
}

namespace {
// Optional minus, then digits up to the first other character, within [begin, end).
long long leadingInteger(std::string_view run, std::size_t begin, std::size_t end)
{
    std::size_t i = begin;
    const bool negative = i < end && run[i] == '-';
    if (negative)
        ++i;
    // A run holds at most maxRun characters; stop before the value could overflow.
    constexpr long long limit = 100000000000000000LL;
    long long value = 0;
    for (; i < end && run[i] >= '0' && run[i] <= '9' && value < limit; ++i)
        value = value * 10 + (run[i] - '0');
    return negative ? -value : value;
}
} // namespace

int takeField(std::string_view run, std::size_t& pos, std::size_t width)
{
    const std::size_t begin = pos < run.size() ? pos : run.size();
    const std::size_t end = begin + width < run.size() ? begin + width : run.size();
    pos = begin + width;
    return DayNumber::clampToInt(leadingInteger(run, begin, end));
}

long long runValue(std::string_view run)
{
    return leadingInteger(run, 0, run.size());
}

} // namespace StoredForm
} // namespace Omvari
