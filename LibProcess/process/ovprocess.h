// OVProcess: runs one external program, reads its line protocol and records how the run ended.
#pragma once

#include "LibGui/qt/kernel/ovwindowqt.h"
#include "LibObject/object/ovobject.h"

#include <QDialog>
#include <QProcess>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Omvari {

class OVDuration;
class OVSignalObject;

// The start modes' names (OVProcess::Mode), as text; nothing converts
// between the names and the modes.
extern const char* const OVProcessBlocking; // OVProcess::Blocking
extern const char* const OVProcessDetached; // OVProcess::Detached
extern const char* const OVProcessNonBlocking; // OVProcess::NonBlocking
extern const char* const OVProcessUserBlocking; // OVProcess::UserBlocking

// Programs are started with an argument list, never through a shell.  The
// program's merged output is read every 100 ms; lines starting with
// "Progress:", "Error:", "Option:", "Prompt:", "DoPrompt:" or "PromptDone:"
// are its protocol, the rest its output.  A run's end is its status (0 not
// started, 1 running, 2 ended well, 3 failed, 4 cancelled), its exit value
// and its error text; a program's failure is never raised as an error.
class OVProcess : public QDialog, public OVObject, public OVWindowQt
{
    Q_OBJECT

public:
    enum Status { NotStarted = 0, Running = 1, Ended = 2, Failed = 3, Cancelled = 4 };
    // How start runs the program.
    enum Mode {
        Detached = 0, // handed to the system, not watched
        NonBlocking = 1, // watched by the poll timer
        Blocking = 2, // start returns when the run ended
        UserBlocking = 3, // watched by the poll timer
    };

    explicit OVProcess(QWidget* parent = nullptr);
    ~OVProcess() override;

    std::ostream& dump(std::ostream& os, int indent) const override;

    // Builds the program and arguments (wrapped in the "Terminal" template
    // with useTerminal) and runs them in the given Mode.  The status of a
    // failing build or end hook; a program that does not start shows in
    // status() and errorText() only.
    int start(const std::string& command, const std::vector<std::string>& arguments, int mode,
        bool useTerminal);
    // Ends the run: status 4, or 3 kept when it had failed.
    int cancel();
    // Writes the text, up to a zero byte, to the program's input.  OVErrC_ok.
    int writeInput(const std::string& text);

    // The program and arguments start would run.
    static void buildCommand(const std::string& command, const std::vector<std::string>& arguments,
        const std::string& workDir, bool useTerminal, std::string* program,
        std::vector<std::string>* programArguments);

    int status() const;
    int returnValue() const;
    const std::string& errorText() const;
    const std::string& processError() const;
    const std::string& output() const;
    const std::string& parsedOutput() const;
    double progress() const;
    const std::string& prompt() const;
    const std::vector<std::string>& promptOptions() const;
    const std::string& fullCommand() const;
    void setWorkDir(const std::string& dir);
    void setIds(int id, int ownerId);
    void setDumpOutput(bool on);

    static const OVSignalObject* signalStateChanged();
    static const OVSignalObject* signalEnded();
    static const OVSignalObject* signalDeleted();

    // Waits, handling events, until the run is no longer in status 1.
    virtual void waitForEnd();
    // The base writes "[", the progress, "%] " and the output to stdout.
    virtual void showProgress(
        double progress, const OVDuration& elapsed, const std::string& output);
    // Told the final status of a run; the end signal follows only on OK.
    virtual int processEnded(int status);
    // Asks the pending prompt; the base answers "Beep" without asking.
    virtual std::string promptAnswer();

public slots:
    void qt_timeout();
    void qt_finished(int exitCode, QProcess::ExitStatus exitStatus);
    void qt_error(QProcess::ProcessError error);

private:
    // Reads the new output, reports progress, answers a requested prompt.
    void poll();
    void parseOutput();
    // The end hook and signals of a run that left status 1; traced status.
    int announceEnd(bool stateChanged);

    struct Impl;
    std::unique_ptr<Impl> impl;
};

// Splits source into words (blanks and tabs separate, single or double
// quotes group and are dropped), appends them to arguments and moves the
// first one out into first.  A source without words changes nothing.
void takeFirstArgument(
    const std::string& source, std::string& first, std::vector<std::string>& arguments);

// How a watched program ended: a failure when it crashed or
// gave a non-zero exit code.
struct OVProgramEnd
{
    enum How { Exited, Crashed };
    How how = Exited;
    int exitCode = 0; // with Exited
    std::string errorHead; // the first bytes of its error output, or why it did not start
    bool failed() const { return how != Exited || exitCode != 0; }
};

// Owns the runs it starts and deletes them with itself.
class OVProcessMgr : public OVObject
{
public:
    OVProcessMgr();
    ~OVProcessMgr() override;

    std::ostream& dump(std::ostream& os, int indent) const override;

    // Hands program with the arguments as they are (no shell) to the system,
    // not watched; the run is kept with the finished ones.  failure tells
    // why the program did not start, empty when it did.  The status of the
    // run's end hook.
    int startDetached(const std::string& program, const std::vector<std::string>& arguments,
        std::string& failure);
    // Starts program with the arguments as they are (no shell) and watches
    // it without waiting: ended is called from the event loop when it ends,
    // unless the manager is gone by then.  Its standard output goes where
    // this process's goes; its error output is kept, the head of it for
    // ended.  A program that does not start is told in failure at once, and
    // ended is not called.  A program still running when the manager goes keeps
    // running, as a detached one would.
    void startWatched(const std::string& program, const std::vector<std::string>& arguments,
        std::string& failure, std::function<void(const OVProgramEnd&)> ended);
    // The bytes of error output that a watched run keeps.
    static constexpr int errorHeadBytes = 1024;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
