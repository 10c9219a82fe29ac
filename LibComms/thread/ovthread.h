// OVThread: a thread that runs one process operation and keeps its result status.
#pragma once

#include <QThread>
#include <iosfwd>
#include <memory>

namespace Omvari {

// Registered by this module; nothing raises it.
extern int OVErrC_ThreadStart;

// Runs the virtual process() on a thread of its own.  The running work polls
// stopRequested(); the owner stops it with requestStop(), wakes it if it
// sleeps, and waitFinished() before the object goes.  Every failure of the
// work, a thrown one included, ends up in status(); it never ends the process.
class OVThread : public QThread
{
public:
    // The work's function when process() is not overridden.
    using Function = int (*)(void* argument);

    OVThread();
    // A thread still running is asked to stop and waited for, never killed.
    // Subclasses must stop their own thread first: their process() cannot
    // outlive their part of the object.
    ~OVThread() override;

    // Priority kinds: 1 time-critical, 2 lowest, 3 idle, anything else the
    // starting thread's priority.  Also makes this thread's id known to the
    // profiler.  Always OVErrC_ok.
    int start(int priorityKind);
    void requestStop();
    bool stopRequested() const;
    // Blocks until the thread has ended, Qt's own end of it included, so the
    // object may be freed next; at once when it was not started.
    int waitFinished();
    bool isRunning() const;

    // The status of the last completed run; read it after waitFinished().
    int status() const;
    int threadId() const;
    // What the default process() calls; the argument is handed over unchanged.
    void setFunction(Function function, void* argument);

    // The id of the OVThread running the caller, 0 on any other thread.
    static int currentThreadId();
    // The Qt priority that start() uses for a kind.
    static Priority priorityOfKind(int priorityKind);

    virtual std::ostream& dump(std::ostream& os, int indent) const;
    virtual int process();

protected:
    void run() override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
