// Status codes, the error registry OVError and the propagation idiom.
#pragma once

#include "LibCore/base/ovsingleton.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <iosfwd>
#include <memory>
#include <string>

#define OV_PRINTF_FORMAT(fmtIndex, argIndex) __attribute__((format(printf, fmtIndex, argIndex)))

namespace Omvari {

class OVErrDetails;

// ---------------------------------------------------------------------------
// Status arithmetic.  A status is severity * 100000 + code number; 0 is
// success.  For statuses >= 0 these never touch the registry; a negative
// status stands for the newest pending error.
// ---------------------------------------------------------------------------
constexpr int OVSeverityFactor = 100000;

// The severities, lowest first.  Severities above OVSeverityWarning are
// fatal; by default only OVSeverityInternal is thrown.
constexpr int OVSeverityNone = 0; // no error, whatever the code
constexpr int OVSeverityUser = 1; // the user's mistake; its text is the user's message
constexpr int OVSeverityWarning = 2; // the operation could go on
constexpr int OVSeverityInternal = 3; // a program fault; the user reads "Internal program error."
constexpr int OVSeverityFatal = 4; // the program cannot go on
constexpr int OVSeverityCount = 5;

int severityOf(int status);
bool isErrorStatus(int status);
bool isFatalErrorStatus(int status);
// Every check of every status goes through these two: the common success
// statuses are answered here, the rest out of line.
inline bool isError(int status)
{
    return (status < 0 || status >= OVSeverityFactor) && isErrorStatus(status);
}
inline bool isFatalError(int status)
{
    return (status < 0 || status >= OVSeverityFactor) && isFatalErrorStatus(status);
}
// Status of the newest pending error; 0 when none is pending.
int currentStatus();

// ---------------------------------------------------------------------------
// Formatting by printf rules into a text; never truncates.
// ---------------------------------------------------------------------------
std::string vformatString(const char* format, va_list args) OV_PRINTF_FORMAT(1, 0);
std::string formatString(const char* format, ...) OV_PRINTF_FORMAT(1, 2);

// ---------------------------------------------------------------------------
// Locations and tracing.
// ---------------------------------------------------------------------------
// Writes "name:line" into out, name being the part of file after its last
// '/' or '\'.  Returns out.
std::string& errorLocation(std::string& out, const char* file, int line);
// The same as a value, for OV_HERE.
std::string errorLocationText(const char* file, int line);

// When an error is pending: appends location to its trace and, when the
// formatted text is not empty, a newline and that text to aspect 0.  Returns
// currentStatus(); with nothing pending it changes nothing and returns 0.
// A null format adds no text.
int addErrorTrace(const std::string& location, const char* format, ...) OV_PRINTF_FORMAT(2, 3);

// ---------------------------------------------------------------------------
// Raising.  Each returns the new error's status unless the severity's action
// throws (by default only OVSeverityInternal throws OVErrDetails).  A null format
// gives an empty text.
// ---------------------------------------------------------------------------
int raiseError(int code, int severity, const std::string& location, const std::string& details);
int raiseInternalError(int code, const std::string& location, const char* format, ...)
    OV_PRINTF_FORMAT(3, 4);
int raiseWarning(int code, const std::string& location, const char* format, ...)
    OV_PRINTF_FORMAT(3, 4);
// OVSeverityUser: the formatted text is both the details and the user's message.
int raiseUserError(int code, const std::string& location, const char* format, ...)
    OV_PRINTF_FORMAT(3, 4);

// Aspect 1 (the user text) of the newest pending error, or the default one.
const std::string& pendingErrorMessage();
// Replaces the user text of the newest pending error; returns its status.
// With nothing pending it changes nothing and returns 0.
int setPendingErrorMessage(const char* format, ...) OV_PRINTF_FORMAT(1, 2);

// Throws a copy of the newest pending error after tracing location; with
// nothing pending it rethrows the exception being handled.  Only for use
// inside a catch block (see OV_RETHROW).
[[noreturn]] void rethrowPendingError(const std::string& location);

// ---------------------------------------------------------------------------
// OVErrCode: one registered code.
// ---------------------------------------------------------------------------
class OVErrCode
{
public:
    OVErrCode(int code, const std::string& name, const std::string& description);
    virtual ~OVErrCode();

    // Four indented lines on a C stream (not through the dump writer).
    virtual void dump(std::FILE* stream, int indent) const;

    int code() const { return m_code; }
    const std::string& name() const { return m_name; }
    const std::string& description() const { return m_description; }

private:
    int m_code = -1; // number in the registry's table
    std::string m_name; // "OVErrC_" and a word, the variable's name
    std::string m_description; // the code's message
};

// ---------------------------------------------------------------------------
// OVErrDetails: one raised error; also the exception the registry throws.
// ---------------------------------------------------------------------------
class OVErrDetails
{
public:
    OVErrDetails();
    OVErrDetails(const OVErrDetails& other);
    OVErrDetails& operator=(const OVErrDetails& other);
    virtual ~OVErrDetails();

    virtual void dump(std::ostream& out, int indent) const;

    // Empty aspects, code OVErrC_ok, severity 0, time now, empty location.
    void clear();

    int status() const { return m_severity * OVSeverityFactor + m_code; }
    int code() const { return m_code; }
    int severity() const { return m_severity; }
    std::int64_t time() const { return m_time; }
    void setCode(int code) { m_code = code; }
    void setSeverity(int severity) { m_severity = severity; }
    void setTime(std::int64_t time) { m_time = time; }

    // Index 0 or 1; any other index gives a shared empty text.
    const std::string& aspect(int index) const;
    // Index 0 or 1 replaces (extends) that aspect, 2 both, others nothing.
    void setAspect(const std::string& text, int index);
    void appendAspect(const std::string& text, int index);

    const std::string& location() const { return m_location; }
    void setLocation(const std::string& location) { m_location = location; }
    // Appends ", " and the location.
    void appendLocation(const std::string& location);

    // The error entry, byte for byte as the error log holds it.
    std::ostream& print(std::ostream& out) const;

private:
    std::string m_details[2]; // 0: technical details, 1: text for the user
    int m_code = 0; // code number
    int m_severity = OVSeverityNone; // OVSeverityNone to OVSeverityFatal
    std::int64_t m_time = 0; // raise time, seconds since 1970 UTC
    std::string m_location; // raise site, then ", " and each propagating caller
};

// ---------------------------------------------------------------------------
// OVErrHandler: base of the error handlers installed in the registry.
// ---------------------------------------------------------------------------
class OVErrHandler
{
public:
    OVErrHandler(bool triggerImmediate, bool triggerDelayed, bool manageDeletion);
    virtual ~OVErrHandler();

    virtual void dump(std::ostream& out, int indent) const;
    // Sees the newest pending error.  Answering OVErrC_okHandled stops the
    // notification; the base answers the details' status.
    virtual int handle(const OVErrDetails& details);

    bool enabled() const { return m_enabled; }
    bool triggerImmediate() const { return m_triggerImmediate; }
    bool triggerDelayed() const { return m_triggerDelayed; }
    bool manageDeletion() const { return m_manageDeletion; }

private:
    bool m_enabled = true; // shown by the dump, not consulted
    bool m_triggerImmediate = false; // runs when an error is raised
    bool m_triggerDelayed = false; // runs when delayed handlers are notified
    bool m_manageDeletion = false; // the registry deletes it on removal
};

// ---------------------------------------------------------------------------
// OVError: the process-wide error registry and dispatcher.
//
// Every public operation is serialised by one recursive lock, so the worker
// thread and the GUI thread may raise and trace at the same time.  Handlers
// are called, and exceptions thrown, without the lock held.
// ---------------------------------------------------------------------------
class OVError : public OVSingleton<OVError>
{
public:
    OVError();
    OVError(const std::string& program, const std::string& release, const std::string& vendor);
    ~OVError() override;
    OVError(const OVError&) = delete;
    OVError& operator=(const OVError&) = delete;

    virtual void dump(std::ostream& out, int indent) const;

    void setIdentity(
        const std::string& program, const std::string& release, const std::string& vendor);
    const std::string& program() const;
    const std::string& release() const;
    const std::string& vendor() const;

    // Deletes pending errors and every code, resets identity, default texts,
    // streams and actions, and registers code 0 "OVErrC_ok".
    void initialise();

    // Appends a code; returns its number (the table's size before).
    int registerErrorCode(const std::string& name, const std::string& description);
    // Table entry, or the fallback "MissingCode" for numbers outside it.
    const OVErrCode& errorCode(int code) const;
    int codeCount() const;

    int raise(const OVErrDetails& details);
    int notifyErrorHandlers();
    int applySeverityAction();
    int notifyDelayedHandlers(bool immediate);
    bool handlePendingError(int status);

    OVErrDetails& fillDetails(OVErrDetails& details, int code, int severity,
        const std::string& text, int aspectIndex, std::int64_t time,
        const std::string& location) const;

    // Both act on the newest pending error; with none pending they do nothing.
    void addTrace(const std::string& text, int aspectIndex, const std::string& location);
    void setPendingAspect(const std::string& text, int aspectIndex);

    // Newest pending error.  The pointer and references stay valid until that
    // error is popped.
    OVErrDetails* pendingDetails() const;
    // Copies the newest pending error into out under the lock; false when
    // none is pending.
    bool pendingCopy(OVErrDetails& out) const;
    bool hasPendingError() const;
    int pendingStatus() const;
    int pendingCode() const;
    int pendingSeverity() const;
    const std::string& pendingAspect(int index) const;
    int pendingCount() const;
    int popPendingError();

    void addHandler(OVErrHandler* handler);
    int removeHandler(OVErrHandler* handler);

    // A severity sets its own stream, OVSeverityCount sets all; null prints nothing.
    void setStream(std::ostream* stream, int severity);
    std::ostream* stream(int severity) const;
    int action(int severity) const;

    // Header line (when the program is set) and the newest entry.
    std::ostream& print(std::ostream& out) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;

    // Runs the handlers chosen by wanted on a snapshot of the newest error,
    // newest handler first; true when one answered OVErrC_okHandled.
    template <class Pred> bool runHandlers(Pred wanted);
    void printPendingLocked() const;
};

} // namespace Omvari

// ---------------------------------------------------------------------------
// Propagation idiom.
// ---------------------------------------------------------------------------
// "file.cpp:123" for the current line.
#define OV_HERE (::Omvari::errorLocationText(__FILE__, __LINE__))

// Adds the current location to the pending error's trace; the current status.
#define OV_TRACE() (::Omvari::addErrorTrace(OV_HERE, nullptr))

// Evaluates a status; on error traces and returns the current status.
#define OV_CHECK(expr)                                                                             \
    do {                                                                                           \
        if (::Omvari::isError(expr))                                                               \
            return OV_TRACE();                                                                     \
    } while (0)

// Raises OVErrC_Assert ("Assertion Failed: " and the condition) as an
// internal error and returns its status when the action does not throw.
#define OV_ASSERT(cond)                                                                            \
    do {                                                                                           \
        if (!(cond))                                                                               \
            return ::Omvari::raiseInternalError(                                                   \
                ::Omvari::OVErrC_Assert, OV_HERE, "%s", "Assertion Failed: " #cond);               \
    } while (0)

// Inside catch (const OVErrDetails&): traces and throws the pending error on.
#define OV_RETHROW() (::Omvari::rethrowPendingError(OV_HERE))

// Defines the error code variable name and registers it under its own name
// during static initialisation; a catalogue's codes are registered in the
// order of their definitions.
#define OV_ERROR_CODE(name, description)                                                           \
    int name = ::Omvari::OVError::instance()->registerErrorCode(#name, description)

// The macros above name OVErrC_Assert.
#include "LibCore/error/overrorcodes.h"
