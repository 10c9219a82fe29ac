// Writes of a settings file refused for a while (its disk full, or its lock held by another copy),
// and another copy that writes it meanwhile, on cue.
#pragma once

#include "LibCore/fileutils/ovfilelock.h"
#include "tests/common/childreport.h"
#include "tests/common/filefaults.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace OvTest {

// From its making until room(): a process forked meanwhile is refused too,
// and calls room() for itself once it is to write.  A full disk refuses every
// file whose path holds settings (the settings file's path, or a part of it).
class RefusedSettingsWrites
{
public:
    enum Kind { FullDisk, LockHeld };

    RefusedSettingsWrites(Kind kind, const std::string& settings)
        : m_kind(kind)
    {
        if (kind == FullDisk) {
            m_faults = std::make_unique<FileFaults>();
            m_faults->failWrites(settings, ENOSPC);
            return;
        }
        int report[2];
        int release[2];
        if (pipe(report) != 0 || pipe(release) != 0)
            return;
        m_holder = fork();
        if (m_holder == 0) {
            close(release[1]);
            Omvari::OVFileLock lock(Omvari::OVFileLock::lockPathFor(settings));
            const char taken = lock.lock(0) == Omvari::OVFileLock::Locked ? 1 : 0;
            char none = 0;
            if (::write(report[1], &taken, 1) != 1 || ::read(release[0], &none, 1) < 0)
                _exit(3);
            _exit(0);
        }
        close(release[0]);
        close(report[1]);
        m_release = release[1];
        char taken = 0;
        m_held = readReport(report[0], taken) == ReportRead::Read && taken == 1;
        close(report[0]);
    }
    ~RefusedSettingsWrites() { room(); }
    RefusedSettingsWrites(const RefusedSettingsWrites&) = delete;
    RefusedSettingsWrites& operator=(const RefusedSettingsWrites&) = delete;

    // Whether the refusal is in place.
    bool refuses() const { return m_kind == FullDisk || m_held; }
    // The writes the full disk refused so far.
    int failedWrites() const { return m_faults ? m_faults->failedWrites : 0; }
    // The disk has room again; the holder of the lock ends (in the process that made this).
    // False where the holder did not end well.
    bool room()
    {
        m_faults.reset();
        if (m_release < 0)
            return true;
        // A byte, not the pipe's end: a process forked meanwhile holds a copy of it.
        bool ended = true;
        if (getpid() == m_owner) {
            int status = 0;
            ended = ::write(m_release, "r", 1) == 1 && waitpid(m_holder, &status, 0) == m_holder
                && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
        close(m_release);
        m_release = -1;
        return ended;
    }

private:
    Kind m_kind;
    pid_t m_owner = getpid();
    std::unique_ptr<FileFaults> m_faults;
    pid_t m_holder = -1;
    int m_release = -1;
    bool m_held = false;
};

// Another copy of the program: a process forked at the making, which runs body and ends with 0
// where it returns true (4 where it returns false).  The body tells the test a byte and waits
// for its cue there, so that the test decides which copy writes first; where it cannot tell or
// hear, it ends with 3.
class CuedCopy
{
public:
    // The copy's ends of the pipes, in its own process.
    class Cues
    {
    public:
        Cues(int tell, int cue)
            : m_tell(tell)
            , m_cue(cue)
        {
        }
        void tellThenAwaitCue(char byte)
        {
            char none = 0;
            if (::write(m_tell, &byte, 1) != 1 || ::read(m_cue, &none, 1) != 1)
                _exit(3);
        }

    private:
        int m_tell;
        int m_cue;
    };

    explicit CuedCopy(const std::function<bool(Cues&)>& body)
    {
        int told[2];
        int cue[2];
        if (pipe(told) != 0)
            return;
        if (pipe(cue) != 0) {
            close(told[0]);
            close(told[1]);
            return;
        }
        m_pid = fork();
        if (m_pid == 0) {
            close(told[0]);
            close(cue[1]);
            Cues cues(told[1], cue[0]);
            _exit(body(cues) ? 0 : 4);
        }
        close(told[1]);
        close(cue[0]);
        m_told = told[0];
        m_cue = cue[1];
        if (m_pid < 0) {
            close(m_told);
            close(m_cue);
            m_told = m_cue = -1;
        }
    }
    // A copy the test left without its cue and end (a failed assertion) is ended.
    ~CuedCopy()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        for (const int end : { m_told, m_cue })
            if (end >= 0)
                close(end);
    }
    CuedCopy(const CuedCopy&) = delete;
    CuedCopy& operator=(const CuedCopy&) = delete;

    bool started() const { return m_pid > 0; }
    // The byte the copy told, read within the reports' limit.
    ReportRead told(char& byte) { return readReport(m_told, byte); }
    // Gives the copy its cue and waits for its end, which must be well.
    void cueAndAwaitEnd()
    {
        ASSERT_EQ(::write(m_cue, "g", 1), 1);
        int status = 0;
        ASSERT_EQ(waitpid(m_pid, &status, 0), m_pid);
        m_pid = -1;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other copy";
    }

private:
    pid_t m_pid = -1;
    int m_told = -1;
    int m_cue = -1;
};

// A copy stopped while it holds the settings lock (a debugger, Ctrl+Z in a terminal): forked,
// seen holding the lock, and seen stopped before the constructor returns.
class StoppedLockHolder
{
public:
    explicit StoppedLockHolder(const std::string& settings)
    {
        int report[2];
        if (pipe(report) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            Omvari::OVFileLock lock(Omvari::OVFileLock::lockPathFor(settings));
            const char taken = lock.lock(0) == Omvari::OVFileLock::Locked ? 1 : 0;
            if (::write(report[1], &taken, 1) != 1)
                _exit(3);
            raise(SIGSTOP);
            _exit(0);
        }
        char taken = 0;
        int status = 0;
        m_stopped = m_pid > 0 && readReport(report[0], taken) == ReportRead::Read && taken == 1
            && waitpid(m_pid, &status, WUNTRACED) == m_pid && WIFSTOPPED(status);
        close(report[0]);
        close(report[1]);
    }
    ~StoppedLockHolder() { resume(); }
    StoppedLockHolder(const StoppedLockHolder&) = delete;
    StoppedLockHolder& operator=(const StoppedLockHolder&) = delete;

    // Whether it holds the lock and is stopped.
    bool stopped() const { return m_stopped; }
    pid_t pid() const { return m_pid; }
    // Lets it go on and end, the lock with it; whether it ended well.
    bool resume()
    {
        if (m_pid <= 0)
            return false;
        int status = 0;
        const bool ended = kill(m_pid, SIGCONT) == 0 && waitpid(m_pid, &status, 0) == m_pid
            && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        m_pid = -1;
        return ended;
    }

private:
    pid_t m_pid = -1;
    bool m_stopped = false;
};

} // namespace OvTest
