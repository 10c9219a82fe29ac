// The external program runner: command building, the run, the output protocol, the end.
#include "LibProcess/process/ovprocess.h"

#include "LibCore/application/ovapplication.h"
#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/fileutils/ovfileutils.h"
#include "LibCore/param/ovparam.h"
#include "LibCore/ptrarray/ovptrarray.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovduration.h"
#include "LibGui/qt/kernel/ovslotrule.h"
#include "LibObject/object/ovsignal.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <iostream>

namespace Omvari {

const char* const OVProcessBlocking = "BLOCKING";
const char* const OVProcessDetached = "DETACHED";
const char* const OVProcessNonBlocking = "NON-BLOCKING";
const char* const OVProcessUserBlocking = "USER-BLOCKING";

namespace {

// The address of each object is what identifies a signal: emitSignal is given it, and the static
// accessors further down hand out the same one.
const OVSignalObject s_stateChanged;
const OVSignalObject s_ended;
const OVSignalObject s_deleted;

// Takes the bytes as UTF-8. Going through c_str() makes the text stop at its first zero byte.
QString qtText(const std::string& text)
{
    return QString::fromUtf8(text.c_str());
}

std::string applicationFolder()
{
    std::string folder = OVApplication::instance()->executableDirectory();
    if (folder.empty())
        folder = QCoreApplication::applicationDirPath().toStdString();
    return folder;
}

// Computed once for the life of the process.
const std::string& terminalBatchFile()
{
    // The folder is asked for on the first call only, so a later change of the application's
    // directory is not seen here.
    static const std::string path = joinPath(applicationFolder(), "ovterm.bat");
    return path;
}

// The search goes on behind the inserted text, so a replacement that itself contains from is not
// expanded again and the loop ends. from must not be empty, as an empty text is found at every
// position.
void replaceAll(std::string& text, const std::string& from, const std::string& to)
{
    for (std::string::size_type at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

std::string trimmed(const std::string& text)
{
    const char* blanks = " \t\r\n\v\f";
    const std::string::size_type first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return std::string();
    // For " ab " first is 1 and the last non-blank is at 2, so the length is 2 - 1 + 1 = 2. Text
    // of blanks alone has already returned as empty.
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The template's words: double quotes (not after a backslash) group, blanks
// separate; tabs become blanks and line breaks go.
std::vector<std::string> templateWords(const std::string& text)
{
    std::vector<std::string> words;
    std::string word;
    bool quoting = false;
    char previous = ' ';
    const auto endWord = [&]() {
        std::string done;
        // A tab does not separate words: it stays in the word until here, so a and b with a tab
        // between them come out as the one word "a b".
        for (char c : word) {
            if (c == '\t')
                done += ' ';
            else if (c != '\n' && c != '\r')
                done += c;
        }
        done = trimmed(done);
        // Empty words are dropped, so two blanks in a row, or a pair of quotes with nothing
        // inside, add no word.
        if (!done.empty())
            words.push_back(done);
        word.clear();
    };
    for (char c : text) {
        // A quote ends the word before it as well as switching the grouping: a"b c"d gives the
        // three words a, b c and d. After a backslash the quote is ordinary text, and the
        // backslash stays in the word.
        if (c == '"' && previous != '\\') {
            quoting = !quoting;
            endWord();
        } else if (c == ' ' && !quoting) {
            endWord();
        } else {
            word += c;
        }
        previous = c;
    }
    // The last word has no separator behind it, and a quote left open also ends here.
    endWord();
    return words;
}

// The value of a protocol line for key, or false when the line is not one.
bool protocolValue(const std::string& line, const char* key, std::string* value)
{
    // The key must stand at the very start of the line with the colon directly behind it. That
    // keeps "Prompt" from matching "PromptDone: ", where the character after the key is D. The
    // size test comes before line[length] is read.
    const std::size_t length = std::strlen(key);
    if (line.compare(0, length, key) != 0 || line.size() <= length || line[length] != ':')
        return false;
    // value is written only once the line has matched. "Progress: 40" with its line break gives
    // "40".
    std::string rest;
    for (char c : line.substr(length + 1)) {
        if (c != '\n' && c != '\r')
            rest += c;
    }
    *value = trimmed(rest);
    return true;
}

// Reads a sign and the digits directly behind it and ignores the rest: "45%" gives 45, "-3" gives
// -3, and text that does not start with a number gives 0. Leading blanks are not skipped, so the
// text must come trimmed.
int readInteger(const std::string& text)
{
    std::size_t at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    long long value = 0;
    bool digits = false;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && value < 1000000000) {
        value = value * 10 + (text[at++] - '0');
        digits = true;
    }
    if (!digits)
        return 0;
    return static_cast<int>(negative ? -value : value);
}

// Cuts one read at its first zero byte; what follows in the same read is dropped.
std::string upToZero(const QByteArray& bytes)
{
    const int zero = bytes.indexOf('\0');
    return zero < 0 ? bytes.toStdString() : bytes.left(zero).toStdString();
}

} // namespace

// The state of one runner. start resets the values of the previous run, poll and parseOutput fill
// them while the program runs, and qt_finished, qt_error or cancel settles them. The working
// directory, the ids, m_fullCommand, m_lastTime and m_dumpOutput are not touched by that reset.
struct OVProcess::Impl
{
    QProcess m_process; // the running program
    QTimer m_pollTimer; // qt_timeout every 100 ms while a run is watched
    // Points at a local of waitForEnd, so it must be null again before that method returns;
    // announceEnd and cancel test it before they use it.
    QEventLoop* m_waitLoop = nullptr; // the blocking wait's loop while it runs
    std::string m_fullCommand; // the first attached start's command
    std::string m_processName; // the current run's command
    std::string m_workDir; // empty: the application's current directory
    int m_id = -1; // kept for the owner
    int m_ownerId = -1; // kept for the owner
    int m_blocking = Blocking; // Mode of the current run
    // Also the guard against ending a run twice: qt_finished and qt_error act only while this is
    // Running.
    int m_processStatus = NotStarted;
    std::string m_output; // everything read, with the runner's own "PromptDone" lines
    // Built anew from m_output on every parse, so text appended to it elsewhere would be lost at
    // the next read.
    std::string m_parsedOutput; // the output without protocol lines
    bool m_dumpOutput = false; // write the parsed output to stdout once at the end
    OVDate m_startTime = OVDate::infinite();
    OVDate m_lastTime = OVDate::infinite();
    double m_progress = 0;
    double m_lastProgress = 0;
    // Stays -1 until a program ends with an exit code of its own, or a detached start is accepted,
    // which gives 0.
    int m_returnValue = -1;
    std::string m_errorText;
    std::string m_processError; // the program's "Error" lines
    std::string m_prompt;
    std::vector<std::string> m_promptOption;
    // Set by a "DoPrompt" line and used up by poll, which asks for the answer.
    bool m_doPrompt = false;
    // True while promptAnswer runs. If that call lets events through, a nested poll sees the flag
    // and does not ask a second time.
    bool m_isPrompting = false;
};

OVProcess::OVProcess(QWidget* parent)
    : QDialog(parent)
    , impl(std::make_unique<Impl>())
{
    // Connected once and kept for every start, as the same QProcess serves each run. A crash
    // raises both errorOccurred and finished; the slot that comes first takes the status away from
    // Running, and the other then returns at once.
    connect(&impl->m_process, &QProcess::errorOccurred, this, &OVProcess::qt_error);
    connect(&impl->m_process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
        &OVProcess::qt_finished);
    connect(&impl->m_pollTimer, &QTimer::timeout, this, &OVProcess::qt_timeout);
}

OVProcess::~OVProcess()
{
    // Listeners are told first, while the state can still be read.
    emitSignal(&s_deleted, this);
    impl->m_pollTimer.stop();
    // A program still running is ended with its runner, and its late
    // signals must not reach a half-destroyed object.
    impl->m_process.disconnect(this);
    if (impl->m_process.state() != QProcess::NotRunning) {
        // A QProcess should not be destroyed while its program runs, so the kill is followed by a
        // wait of at most three seconds.
        impl->m_process.kill();
        impl->m_process.waitForFinished(3000);
    }
}

std::ostream& OVProcess::dump(std::ostream& os, int indent) const
{
    OVDump d("OVProcess", os, indent);
    d.add("impl->m_fullCommand", impl->m_fullCommand);
    d.add("impl->m_processName", impl->m_processName);
    d.add("impl->m_workDir", impl->m_workDir);
    d.add("impl->m_id", impl->m_id);
    d.add("impl->m_ownerId", impl->m_ownerId);
    d.add("impl->m_blocking", impl->m_blocking);
    d.add("impl->m_processStatus", impl->m_processStatus);
    d.add("impl->m_output", impl->m_output);
    d.add("impl->m_parsedOutput", impl->m_parsedOutput);
    d.add("impl->m_dumpOutput", impl->m_dumpOutput ? 1 : 0);
    d.add("impl->m_startTime", impl->m_startTime);
    d.add("impl->m_lastTime", impl->m_lastTime);
    d.add("impl->m_returnValue", impl->m_returnValue);
    d.add("impl->m_errorText", impl->m_errorText);
    d.add("impl->m_processError", impl->m_processError);
    d.add("impl->m_prompt", impl->m_prompt);
    d.addArray("impl->m_promptOption", impl->m_promptOption);
    d.add("impl->m_doPrompt", impl->m_doPrompt ? 1 : 0);
    d.add("impl->m_isPrompting", impl->m_isPrompting ? 1 : 0);
    return os;
}

// Without a terminal the command and its arguments pass through unchanged, placeholders included.
// With one, the words of the "Terminal" setting come first, then the command, then its arguments:
// the setting "xterm -e" with command prog and argument a gives the program xterm with the
// arguments -e, prog and a.
void OVProcess::buildCommand(const std::string& command, const std::vector<std::string>& arguments,
    const std::string& workDir, bool useTerminal, std::string* program,
    std::vector<std::string>* programArguments)
{
    if (!useTerminal) {
        *program = command;
        *programArguments = arguments;
        return;
    }
    std::string pattern = OVParam::instance()->systemValue("Terminal");
    if (pattern.empty())
        pattern = "$ovterm";
    std::vector<std::string> words = templateWords(pattern);
    // Replaces words that consist of the placeholder alone. One inside a longer word, such as
    // --dir=$dir, is left to expand below.
    for (std::string& word : words) {
        if (word == "$cmd")
            word = command;
        else if (word == "$dir")
            word = workDir;
    }
    program->clear();
    programArguments->clear();
    if (!words.empty()) {
        *program = words.front();
        programArguments->assign(words.begin() + 1, words.end());
    }
    programArguments->push_back(command);
    programArguments->insert(programArguments->end(), arguments.begin(), arguments.end());
    // Applied to the program and to every argument, the caller's own included. "$ovterm" is
    // replaced last, which also turns the default pattern into the path of the batch file.
    const auto expand = [&](std::string& text) {
        replaceAll(text, "$cmd", command);
        replaceAll(text, "$dir", workDir);
        replaceAll(text, "$ovterm", terminalBatchFile());
    };
    expand(*program);
    for (std::string& argument : *programArguments)
        expand(argument);
}

// Starts one run; the previous one must be over, as a QProcess runs one program at a time. A
// program that cannot be started does not show in the return value of an attached start: the
// caller has to look at status() and errorText().
int OVProcess::start(const std::string& command, const std::vector<std::string>& arguments,
    int mode, bool useTerminal)
{
    impl->m_processStatus = NotStarted;
    impl->m_blocking = mode;
    std::string program;
    std::vector<std::string> programArguments;
    buildCommand(command, arguments, impl->m_workDir, useTerminal, &program, &programArguments);

    // Everything the getters report is cleared before the start, so a run that fails early shows
    // nothing of the one before.
    impl->m_output.clear();
    impl->m_parsedOutput.clear();
    impl->m_processName.clear();
    impl->m_errorText.clear();
    impl->m_processError.clear();
    impl->m_prompt.clear();
    impl->m_promptOption.clear();
    impl->m_doPrompt = false;
    impl->m_isPrompting = false;
    impl->m_startTime = OVDate::infinite();
    impl->m_progress = 0;
    impl->m_lastProgress = 0;
    impl->m_returnValue = -1;

    QStringList qtArguments;
    for (const std::string& argument : programArguments)
        qtArguments << qtText(argument);

    // A detached program is not watched. Ended and the return value 0 mean only that the start was
    // accepted, not that the program is over or how it went, and no output is collected.
    if (mode == Detached) {
        const bool accepted = !program.empty()
            && QProcess::startDetached(qtText(program), qtArguments, qtText(impl->m_workDir));
        impl->m_processStatus = accepted ? Ended : Failed;
        if (accepted)
            impl->m_returnValue = 0;
        else
            impl->m_errorText = "Could not execute " + command;
        try {
            // This branch does not go through announceEnd: no state change is signalled, only the
            // end.
            OV_CHECK(processEnded(impl->m_processStatus));
            OV_CHECK(emitSignal(&s_ended, this));
        } catch (const OVErrDetails&) {
            OV_RETHROW();
        }
        return OVErrC_ok;
    }

    // The application's own folder goes last on the search path, so its
    // helper programs are found without hiding the user's.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The name is matched in any case because Windows commonly spells it "Path"; the anchors keep
    // out longer names such as PATHEXT.
    const QRegularExpression pathName(
        QStringLiteral("^PATH$"), QRegularExpression::CaseInsensitiveOption);
    for (const QString& name : environment.keys()) {
        if (!pathName.match(name).hasMatch())
            continue;
        // The old spelling is removed before PATH is inserted, so one variable remains. On Unix
        // "/usr/bin" becomes "/usr/bin:" followed by the application folder. An environment
        // without the variable is left as it is.
        const QString value = environment.value(name);
        environment.remove(name);
        environment.insert(
            QStringLiteral("PATH"), value + QDir::listSeparator() + qtText(applicationFolder()));
    }
    impl->m_process.setProcessEnvironment(environment);

    // Status and name must be set before the program is started: a failed start can call qt_error
    // from within the calls below, and that slot ignores a run that is not Running and puts the
    // name in its message.
    impl->m_processStatus = Running;
    impl->m_startTime = OVDate::now();
    impl->m_processName = command;
    if (impl->m_fullCommand.empty())
        impl->m_fullCommand = command;
    // With both channels merged, protocol lines are recognised whether the program writes them to
    // its standard output or its error output.
    impl->m_process.setProcessChannelMode(QProcess::MergedChannels);
    impl->m_process.setWorkingDirectory(
        impl->m_workDir.empty() ? QString() : qtText(impl->m_workDir));
    impl->m_process.start(qtText(program), qtArguments, QIODevice::ReadWrite);
    // The result is not needed here, as a failed start arrives through qt_error and shows in the
    // status tested next.
    impl->m_process.waitForStarted(30000);
    if (impl->m_processStatus == Running)
        impl->m_pollTimer.start(100);
    // Only Blocking waits; in the other attached modes start returns while the program runs, and
    // the end arrives through the signals.
    if (mode == Blocking && impl->m_processStatus == Running)
        waitForEnd();
    return OVErrC_ok;
}

void OVProcess::waitForEnd()
{
    // A local loop that the run's end stops: events, repaints and timers go
    // on while the program runs, and no processor is kept busy.
    QEventLoop loop;
    // The pointer is set before the status is tested. A run that is already over would never stop
    // the loop, so exec is entered only while it is Running.
    impl->m_waitLoop = &loop;
    if (impl->m_processStatus == Running)
        loop.exec();
    impl->m_waitLoop = nullptr;
}

// output is the whole parsed output so far, not just what is new since the last call.
void OVProcess::showProgress(double progress, const OVDuration&, const std::string& output)
{
    std::cout << "[" << progress << "%] " << output;
    std::cout.flush();
}

// Called when a run ends, before the ended signal. In announceEnd an error returned from here
// keeps that signal from being sent.
int OVProcess::processEnded(int)
{
    return OVErrC_ok;
}

// The answer given to a program's prompt. poll adds the line break, so the text should not bring
// one.
std::string OVProcess::promptAnswer()
{
    return "Beep";
}

int OVProcess::cancel()
{
    // The status leaves Running before the kill, so the signals that the killed program causes are
    // ignored and the end is announced once, from here. A run that has already failed keeps that
    // status.
    if (impl->m_processStatus != Failed)
        impl->m_processStatus = Cancelled;
    impl->m_process.kill();
    impl->m_pollTimer.stop();
    if (impl->m_waitLoop)
        impl->m_waitLoop->quit();
    try {
        // Listeners get both signals here, but processEnded is not called for a cancelled run.
        OV_CHECK(emitSignal(&s_stateChanged, this));
        OV_CHECK(emitSignal(&s_ended, this));
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

int OVProcess::writeInput(const std::string& text)
{
    // Without a zero byte find gives npos and the whole text is sent; otherwise only the part
    // before it.
    const std::string bytes = text.substr(0, text.find('\0'));
    impl->m_process.write(bytes.data(), static_cast<qint64>(bytes.size()));
    return OVErrC_ok;
}

void OVProcess::qt_timeout()
{
    poll();
}

// One step of watching a run: fetch output, parse it, report progress, answer a prompt. The timer
// calls it, and qt_finished and qt_error call it once more so that the last output is not lost.
void OVProcess::poll()
{
    const QByteArray bytes = impl->m_process.readAll();
    if (!bytes.isEmpty()) {
        impl->m_output += upToZero(bytes);
        parseOutput();
    }
    const OVDate now = OVDate::now();
    // With no new output and unchanged progress a report is due only when the clock shows another
    // second, so the ten timer ticks of a second give about one report.
    const bool newSecond = impl->m_lastTime.isInfinite() || !now.isValid()
        || now.toTimeT() != impl->m_lastTime.toTimeT();
    if (!bytes.isEmpty() || newSecond || impl->m_progress != impl->m_lastProgress) {
        if (impl->m_processStatus == Running)
            showProgress(impl->m_progress, now - impl->m_startTime, impl->m_parsedOutput);
        impl->m_lastTime = now;
        impl->m_lastProgress = impl->m_progress;
    }
    if (impl->m_doPrompt && !impl->m_isPrompting) {
        // The flags change before promptAnswer is called, so a poll that runs during the call
        // finds nothing left to ask.
        impl->m_isPrompting = true;
        impl->m_doPrompt = false;
        const std::string answer = promptAnswer() + "\n";
        impl->m_isPrompting = false;
        impl->m_prompt.clear();
        impl->m_promptOption.clear();
        // parseOutput reads the whole output again each time and would meet the answered
        // "DoPrompt" line again. This line behind it clears the request, so the same question is
        // not asked twice.
        impl->m_output += "PromptDone: \n";
        writeInput(answer);
    }
}

// Parses all of m_output, not just the latest read, because a line may arrive in pieces: "Progr"
// alone counts as ordinary text, but once "ess: 40" has followed, the next parse takes the joined
// line as progress and it vanishes from the parsed output. m_progress is not cleared, so the last
// value holds.
void OVProcess::parseOutput()
{
    impl->m_parsedOutput.clear();
    impl->m_processError.clear();
    // Options are gathered afresh on every read, so a prompt whose lines came
    // in several reads holds each option once.
    impl->m_promptOption.clear();
    const std::string& output = impl->m_output;
    std::string::size_type start = 0;
    // After a final line break one empty line is still looked at, which adds nothing; size + 1
    // then ends the loop.
    while (start <= output.size()) {
        const std::string::size_type end = output.find('\n', start);
        // The line keeps its line break, so the parsed output keeps the program's own layout.
        const std::string line = end == std::string::npos ? output.substr(start)
                                                          : output.substr(start, end - start + 1);
        start = end == std::string::npos ? output.size() + 1 : end + 1;
        std::string value;
        // During an answer, prompt lines are not taken as protocol, so they cannot raise a further
        // question.
        const bool asking = impl->m_isPrompting;
        if (protocolValue(line, "Progress", &value)) {
            // Whole numbers only: "Progress: 45.7" gives 45. The value is not limited to 0 to 100.
            impl->m_progress = readInteger(value);
        } else if (protocolValue(line, "Error", &value)) {
            if (!impl->m_processError.empty())
                impl->m_processError += "\n";
            impl->m_processError += value;
        } else if (!asking && protocolValue(line, "Option", &value)) {
            impl->m_promptOption.push_back(value);
        } else if (!asking && protocolValue(line, "Prompt", &value)) {
            impl->m_prompt = value;
        } else if (!asking && protocolValue(line, "DoPrompt", &value)) {
            impl->m_doPrompt = true;
        } else if (protocolValue(line, "PromptDone", &value)) {
            impl->m_doPrompt = false;
            impl->m_prompt.clear();
            impl->m_promptOption.clear();
        } else {
            impl->m_parsedOutput += line;
        }
    }
}

void OVProcess::qt_finished(int exitCode, QProcess::ExitStatus)
{
    // A run that was cancelled, or that qt_error has already ended, is not announced again.
    if (impl->m_processStatus != Running)
        return;
    // Must come before the status changes and the error text is copied: poll reports progress only
    // while Running, and the last "Error" lines may still be unread.
    poll();
    impl->m_processStatus = exitCode == 0 ? Ended : Failed;
    impl->m_returnValue = exitCode;
    impl->m_pollTimer.stop();
    // Stays empty when the program wrote no "Error" lines, even if its exit code makes the run
    // Failed.
    impl->m_errorText = impl->m_processError;
    if (impl->m_dumpOutput) {
        std::cout << impl->m_parsedOutput;
        std::cout.flush();
        // The request holds for one finished run and must be set again for the next.
        impl->m_dumpOutput = false;
    }
    endSlot(announceEnd(true));
}

void OVProcess::qt_error(QProcess::ProcessError error)
{
    if (impl->m_processStatus != Running)
        return;
    poll();
    impl->m_processStatus = Failed;
    impl->m_pollTimer.stop();
    if (error == QProcess::FailedToStart)
        impl->m_errorText = "Could not execute ";
    else if (!impl->m_processError.empty())
        impl->m_errorText = impl->m_processError;
    else
        impl->m_errorText = "An error occurred in ";
    // The two fixed texts end in a blank because the command is added here, as in "Could not
    // execute prog".
    impl->m_errorText += impl->m_processName;
    impl->m_returnValue = -1;
    endSlot(announceEnd(true));
}

// Called last by the slots, when status, return value and error text are final. The first step
// that fails ends the sequence, so later listeners are then not told.
int OVProcess::announceEnd(bool stateChanged)
{
    // quit only marks the loop to end. A blocking start therefore returns after the signals below
    // have been sent.
    if (impl->m_waitLoop)
        impl->m_waitLoop->quit();
    if (stateChanged && isError(emitSignal(&s_stateChanged, this)))
        return addErrorTrace("ovprocess", nullptr);
    const int status = processEnded(impl->m_processStatus);
    if (isError(status))
        return addErrorTrace("ovprocess", nullptr);
    if (isError(emitSignal(&s_ended, this)))
        return addErrorTrace("ovprocess", nullptr);
    return OVErrC_ok;
}

int OVProcess::status() const
{
    return impl->m_processStatus;
}

int OVProcess::returnValue() const
{
    return impl->m_returnValue;
}

const std::string& OVProcess::errorText() const
{
    return impl->m_errorText;
}

const std::string& OVProcess::processError() const
{
    return impl->m_processError;
}

// Includes the protocol lines and the "PromptDone" lines that poll adds; parsedOutput has the text
// without them.
const std::string& OVProcess::output() const
{
    return impl->m_output;
}

const std::string& OVProcess::parsedOutput() const
{
    return impl->m_parsedOutput;
}

double OVProcess::progress() const
{
    return impl->m_progress;
}

const std::string& OVProcess::prompt() const
{
    return impl->m_prompt;
}

// Refers to the live list, which is emptied and refilled at each read and cleared after an answer;
// copy it to keep it.
const std::vector<std::string>& OVProcess::promptOptions() const
{
    return impl->m_promptOption;
}

const std::string& OVProcess::fullCommand() const
{
    return impl->m_fullCommand;
}

// Takes effect at the next start, both for the program and for "$dir" in the terminal template.
void OVProcess::setWorkDir(const std::string& dir)
{
    impl->m_workDir = dir;
}

void OVProcess::setIds(int id, int ownerId)
{
    impl->m_id = id;
    impl->m_ownerId = ownerId;
}

void OVProcess::setDumpOutput(bool on)
{
    impl->m_dumpOutput = on;
}

const OVSignalObject* OVProcess::signalStateChanged()
{
    return &s_stateChanged;
}

const OVSignalObject* OVProcess::signalEnded()
{
    return &s_ended;
}

const OVSignalObject* OVProcess::signalDeleted()
{
    return &s_deleted;
}

// Splits source at blanks and tabs. With arguments empty on entry, prog 'a b' c gives prog as
// first and leaves a b and c in arguments.
void takeFirstArgument(
    const std::string& source, std::string& first, std::vector<std::string>& arguments)
{
    std::vector<std::string> words;
    std::string word;
    // Holds the quote character that is open, so the other kind is plain text inside it. Unlike in
    // templateWords, quotes do not end a word: a"b c"d gives the single word ab cd.
    char quote = 0;
    for (char c : source) {
        if (quote) {
            if (c == quote)
                quote = 0;
            else
                word += c;
        } else if (c == ' ' || c == '\t') {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else {
            word += c;
        }
    }
    if (!word.empty())
        words.push_back(word);
    // Source without words leaves first and arguments as they were.
    if (words.empty())
        return;
    arguments.insert(arguments.end(), words.begin(), words.end());
    first = arguments.front();
    arguments.erase(arguments.begin());
}

namespace {

// Watched programs still running when their manager went: kept, never
// deleted, as deleting a QProcess kills its program.
std::vector<QProcess*>& outlivingRuns()
{
    // Allocated and never freed, so the list is not destroyed during the static clean-up at
    // program exit.
    static auto* runs = new std::vector<QProcess*>();
    return *runs;
}

} // namespace

struct OVProcessMgr::Impl
{
    OVPtrArray<OVProcess> m_processes { true }; // roles open; deleted with the manager
    OVPtrArray<OVProcess> m_finished { true };
    std::vector<QProcess*> m_watched; // running watched programs, owned here
};

OVProcessMgr::OVProcessMgr()
    : impl(std::make_unique<Impl>())
{
}

OVProcessMgr::~OVProcessMgr()
{
    for (QProcess* run : impl->m_watched) {
        // The connected functions hold a pointer to this manager, so they must be cut off before
        // it goes.
        run->disconnect();
        outlivingRuns().push_back(run);
    }
}

std::ostream& OVProcessMgr::dump(std::ostream& os, int indent) const
{
    OVDump d("OVProcessMgr", os, indent);
    return d.base<OVObject>(*this);
}

int OVProcessMgr::startDetached(
    const std::string& program, const std::vector<std::string>& arguments, std::string& failure)
{
    auto* run = new OVProcess();
    // The array takes the runner before it starts, so it has an owner even if start throws.
    impl->m_finished.add(run);
    const int status = run->start(program, arguments, OVProcess::Detached, false);
    // failure tells whether the program could be started, while the returned status covers errors
    // raised when the end was announced.
    failure = run->status() == OVProcess::Failed ? run->errorText() : std::string();
    return isError(status) ? OV_TRACE() : OVErrC_ok;
}

// Returns once the program has started; its end comes later through ended, which needs a running
// event loop. If the start fails, failure is filled and ended is not called. ended may be empty.
void OVProcessMgr::startWatched(const std::string& program,
    const std::vector<std::string>& arguments, std::string& failure,
    std::function<void(const OVProgramEnd&)> ended)
{
    failure.clear();
    auto* run = new QProcess();
    QStringList qtArguments;
    for (const std::string& argument : arguments)
        qtArguments << qtText(argument);
    // Standard output goes straight to the application's own, while the error output stays
    // readable here.
    run->setProcessChannelMode(QProcess::ForwardedOutputChannel);
    // A program that reads its input meets the end at once instead of waiting for text that nobody
    // sends.
    run->setStandardInputFile(QProcess::nullDevice());
    // Shared, because the connected functions use it after this method has returned.
    auto errorHead = std::make_shared<std::string>();
    // Only the head is kept, however much the program writes.
    QObject::connect(run, &QProcess::readyReadStandardError, run, [run, errorHead] {
        // Read even when the head is full, so that unread bytes do not pile up in the QProcess.
        // With room for 10 and 50 bytes read, the first 10 are kept.
        const QByteArray bytes = run->readAllStandardError();
        const auto room = static_cast<int>(errorHeadBytes - errorHead->size());
        if (room > 0)
            errorHead->append(
                bytes.constData(), static_cast<std::size_t>(std::min(room, bytes.size())));
    });
    const auto finish = [this, run, ended, errorHead](const OVProgramEnd& end) {
        auto& watched = impl->m_watched;
        // Taken off the list first, so the manager's destructor no longer meets this run.
        watched.erase(std::remove(watched.begin(), watched.end(), run), watched.end());
        run->disconnect();
        // Deleted later and not here, as this runs inside a signal of the very same object.
        run->deleteLater();
        if (ended)
            ended(end);
    };
    QObject::connect(run, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), run,
        [run, errorHead, finish](int exitCode, QProcess::ExitStatus status) {
            // Fetches what came in after the last read signal, before the head is handed over.
            const QByteArray rest = run->readAllStandardError();
            const auto room = static_cast<int>(errorHeadBytes - errorHead->size());
            if (room > 0)
                errorHead->append(
                    rest.constData(), static_cast<std::size_t>(std::min(room, rest.size())));
            OVProgramEnd end;
            // After a crash the exit code says nothing reliable, so a receiver should look at how
            // first.
            end.how = status == QProcess::CrashExit ? OVProgramEnd::Crashed : OVProgramEnd::Exited;
            end.exitCode = exitCode;
            end.errorHead = *errorHead;
            finish(end);
        });
    run->start(qtText(program), qtArguments, QIODevice::ReadOnly);
    // Only the start is waited for: a program that runs long does not hold
    // the caller, and one that cannot start is told at once.
    if (program.empty() || !run->waitForStarted(30000)) {
        const std::string reason = run->errorString().toStdString();
        failure = "Could not execute " + program + (reason.empty() ? "" : ": " + reason);
        // Cut off before the kill, so that finish cannot run for a program that is reported as not
        // started and is deleted right here.
        run->disconnect();
        run->kill();
        delete run;
        return;
    }
    // From here the manager holds the run until finish removes it or the destructor passes it on.
    impl->m_watched.push_back(run);
}

} // namespace Omvari
