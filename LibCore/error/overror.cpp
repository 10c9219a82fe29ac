// The error registry, raised errors, status arithmetic and text formatting.
#include "LibCore/error/overror.h"

#include "LibCore/base/ovclock.h"
#include "LibCore/debug/ovdump.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <deque>
#include <iostream>
#include <locale.h>
#include <memory>
#include <mutex>
#include <sstream>
#include <vector>

namespace Omvari {

namespace {

// Keeps a stack of pending errors and decides what happens when one is raised. The raising
// functions format their text, fill an OVErrDetails from the registry's defaults and pass it to
// OVError::raise(), which puts it at the front, runs the immediate handlers, prints the error if
// none of them handled it, and then throws or returns according to its severity. The error stays
// pending after that, so traces, message changes and delayed handlers work on the newest entry
// until it is popped. One recursive lock guards the lists, and raise() gives it up before it runs
// handlers or throws.
constexpr int actionThrow = 1;
constexpr int actionReturn = 2;
constexpr int maxDumpIndent = 100;

// OVSeverityCount itself is out of range: it is the size of the arrays kept per severity, and
// setStream() takes it to mean all of them.
bool isValidSeverity(int severity)
{
    return severity >= 0 && severity < OVSeverityCount;
}

// Methods that return a reference use this when they have no text to refer to, so that the
// reference outlives the call.
const std::string& emptyText()
{
    static const std::string empty;
    return empty;
}

// The C locale, so month names and AM/PM are English whatever the
// environment says.
locale_t cLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return locale;
}

// The raise time as the error entry shows it, its newline included.
std::string entryTimeText(std::int64_t seconds)
{
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm parts {};
    // A time whose year does not fit std::tm has no calendar form; the bare newline still ends the
    // line that print() began.
    if (!gmtime_r(&time, &parts))
        return "\n";
    char buffer[512];
    // The time is shown in UTC: 0 seconds gives "01-Jan-1970 12:00:00 AM".
    const size_t length
        = strftime_l(buffer, sizeof buffer, "%d-%b-%Y %I:%M:%S %p\n", &parts, cLocale());
    return std::string(buffer, length);
}

std::string formatOrEmpty(const char* format, va_list args) OV_PRINTF_FORMAT(1, 0);
// A null format stands for "no text"; rethrowPendingError() reaches this on purpose through
// addErrorTrace().
std::string formatOrEmpty(const char* format, va_list args)
{
    return format ? vformatString(format, args) : std::string();
}

// Raises code with text as aspect aspectIndex: 0 the details, 1 the user's
// message, 2 both.
int raiseText(
    int code, int severity, int aspectIndex, const std::string& location, const std::string& text)
{
    OVError* registry = OVError::instance();
    OVErrDetails error;
    // The time 0 asks for the registry's default stamp or, without one, keeps the moment at which
    // error was constructed.
    registry->fillDetails(error, code, severity, text, aspectIndex, 0, location);
    return registry->raise(error);
}

} // namespace

// ===========================================================================
// Status arithmetic
// ===========================================================================

int severityOf(int status)
{
    // The bounds keep the quotient below OVSeverityCount; a status outside them, negative ones
    // included, counts as severity 0.
    if (status < 0 || status > OVSeverityCount * OVSeverityFactor - 1)
        return 0;
    return status / OVSeverityFactor;
}

bool isErrorStatus(int status)
{
    if (status >= 0)
        return severityOf(status) > OVSeverityNone;
    // A negative status carries no severity of its own, so the newest pending error decides; with
    // none pending its severity is taken as 0.
    return OVError::instance()->pendingSeverity() > OVSeverityNone;
}

bool isFatalErrorStatus(int status)
{
    // Same scheme as isErrorStatus() with a higher bar: a warning is an error but not a fatal one.
    if (status >= 0)
        return severityOf(status) > OVSeverityWarning;
    return OVError::instance()->pendingSeverity() > OVSeverityWarning;
}

int currentStatus()
{
    return OVError::instance()->pendingStatus();
}

// ===========================================================================
// Formatting
// ===========================================================================

std::string vformatString(const char* format, va_list args)
{
    if (!format)
        return std::string();
    std::string buffer(512, '\0');
    for (;;) {
        // vsnprintf uses up the list it is given and a second pass may follow, so each attempt
        // works on its own copy.
        va_list attempt;
        va_copy(attempt, args);
        const int length = std::vsnprintf(&buffer[0], buffer.size(), format, attempt);
        va_end(attempt);
        // A C99 formatter reports the full length of any output; a negative
        // result is a conversion failure that no larger buffer would cure.
        if (length < 0)
            return std::string();
        // The reported length leaves out the closing zero: 511 characters fit the first 512 bytes,
        // while 512 do not and lead to a second pass with 513.
        if (static_cast<size_t>(length) < buffer.size()) {
            // Cuts the text at its first zero character, so a "%c" given 0 ends the result there
            // although length counts on past it.
            buffer.resize(std::strlen(buffer.c_str()));
            return buffer;
        }
        buffer.assign(static_cast<size_t>(length) + 1, '\0');
    }
}

std::string formatString(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = vformatString(format, args);
    va_end(args);
    return text;
}

// ===========================================================================
// Locations, tracing and raising
// ===========================================================================

std::string& errorLocation(std::string& out, const char* file, int line)
{
    const char* name = file ? file : "";
    for (const char* p = name; *p; ++p) {
        if (*p == '/' || *p == '\\')
            name = p + 1;
    }
    out = formatString("%s:%d", name, line);
    return out;
}

std::string errorLocationText(const char* file, int line)
{
    std::string location;
    return errorLocation(location, file, line);
}

int addErrorTrace(const std::string& location, const char* format, ...)
{
    OVError* registry = OVError::instance();
    if (!registry->hasPendingError())
        return 0;
    va_list args;
    va_start(args, format);
    const std::string text = formatOrEmpty(format, args);
    va_end(args);
    // The newline starts each trace text on its own line within aspect 0. An empty text stays
    // empty, so that addTrace() then appends only the location.
    registry->addTrace(text.empty() ? text : "\n" + text, 0, location);
    return currentStatus();
}

int raiseError(int code, int severity, const std::string& location, const std::string& details)
{
    // Only the details take the text; the user's message stays at the registry's default.
    return raiseText(code, severity, 0, location, details);
}

// The raisers below format and end their argument list before they raise:
// a raise may throw, and a thrown error must not skip va_end.
int raiseInternalError(int code, const std::string& location, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string text = formatOrEmpty(format, args);
    va_end(args);
    return raiseError(code, OVSeverityInternal, location, text);
}

int raiseWarning(int code, const std::string& location, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string text = formatOrEmpty(format, args);
    va_end(args);
    return raiseError(code, OVSeverityWarning, location, text);
}

int raiseUserError(int code, const std::string& location, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string text = formatOrEmpty(format, args);
    va_end(args);
    // Index 2 fills both aspects, so pendingErrorMessage() returns this text instead of the
    // default message.
    return raiseText(code, OVSeverityUser, 2, location, text);
}

// The reference leads into the newest pending error, or to the default message when none is
// pending. Copy the text before that error is popped or its message is changed.
const std::string& pendingErrorMessage()
{
    return OVError::instance()->pendingAspect(1);
}

int setPendingErrorMessage(const char* format, ...)
{
    OVError* registry = OVError::instance();
    if (!registry->hasPendingError())
        return 0;
    va_list args;
    va_start(args, format);
    const std::string text = formatOrEmpty(format, args);
    va_end(args);
    // Replaces the user's message and leaves the details alone; the error is printed again with
    // the new text.
    registry->setPendingAspect(text, 1);
    return registry->pendingStatus();
}

void rethrowPendingError(const std::string& location)
{
    addErrorTrace(location, nullptr);
    OVErrDetails pending;
    // Throws a copy, while the registry's own entry stays pending for the code that catches it.
    if (OVError::instance()->pendingCopy(pending))
        throw pending;
    // With nothing pending, the exception being handled is passed on. The call must then come from
    // within a catch block, because a bare throw without an active exception ends the program
    // through std::terminate.
    throw;
}

// ===========================================================================
// OVErrCode
// ===========================================================================

OVErrCode::OVErrCode(int code, const std::string& name, const std::string& description)
    : m_code(code)
    , m_name(name)
    , m_description(description)
{
}

OVErrCode::~OVErrCode() = default;

void OVErrCode::dump(std::FILE* stream, int indent) const
{
    if (!stream)
        return;
    // The level is held between 0 and 100, so a negative one cannot turn into a huge size and the
    // padding never exceeds 400 blanks.
    const std::string blanks(static_cast<size_t>(std::clamp(indent, 0, maxDumpIndent)) * 4, ' ');
    std::fprintf(stream, "%sOVErrCode Object:\n", blanks.c_str());
    std::fprintf(stream, "%s code = %d\n", blanks.c_str(), m_code);
    std::fprintf(stream, "%s name = %s\n", blanks.c_str(), m_name.c_str());
    std::fprintf(stream, "%s description = %s\n", blanks.c_str(), m_description.c_str());
}

// ===========================================================================
// OVErrDetails
// ===========================================================================

OVErrDetails::OVErrDetails()
{
    clear();
}

OVErrDetails::OVErrDetails(const OVErrDetails& other) = default;

OVErrDetails& OVErrDetails::operator=(const OVErrDetails& other)
{
    if (&other == this)
        return *this;
    m_details[0] = other.m_details[0];
    m_details[1] = other.m_details[1];
    m_code = other.m_code;
    m_severity = other.m_severity;
    m_time = other.m_time;
    m_location = other.m_location;
    return *this;
}

OVErrDetails::~OVErrDetails() = default;

void OVErrDetails::clear()
{
    m_details[0].clear();
    m_details[1].clear();
    m_code = OVErrC_ok;
    m_severity = OVSeverityNone;
    // A new or cleared record carries the current time, which fillDetails() leaves in place when
    // it has no other stamp to set.
    m_time = OVClock::nowSeconds();
    m_location.clear();
}

const std::string& OVErrDetails::aspect(int index) const
{
    if (index == 0 || index == 1)
        return m_details[index];
    // Index 2 means "both" only for setting and appending; reading it gives an empty text, as any
    // other index outside 0 and 1 does.
    return emptyText();
}

void OVErrDetails::setAspect(const std::string& text, int index)
{
    if (index == 0 || index == 1)
        m_details[index] = text;
    else if (index == 2)
        m_details[0] = m_details[1] = text;
}

void OVErrDetails::appendAspect(const std::string& text, int index)
{
    if (index == 0 || index == 1) {
        m_details[index] += text;
    } else if (index == 2) {
        m_details[0] += text;
        m_details[1] += text;
    }
}

void OVErrDetails::appendLocation(const std::string& location)
{
    // Locations line up in the order of the traces: "a.cpp:10" followed by a trace from "b.cpp:20"
    // reads "a.cpp:10, b.cpp:20".
    m_location += ", ";
    m_location += location;
}

std::ostream& OVErrDetails::print(std::ostream& out) const
{
    // The details hold only the number; name and description are looked up while printing, so a
    // number without an entry shows as MissingCode.
    const OVErrCode& code = OVError::instance()->errorCode(m_code);
    out << " OVError Code (" << code.name() << ") at " << entryTimeText(m_time);
    out << "  \"" << code.description() << "\"\n";
    for (int index = 0; index < 2; ++index) {
        if (!m_details[index].empty())
            out << "  Aspect " << std::to_string(index) << ": " << m_details[index] << '\n';
    }
    out << "  Location: " << m_location << '\n';
    return out;
}

// ===========================================================================
// OVErrHandler
// ===========================================================================

OVErrHandler::OVErrHandler(bool triggerImmediate, bool triggerDelayed, bool manageDeletion)
    : m_triggerImmediate(triggerImmediate)
    , m_triggerDelayed(triggerDelayed)
    , m_manageDeletion(manageDeletion)
{
}

OVErrHandler::~OVErrHandler() = default;

// Answering with the error's own status lets runHandlers() go on to the next handler, unless that
// status is OVErrC_okHandled.
int OVErrHandler::handle(const OVErrDetails& details)
{
    return details.status();
}

// ===========================================================================
// OVError
// ===========================================================================

struct OVError::Impl
{
    // The registry sits below the pointer arrays, which raise their errors
    // through it, so it keeps its lists in standard containers.
    std::deque<std::unique_ptr<OVErrDetails>> m_error; // pending errors, newest at 0
    std::string m_program; // identity of the header line
    std::string m_release;
    std::string m_vendor;
    std::int64_t m_defTime = 0; // stamp for new errors when positive
    std::string m_defaultMessage[2]; // default aspects 0 and 1
    // Streams are not owned; a null entry means that errors of that severity are not printed.
    std::ostream* m_stream[OVSeverityCount] {}; // print stream per severity
    int m_action[OVSeverityCount] {}; // actionThrow throws, others return
    std::vector<OVErrHandler*> m_handler; // in order of adding; not owned
    // Held by pointer, so a reference returned by errorCode() stays valid when registering more
    // codes makes the vector grow.
    std::vector<std::unique_ptr<OVErrCode>> m_codes; // entry i has number i
    // Gives errorCode() something to refer to for numbers outside the list.
    OVErrCode m_missingCode { -1, "MissingCode", "Missing error code." };
    // Serialises every operation; recursive because operations call each
    // other and handlers may raise errors while one is reported.
    mutable std::recursive_mutex m_lock;

    // Call with m_lock held: the pointer leads into m_error, and another thread could pop the
    // entry otherwise.
    OVErrDetails* newest() const { return m_error.empty() ? nullptr : m_error.front().get(); }
    std::ostream* streamOf(int severity) const
    {
        return isValidSeverity(severity) ? m_stream[severity] : nullptr;
    }
};

using Lock = std::lock_guard<std::recursive_mutex>;

OVError::OVError()
    : impl(std::make_unique<Impl>())
{
    initialise();
}

OVError::OVError(const std::string& program, const std::string& release, const std::string& vendor)
    : OVError()
{
    // Has to follow the delegated constructor, whose initialise() clears the identity.
    setIdentity(program, release, vendor);
}

OVError::~OVError()
{
    // Takes the first handler afresh on each round, since removeHandler() erases it from the list
    // and deletes it when it manages its deletion.
    while (!impl->m_handler.empty())
        removeHandler(impl->m_handler.front());
}

void OVError::setIdentity(
    const std::string& program, const std::string& release, const std::string& vendor)
{
    Lock lock(impl->m_lock);
    impl->m_program = program;
    impl->m_release = release;
    impl->m_vendor = vendor;
}

const std::string& OVError::program() const
{
    return impl->m_program;
}

const std::string& OVError::release() const
{
    return impl->m_release;
}

const std::string& OVError::vendor() const
{
    return impl->m_vendor;
}

// Puts back the state of a new registry, except that the handlers stay installed. Codes registered
// earlier are dropped and numbering starts again, so a number obtained before this call no longer
// stands for its old entry.
void OVError::initialise()
{
    Lock lock(impl->m_lock);
    impl->m_error.clear();
    impl->m_program.clear();
    impl->m_release.clear();
    impl->m_vendor.clear();
    impl->m_defTime = 0;
    impl->m_defaultMessage[0] = "Error: No details supplied.";
    impl->m_defaultMessage[1] = "Internal program error.";
    // Indexed by severity: only entry 3 throws. The 0 in entry 4 is not actionThrow, so
    // applySeverityAction() returns for it as well.
    static const int defaultActions[OVSeverityCount]
        = { actionReturn, actionReturn, actionReturn, actionThrow, 0 };
    for (int severity = 0; severity < OVSeverityCount; ++severity) {
        impl->m_stream[severity] = severity == OVSeverityNone ? nullptr : &std::cerr;
        impl->m_action[severity] = defaultActions[severity];
    }
    impl->m_codes.clear();
    // Fills entry 0 at once, so the first code registered afterwards gets number 1.
    impl->m_codes.push_back(std::make_unique<OVErrCode>(0, "OVErrC_ok", "Success."));
}

int OVError::registerErrorCode(const std::string& name, const std::string& description)
{
    Lock lock(impl->m_lock);
    // The number is the index the new entry is about to take. Reading the size and adding the
    // entry under one lock keeps two threads from getting the same number. Names are not compared,
    // so registering one twice yields two numbers.
    const int code = static_cast<int>(impl->m_codes.size());
    impl->m_codes.push_back(std::make_unique<OVErrCode>(code, name, description));
    return code;
}

const OVErrCode& OVError::errorCode(int code) const
{
    Lock lock(impl->m_lock);
    if (code < 0 || code >= static_cast<int>(impl->m_codes.size()))
        return impl->m_missingCode;
    return *impl->m_codes[static_cast<std::size_t>(code)];
}

int OVError::codeCount() const
{
    Lock lock(impl->m_lock);
    return static_cast<int>(impl->m_codes.size());
}

int OVError::raise(const OVErrDetails& details)
{
    {
        Lock lock(impl->m_lock);
        // Stores a copy in front of older errors, so the caller's object may go once raise() ends.
        impl->m_error.push_front(std::make_unique<OVErrDetails>(details));
    }
    // This call may throw the error; it is then still pending, and the line below is not reached.
    notifyErrorHandlers();
    // Reads the newest entry again, because a handler may have raised or popped an error in the
    // meantime.
    return pendingStatus();
}

// Offers the newest error to the handlers that wanted accepts, the latest added first, and stops
// at the first one that answers OVErrC_okHandled. The result says only whether that happened; the
// error stays pending, and popping it is left to the caller.
template <class Pred> bool OVError::runHandlers(Pred wanted)
{
    // Handlers run on a snapshot and without the lock: a handler may raise,
    // trace or wait for another thread that is raising.
    std::vector<OVErrHandler*> handlers;
    OVErrDetails details;
    {
        Lock lock(impl->m_lock);
        if (!impl->newest())
            return false;
        // The handlers see this copy, so a trace that one of them adds does not appear in the
        // details passed to the next.
        details = *impl->newest();
        // The snapshot holds bare pointers: a handler has to stay alive until the run is over,
        // even if it is removed from the registry meanwhile.
        handlers.assign(impl->m_handler.begin(), impl->m_handler.end());
    }
    for (auto it = handlers.rbegin(); it != handlers.rend(); ++it) {
        if (wanted(**it) && (*it)->handle(details) == OVErrC_okHandled)
            return true;
    }
    return false;
}

// An error that a handler reports as handled is neither printed nor thrown, and the answer is 0;
// the entry itself is not popped here.
int OVError::notifyErrorHandlers()
{
    if (!hasPendingError())
        return 0;
    if (runHandlers([](const OVErrHandler& h) { return h.triggerImmediate(); }))
        return 0;
    {
        Lock lock(impl->m_lock);
        // Looked up again after the handlers ran without the lock, since one of them may have
        // popped the error or raised another.
        const OVErrDetails* error = impl->newest();
        if (!error || error->status() == OVErrC_okHandled)
            return 0;
        printPendingLocked();
    }
    return applySeverityAction();
}

int OVError::applySeverityAction()
{
    OVErrDetails error;
    if (!pendingCopy(error))
        return 0;
    // Any action other than actionThrow leads to a plain return of the status.
    if (action(error.severity()) == actionThrow)
        throw error;
    return error.status();
}

// Runs one group of handlers on the newest error, chosen by the flag, and does not itself print,
// throw or pop. When none of them handles the error, the answer is the pending status as it stands
// after the run.
int OVError::notifyDelayedHandlers(bool immediate)
{
    if (!hasPendingError())
        return OVErrC_ok;
    const bool handled = runHandlers([immediate](const OVErrHandler& h) {
        return immediate ? h.triggerImmediate() : h.triggerDelayed();
    });
    return handled ? OVErrC_okHandled : pendingStatus();
}

bool OVError::handlePendingError(int status)
{
    if (!isError(status) || !hasPendingError())
        return false;
    // The result is ignored on purpose of the flow below: the error is popped once the delayed
    // handlers had their turn, even if none reported it as handled.
    runHandlers([](const OVErrHandler& h) { return h.triggerDelayed(); });
    // Removes one entry, the newest at this point; older errors stay pending.
    popPendingError();
    return true;
}

OVErrDetails& OVError::fillDetails(OVErrDetails& details, int code, int severity,
    const std::string& text, int aspectIndex, std::int64_t time, const std::string& location) const
{
    Lock lock(impl->m_lock);
    details.setCode(code);
    details.setSeverity(severity);
    // Both defaults go in first, so the aspect that aspectIndex leaves out still has a text. An
    // empty text replaces its default too, and an index outside 0 to 2 leaves both defaults
    // standing.
    details.setAspect(impl->m_defaultMessage[0], 0);
    details.setAspect(impl->m_defaultMessage[1], 1);
    details.setAspect(text, aspectIndex);
    // A positive time wins over m_defTime; without either, the details keep the time they already
    // had.
    if (time > 0)
        details.setTime(time);
    else if (impl->m_defTime > 0)
        details.setTime(impl->m_defTime);
    details.setLocation(location);
    return details;
}

void OVError::addTrace(const std::string& text, int aspectIndex, const std::string& location)
{
    Lock lock(impl->m_lock);
    OVErrDetails* error = impl->newest();
    if (!error)
        return;
    if (!text.empty())
        error->appendAspect(text, aspectIndex);
    if (!location.empty())
        error->appendLocation(location);
    // Prints the whole error again, so each trace yields a fuller entry on the stream of its
    // severity.
    printPendingLocked();
}

void OVError::setPendingAspect(const std::string& text, int aspectIndex)
{
    Lock lock(impl->m_lock);
    OVErrDetails* error = impl->newest();
    if (!error)
        return;
    error->setAspect(text, aspectIndex);
    printPendingLocked();
}

// Expects the caller to hold the lock. print() takes it once more, which works only because the
// mutex is recursive.
void OVError::printPendingLocked() const
{
    const OVErrDetails* error = impl->newest();
    if (!error)
        return;
    if (std::ostream* out = impl->streamOf(error->severity()))
        print(*out);
}

// Hands out the registry's own entry, so changes made through the pointer reach the pending error.
// The pointer is good only until that entry is popped or initialise() clears the list; where
// another thread may do that, use pendingCopy().
OVErrDetails* OVError::pendingDetails() const
{
    Lock lock(impl->m_lock);
    return impl->newest();
}

bool OVError::pendingCopy(OVErrDetails& out) const
{
    Lock lock(impl->m_lock);
    const OVErrDetails* error = impl->newest();
    if (!error)
        return false;
    // The copy is made under the lock and stays usable after the entry is popped; without a
    // pending error out is left untouched.
    out = *error;
    return true;
}

bool OVError::hasPendingError() const
{
    Lock lock(impl->m_lock);
    return impl->newest() != nullptr;
}

int OVError::pendingStatus() const
{
    Lock lock(impl->m_lock);
    const OVErrDetails* error = impl->newest();
    return error ? error->status() : 0;
}

int OVError::pendingCode() const
{
    Lock lock(impl->m_lock);
    const OVErrDetails* error = impl->newest();
    return error ? error->code() : OVErrC_ok;
}

int OVError::pendingSeverity() const
{
    Lock lock(impl->m_lock);
    const OVErrDetails* error = impl->newest();
    return error ? error->severity() : 0;
}

const std::string& OVError::pendingAspect(int index) const
{
    Lock lock(impl->m_lock);
    if (const OVErrDetails* error = impl->newest())
        return error->aspect(index);
    // With nothing pending the default texts answer, so index 1 reads "Internal program error."
    // after initialise().
    if (index == 0 || index == 1)
        return impl->m_defaultMessage[index];
    return emptyText();
}

int OVError::pendingCount() const
{
    Lock lock(impl->m_lock);
    return static_cast<int>(impl->m_error.size());
}

int OVError::popPendingError()
{
    Lock lock(impl->m_lock);
    // Popping with nothing pending does nothing and gives the same answer.
    if (!impl->m_error.empty())
        impl->m_error.pop_front();
    return OVErrC_ok;
}

void OVError::addHandler(OVErrHandler* handler)
{
    if (!handler) {
        // Raised before the lock is taken, because raising runs handlers and those must run
        // without it.
        raiseInternalError(OVErrC_Assert, OV_HERE, "%s", "Assertion Failed: nentry != nullptr");
        return;
    }
    Lock lock(impl->m_lock);
    // The end of the list is where runHandlers() starts, so this handler is asked before the
    // earlier ones. Duplicates are kept: a handler added twice is asked twice.
    impl->m_handler.push_back(handler);
}

int OVError::removeHandler(OVErrHandler* handler)
{
    {
        Lock lock(impl->m_lock);
        const auto position = std::find(impl->m_handler.begin(), impl->m_handler.end(), handler);
        // A handler that is not in the list is neither touched nor deleted.
        if (position == impl->m_handler.end())
            return OVErrC_ok;
        impl->m_handler.erase(position);
    }
    // The block above has released its lock, so a managed handler's destructor does not run under
    // it.
    if (handler->manageDeletion())
        delete handler;
    return OVErrC_ok;
}

// A valid severity sets its own stream, OVSeverityCount sets every one, and other values change
// nothing. The stream stays the caller's and has to outlive its use here; null turns printing off.
void OVError::setStream(std::ostream* stream, int severity)
{
    Lock lock(impl->m_lock);
    if (isValidSeverity(severity)) {
        impl->m_stream[severity] = stream;
    } else if (severity == OVSeverityCount) {
        for (std::ostream*& each : impl->m_stream)
            each = stream;
    }
}

std::ostream* OVError::stream(int severity) const
{
    Lock lock(impl->m_lock);
    return impl->streamOf(severity);
}

int OVError::action(int severity) const
{
    Lock lock(impl->m_lock);
    // An unknown severity gets the returning action, so an error that carries one is not thrown.
    return isValidSeverity(severity) ? impl->m_action[severity] : actionReturn;
}

std::ostream& OVError::print(std::ostream& out) const
{
    Lock lock(impl->m_lock);
    // Program "P", release "1.0" and vendor "V" give the line "P (1.0) - V". Without a program
    // name the whole line is left out, even if the other two are set.
    if (!impl->m_program.empty()) {
        out << impl->m_program;
        if (!impl->m_release.empty())
            out << " (" << impl->m_release << ")";
        if (!impl->m_vendor.empty())
            out << " - " << impl->m_vendor;
        out << '\n';
    }
    // Only the newest error is printed; dump() is what lists the older ones as well.
    if (const OVErrDetails* error = impl->newest())
        error->print(out);
    return out;
}

void OVError::dump(std::ostream& out, int indent) const
{
    std::lock_guard<std::recursive_mutex> lock(impl->m_lock);
    OVDump d("OVError", out, indent);
    for (int i = 0; i < static_cast<int>(impl->m_error.size()); ++i) {
        // Printed into a text first, so that OVDump can align the lines of the entry as one value
        // under "error[0]", "error[1]" and so on, the newest first.
        std::ostringstream entry;
        impl->m_error[static_cast<std::size_t>(i)]->print(entry);
        d.add("impl->m_error", entry.str(), i);
    }
    OV_DUMP(d, impl->m_program);
    OV_DUMP(d, impl->m_release);
    OV_DUMP(d, impl->m_vendor);
    OV_DUMP(d, impl->m_defTime);
    d.addArray("impl->m_defaultMessage", impl->m_defaultMessage);
    d.addArray("impl->m_action", impl->m_action);
    for (int i = 0; i < static_cast<int>(impl->m_handler.size()); ++i) {
        std::ostringstream handler;
        // Dumped at level 0, because the writer puts its own indent before each line of the value.
        impl->m_handler[static_cast<std::size_t>(i)]->dump(handler, 0);
        d.add("impl->m_handler", handler.str(), i);
    }
}

} // namespace Omvari
