// OVDBOpenOptions: what an open of a plan file asks for, by name.
#pragma once

#include <string>

namespace Omvari {

// Every field defaults to the plainest open: writable, of an existing file,
// nothing created, replayed, removed or pulled, the first error stops it.
struct OVDBOpenOptions
{
    // Nothing of the plan's files is written, renamed or deleted.
    bool readOnly = false;
    // A missing plan file is created (from templatePath when given).
    bool create = false;
    std::string templatePath;
    // The partial-change file of an earlier session is not refused: it is
    // replayed with loadPartial, else set aside with its index and base copy.
    bool keepPartial = false;
    // The partial-change file is replayed over the plan.
    bool loadPartial = false;
    // Leftovers of an earlier session are deleted, not refused.
    bool removeTemporaries = false;
    // The plan's external copies are pulled once it is open.
    bool pullExternals = false;
    // Spec and query blocks read once the plan is open; empty for none.
    std::string definitionFile;
    // Only an internal error stops the start-up steps.
    bool continuePastUserErrors = false;
    // The leftovers of an earlier session are not looked at.
    bool skipCompanionCheck = false;
    // Changes kept for another plan than the file now at the name are kept
    // apart from it (OVDatabase::keptApart); the caller asks about them,
    // rather than the open telling of them.
    bool callerAsksAboutKeptApart = false;

    // A plan this session had open, opened again: a partial-change file
    // left goes aside, not in the way, and the full-save temporaries go.
    static OVDBOpenOptions reopening()
    {
        OVDBOpenOptions options;
        options.keepPartial = true;
        options.removeTemporaries = true;
        return options;
    }
};

} // namespace Omvari
