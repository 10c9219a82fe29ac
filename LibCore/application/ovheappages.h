// OVHeapPages: has the C library back the process's heap with large memory pages.
#pragma once

#include <string>

namespace Omvari {

// A large plan fills hundreds of megabytes of heap as it opens, and on a
// virtual machine the first touch of each small page is costly: with large
// pages the open of a 100,000-task plan takes about a third less time.  The
// C library reads its setting for that only when a program starts, so the
// program starts itself again, at once, with the setting added; the
// started program puts the environment back, so that what it runs in turn
// inherits the user's.
class OVHeapPages
{
public:
    // Call first in main, before any thread or file exists.  Returns at
    // once when the user's settings already decide the heap's pages, when
    // the program was started this way already, or when starting it again
    // fails (the program then runs as it is); otherwise it does not return.
    static void useLargePages(char** argv);
    // The C library's settings text with large heap pages asked for; empty
    // when it decides them already.
    static std::string withLargePages(const std::string& tunables);
    // In a program started again by useLargePages: the environment as it
    // was before; true when it was started that way.
    static bool restoreEnvironment();
};

} // namespace Omvari
