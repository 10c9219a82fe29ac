// Fixed-size reports that a forked child sends on a pipe, read with a generous limit.
#pragma once

#include <cerrno>
#include <cstddef>

#include <poll.h>
#include <unistd.h>

namespace OvTest {

// How long a test waits for the next report of a child before it gives up on
// it: far beyond any pause of a working child on a busy machine, so that
// only a child that hangs or stopped reporting runs into it.
constexpr int reportLimitMs = 600000;

enum class ReportRead { Read, Ended, NoReport };

// Reads one report of exactly sizeof(T) bytes from fd: Read, or Ended when
// the writing end closed (the child ended), or NoReport when none came
// within limitMs.
template <typename T> ReportRead readReport(int fd, T& report, int limitMs = reportLimitMs)
{
    auto* bytes = reinterpret_cast<char*>(&report);
    std::size_t got = 0;
    while (got < sizeof(T)) {
        pollfd wait { fd, POLLIN, 0 };
        const int ready = ::poll(&wait, 1, limitMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return ReportRead::NoReport;
        const ssize_t n = ::read(fd, bytes + got, sizeof(T) - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return ReportRead::Ended;
        got += static_cast<std::size_t>(n);
    }
    return ReportRead::Read;
}

// Sends one report; false when the reader is gone.
template <typename T> bool sendReport(int fd, const T& report)
{
    return ::write(fd, &report, sizeof(T)) == static_cast<ssize_t>(sizeof(T));
}

} // namespace OvTest
