// OVDatabase: opening and creating plan files, replay, reload, merge of newer copies and import.
#include "LibDatabase/db/database/ovdatabase.h"

#include "LibCore/error/overror.h"
#include "LibCore/fileutils/ovfileio.h"
#include "LibCore/fileutils/ovfileutils.h"
#include "LibCore/textstr/ovfieldtext.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibDatabase/db/database/ovdatabase_p.h"
#include "LibDatabase/db/database/ovdbmanager.h"
#include "LibDatabase/db/object/ovdbcodes.h"
#include "LibDatabase/db/object/ovdbconstants.h"
#include "LibDatabase/db/object/ovvarspec.h"
#include "LibDatabase/db/script/ovdbscriptbudget.h"
#include "LibDatabase/db/spec/ovquery.h"
#include "LibDatabase/db/spec/ovquerycond.h"
#include "LibDatabase/db/spec/ovqueryfield.h"
#include "LibDatabase/db/storage/ovdbindex.h"
#include "LibDate/date/ovdateparser.h"
#include "LibDate/date/ovlocale.h"
#include "LibDate/date/ovtimezone.h"
#include "LibGui/base/ovscriptprompter.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <fstream>
#include <limits>
#include <sstream>
#include <unordered_map>
#include <utility>

namespace Omvari {

namespace {

const char* const replacedExtension = ".replace";

// Reads the text of the plan file at path from in into db.  A failed read names the
// file in the user's text; a thrown error is thrown on with that text.
int readPlanStream(OVDatabase& db, std::istream& in, const std::string& path)
{
    try {
        if (isError(db.readDatabaseStream(in, false, false))) {
            setPendingErrorMessage("%s contains invalid data.", path.c_str());
            return OV_TRACE();
        }
    } catch (const OVErrDetails&) {
        setPendingErrorMessage("%s contains invalid data.", path.c_str());
        OV_RETHROW();
    }
    return OVErrC_ok;
}

int readPlanFile(OVDatabase& db, const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open())
        return raiseUserError(OVErrC_FileOpen, OV_HERE, "Could not open the file %s", path.c_str());
    return readPlanStream(db, in, path);
}

} // namespace

// ---------------------------------------------------------------------------
// Open and create

int OVDatabase::openDatabase(const std::string& path, bool readOnly, bool create,
    const std::string& templatePath, bool keepPartial, bool loadPartial, bool removeTemporaries,
    bool pullExternals, const std::string& definitionFile, bool continuePastUserErrors,
    bool skipCompanionCheck)
{
    OVDBOpenOptions options;
    options.readOnly = readOnly;
    options.create = create;
    options.templatePath = templatePath;
    options.keepPartial = keepPartial;
    options.loadPartial = loadPartial;
    options.removeTemporaries = removeTemporaries;
    options.pullExternals = pullExternals;
    options.definitionFile = definitionFile;
    options.continuePastUserErrors = continuePastUserErrors;
    options.skipCompanionCheck = skipCompanionCheck;
    return open(path, options);
}

int OVDatabase::open(const std::string& path, const OVDBOpenOptions& options)
{
    try {
        if (impl->m_isLoaded)
            return raiseInternalError(OVErrC_DatabaseAlreadyLoaded, OV_HERE,
                "Database file %s already loaded.", impl->m_storage.fileNames().plan.c_str());
        const std::string expectedType = impl->m_appType;
        impl->m_keptApart = OVKeptApart();
        setFileName(path);
        impl->m_storage.setReadOnly(options.readOnly);
        const std::string& plan = impl->m_storage.fileNames().plan;
        if (plan.empty()) {
            trustCreatedPlan(std::string());
            impl->m_isLoaded = true;
            OV_CHECK(initialise(options.continuePastUserErrors));
            return OVErrC_ok;
        }
        if (directoryExists(plan))
            return raiseUserError(
                OVErrC_FileOpen, OV_HERE, "%s is a folder, not a plan file.", plan.c_str());
        if (!fileExists(plan)) {
            // A read-only open creates nothing.
            if (!options.create || options.readOnly)
                return raiseUserError(
                    OVErrC_FileOpen, OV_HERE, "The file %s does not exist.", plan.c_str());
            if (options.templatePath.empty()) {
                OV_CHECK(
                    createNew(plan, false, options.definitionFile, options.continuePastUserErrors));
                return OVErrC_ok;
            }
            OV_CHECK(copyFile(options.templatePath, plan, false));
            trustCreatedPlan(options.templatePath);
            // A plan made now has no earlier session: what one left under its
            // name goes, as for a plan made without a template.
            OV_CHECK(removeSessionFiles(false, true));
        } else if (!options.skipCompanionCheck && !options.readOnly) {
            OV_CHECK(removeSessionFiles(options.keepPartial, options.removeTemporaries));
        }
        OV_CHECK(openExistingFile(expectedType, options));
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

int OVDatabase::checkPlanFile(const std::string& path, bool keepForOpen)
{
    impl->m_checkedPlan.reset();
    std::unique_ptr<OVDatabase> probe(createDatabase(impl->m_appType));
    std::string digest;
    OV_CHECK(OVFileIO::readDigested(
        path, [&](std::istream& in) { return readPlanStream(*probe, in, path); }, digest));
    const std::string& found = probe->impl->m_appType;
    if (!impl->m_appType.empty() && found != impl->m_appType)
        return raiseUserError(OVErrC_WrongAppType, OV_HERE,
            "%s is not a %s data file (it is a %s data file).", path.c_str(),
            impl->m_appType.c_str(), found.c_str());
    if (keepForOpen && !digest.empty())
        impl->m_checkedPlan.reset(new OVCheckedPlanRead {
            OVDBStorage::companionNames(path).plan, digest, std::move(probe) });
    return OVErrC_ok;
}

void OVDatabase::dropCheckedPlan()
{
    impl->m_checkedPlan.reset();
}

int OVDatabase::readOwnPlanFile(const std::string& plan, std::string& digest)
{
    // Whatever this open reads, the kept read is let go.
    const std::unique_ptr<OVCheckedPlanRead> checked = std::move(impl->m_checkedPlan);
    // By the bytes: a file rewritten in place within its disk's clock tick
    // keeps its size and times.  A read, with no parse.
    digest = checked && checked->file == plan ? OVFileIO::fileDigest(plan) : std::string();
    if (checked && checked->digest == digest && !digest.empty()) {
        try {
            OV_CHECK(takeReadPlan(*checked->read));
        } catch (const OVErrDetails&) {
            discardObjects();
            OV_RETHROW();
        }
        return OVErrC_ok;
    }
    try {
        bool opened = false;
        const int status = OVFileIO::readDigested(
            plan,
            [this, &opened](std::istream& in) {
                opened = true;
                return readDatabaseStream(in, false, true);
            },
            digest);
        if (!opened)
            return OV_TRACE();
        if (isError(status)) {
            setPendingErrorMessage("%s contains invalid data.", plan.c_str());
            discardObjects();
            return OV_TRACE();
        }
    } catch (const OVErrDetails&) {
        setPendingErrorMessage("%s contains invalid data.", plan.c_str());
        discardObjects();
        OV_RETHROW();
    }
    return OVErrC_ok;
}

// The steps of an open once the plan file is there.
int OVDatabase::openExistingFile(const std::string& expectedType, const OVDBOpenOptions& options)
{
    const std::string& plan = impl->m_storage.fileNames().plan;
    std::string digest;
    OV_CHECK(readOwnPlanFile(plan, digest));
    impl->m_storage.notePlanPlace(digest);
    impl->m_blockPlaces.setFile(plan);
    impl->m_isLoaded = true;
    impl->m_lastPartialWrite = OVUpdateCounter::getGlobalCount(true);
    impl->m_lastFullWrite = impl->m_lastPartialWrite;
    impl->m_committedModified = false;
    impl->m_changes.restart(impl->m_lastPartialWrite, {});
    impl->m_committedTexts.clear();
    impl->m_unownedChanges.clear();
    impl->m_refusedStep.clear();

    impl->m_setAside.clear();
    if (options.loadPartial && !options.readOnly)
        OV_CHECK(sortKeptChanges(digest, options.callerAsksAboutKeptApart));
    if (options.loadPartial && hasPartialFile(std::string())) {
        impl->m_storage.takeLeftBase();
        recoverPartialFile();
    } else if (!options.readOnly) {
        OV_CHECK(setUnreplayedFilesAside());
    }
    impl->m_storage.notePartialFileState();
    sayWhatWasSetAside();

    if (!expectedType.empty() && expectedType != impl->m_appType)
        return raiseUserError(OVErrC_WrongAppType, OV_HERE,
            "%s is not a %s data file (it is a %s data file).", plan.c_str(), expectedType.c_str(),
            impl->m_appType.c_str());
    // The content as opened, recovered changes included: they may hold what
    // an import that was refused brought in.
    impl->m_scriptDigest = scriptBearingDigest();
    OV_CHECK(readDefinitionIfGiven(options.definitionFile));
    takeScriptTrustOfFile();
    OV_CHECK(initialiseOpened(options.pullExternals, options.continuePastUserErrors));
    sayWhatIsKeptFromBefore();
    return OVErrC_ok;
}

void OVDatabase::noteKept(std::vector<std::string>& lines, const std::string& owner,
    const std::string& what, const std::string& text, const std::string& why)
{
    if (!why.empty())
        lines.push_back(owner + ", " + what + " \"" + text + "\": " + why);
}

void OVDatabase::collectKeptOf(const OVDBObject& object, std::vector<std::string>& lines) const
{
    std::string name = object.getDisplayName();
    if (name.empty())
        name = object.getFieldTextByName("Title");
    for (int i = 0; i < object.getVariableCount(false); ++i) {
        if (object.getVariableConstraint(i) != OVVarSpec::TypeDate)
            continue;
        const std::string text = object.getVariableValue(i);
        noteKept(lines, name, fieldLabel(object.getVariableTag(i)), text, keptZoneRefusal(text));
    }
    const auto* query = dynamic_cast<const OVQuery*>(&object);
    if (!query)
        return;
    // A run reads the range of each condition and of each column alike (OVQuery::prepare).
    std::vector<std::pair<std::string, const OVQueryCond*>> ranged;
    for (int i = 0; i < query->getConditionCount(); ++i)
        ranged.emplace_back("range ", query->getCondition(i));
    for (int i = 0; i < query->getFieldCount(); ++i)
        ranged.emplace_back(query->getField(i)->getTitle() + " range ", query->getField(i));
    for (const auto& [label, part] : ranged) {
        for (const char* end : { OVDBConst::PromptStart, OVDBConst::PromptEnd }) {
            const std::string text = part->getMapValue(end);
            noteKept(lines, name, label + end, text, keptZoneRefusal(text));
        }
    }
}

// What an open finds is told, not asked: shown where a window is, and on standard error where
// none is, so that an open without a window goes on.  The plan's values are named at each of its
// opens until they are changed; the Preferences' zone is the program's, not the plan's, and is
// named at the first open of a run that finds it.
void OVDatabase::sayWhatIsKeptFromBefore() const
{
    std::vector<std::string> lines;
    for (int position = 0; position < getObjectCount(); ++position) {
        if (const OVDBObject* object = getObjectAt(position))
            collectKeptOf(*object, lines);
    }
    const bool planHolds = !lines.empty();
    static int toldZone = OVZoneLocal; // the Preferences' zone last named in this run
    const int zone = OVLocale::instance().getTimeZone();
    const std::string zoneWhy = toldZone == zone ? std::string() : zoneCodeRefusal(zone);
    noteKept(lines, "Preferences", "Time Zone", timeZoneName(zone, OVZoneKeep), zoneWhy);
    if (lines.empty())
        return;
    if (!zoneWhy.empty())
        toldZone = zone;
    std::string body;
    for (const std::string& line : lines)
        body += (body.empty() ? "" : "\n") + line;
    std::string closing;
    if (planHolds)
        closing = "The plan's values are named each time it opens, until they are changed: a date "
                  "by typing it with a zone the list offers, such as GMT+14, or by clearing it; a "
                  "text by typing it without the zone named here.";
    if (!zoneWhy.empty())
        closing += std::string(planHolds ? " " : "")
            + "The Preferences' Time Zone stays until another is chosen in Preferences.";
    OVScriptPrompter::current().tell("Kept from an earlier version",
        OVQuestionText("These values come from an earlier version. They take effect as they did "
                       "and are kept as they are, but typed now they would be refused:",
            body, closing));
}

int OVDatabase::initialiseOpened(bool pullExternals, bool continuePastUserErrors)
{
    // A received plan read with something that runs is asked about before
    // its set-up, which then runs once as the answer says.  One whose set-up
    // finds something to hold back is asked after it.
    if (impl->m_scriptTrust == ScriptsUndecided && !impl->m_deferScriptTrust
        && !impl->m_scriptDigest.empty())
        decideScriptTrust(impl->m_storage.fileNames().plan);
    int status = OVErrC_ok;
    bool spent = false;
    {
        OVScriptEvaluation::Allowance allowance(OVScriptEvaluation::openBudget());
        // Recovered changes are never replaced by an external copy, and a
        // read-only plan never writes its file.
        if (pullExternals)
            status = this->pullExternals(!impl->m_storage.isReadOnly() && !isModified());
        if (!isError(status))
            status = initialise(continuePastUserErrors);
        spent = allowance.isSpent();
    }
    if (spent)
        warnCalculationsCut();
    OV_CHECK(status);
    OV_CHECK(askScriptTrust(continuePastUserErrors));
    return OVErrC_ok;
}

// The changes of a session that was never closed.  A replay that fails
// leaves its error pending and the open goes on; the file is kept aside
// rather than deleted, so that nothing recorded in it is lost.
void OVDatabase::recoverPartialFile()
{
    int status = OVErrC_ok;
    try {
        status = loadPartialFile(true);
    } catch (const OVErrDetails&) {
        status = currentStatus();
    }
    if (!isError(status) || severityOf(status) == OVSeverityWarning || impl->m_storage.isReadOnly())
        return;
    // None of the steps of the index is in the plan now.
    std::string aside;
    int status2 = OVErrC_ok;
    try {
        status2 = impl->m_storage.setLeftFilesAside(OVDBConst::DamagedExtension, aside);
    } catch (const OVErrDetails&) {
        status2 = currentStatus();
    }
    // A failure is reported with the replay's error; the open goes on.
    if (isError(status2) || aside.empty())
        return;
    noteSetAside("The unsaved changes recorded for " + impl->m_storage.fileNames().plan
        + " could not be recovered: the plan opens as it was last saved.  The record of them is "
          "kept in "
        + aside + ".");
}

// Kept changes go back only into the plan they were made on, known by the
// digest of its bytes: where another file has its name (the plan edited
// elsewhere, another plan of that name on another stick), both are kept,
// the file as it is and the changes apart, for the plan they were made on
// and as a copy for the user.  Changes kept apart for this plan come back.
// A file that names no plan (written by the version before) is replayed as
// before.
int OVDatabase::sortKeptChanges(const std::string& digest, bool callerAsks)
{
    OVDBStorage& storage = impl->m_storage;
    if (digest.empty())
        return OVErrC_ok;
    if (storage.hasPartialFile(std::string())) {
        std::string text;
        bool exists = false;
        int read = OVErrC_ok;
        try {
            read = storage.readPartialFile(text, exists);
        } catch (const OVErrDetails&) {
            read = currentStatus();
        }
        // A file that cannot be read is the replay's to say and set aside.
        if (isError(read)) {
            while (OVError::instance()->hasPendingError())
                OVError::instance()->popPendingError();
            return OVErrC_ok;
        }
        std::string saving;
        const std::string recorded = recordedPlanOf(text, &saving);
        storage.notePlanRecorded(recorded);
        // A session killed in a save holds the plan it was saving, or the
        // one before.
        if (recorded.empty() || recorded == digest || saving == digest || !keptStepsWait())
            return OVErrC_ok;
        OV_CHECK(keepChangesApart(recorded, callerAsks));
    }
    bool taken = false;
    OV_CHECK(storage.takeBackKeptFor(digest, taken));
    if (taken)
        storage.notePlanRecorded(digest);
    return OVErrC_ok;
}

// Whether a replay would put anything over the plan file: steps no full
// save holds, or saved steps undone or redone since.
bool OVDatabase::keptStepsWait()
{
    OVDBIndex& index = impl->m_storage.index();
    int status = OVErrC_ok;
    try {
        status = index.read();
    } catch (const OVErrDetails&) {
        status = currentStatus();
    }
    // An index that cannot be read leaves the replay to say so.
    if (isError(status)) {
        while (OVError::instance()->hasPendingError())
            OVError::instance()->popPendingError();
        return true;
    }
    const int lastSave = index.getLastSave();
    return lastSave <= 0 || lastSave < index.getTransactionCount() || index.savedStepsChanged();
}

namespace {

// A path for the copy of a plan with changes kept for another file, in the
// folder of new plans: one that names no file yet.
std::string keptCopyPath(const std::string& plan)
{
    const std::string name = fileNamePart(plan);
    const std::string stem = removeExtension(name) + " (kept changes)";
    std::string copy = OVDBManager::makeDatabasePath(stem + extensionPart(name));
    for (int n = 2; fileExists(copy) || directoryExists(copy); ++n)
        copy = OVDBManager::makeDatabasePath(stem + " " + std::to_string(n) + extensionPart(name));
    return copy;
}

} // namespace

const OVKeptApart& OVDatabase::keptApart() const
{
    return impl->m_keptApart;
}

int OVDatabase::keepChangesApart(const std::string& recorded, bool callerAsks)
{
    OVDBStorage& storage = impl->m_storage;
    const std::string plan = storage.fileNames().plan;
    std::string copy = keptCopyPath(plan);
    // The copy reads the kept files where they are, before they move.
    bool fromBase = false;
    if (!writeKeptCopy(copy, fromBase))
        copy.clear();
    OVKeptApart& kept = impl->m_keptApart;
    OV_CHECK(storage.keepApartFor(recorded, kept.aside));
    kept.copy = copy;
    kept.text = "Unsaved changes to " + plan
        + " were kept by an earlier session, but the file now at " + plan
        + " is not the plan they were made on: it was changed since (on another computer, or by "
          "another program), or it is another plan of that name.  They were not put into it: it "
          "opens as it is, and they are put back into the plan they were made on when that plan "
          "is opened here again.";
    if (!copy.empty() && fromBase)
        kept.text += "  A copy of the plan they were made on, with them, was written to " + copy
            + ", to open and save elsewhere.";
    else if (!copy.empty())
        kept.text += "  A copy of the file now there with them put into it was written to " + copy
            + ", to open and save elsewhere.";
    else
        kept.text += "  No copy of the plan with them could be written; they are kept in "
            + kept.aside + ".";
    if (!callerAsks)
        noteSetAside(kept.text);
    return OVErrC_ok;
}

// The plan those kept changes were made on, as far as the files hold it:
// the base copy of their session (the plan as it opened it) with every done
// step, else the file now at the name with them.  Read apart, without
// touching the kept files; false when it could not be written.
bool OVDatabase::writeKeptCopy(const std::string& copy, bool& fromBase) const
{
    const std::string& plan = impl->m_storage.fileNames().plan;
    const OVDBStorage::FileNames left = OVDBStorage::companionNames(plan);
    std::unique_ptr<OVDatabase> kept(createDatabase(impl->m_appType));
    int status = OVErrC_ok;
    fromBase = fileExists(left.base);
    try {
        kept->setFileName(plan);
        kept->impl->m_storage.setReadOnly(true);
        if (fromBase)
            kept->impl->m_storage.setBaseFile(left.base);
        status = readPlanFile(*kept, kept->impl->m_storage.committedSource());
        if (!isError(status)) {
            kept->impl->m_isLoaded = true;
            status = kept->loadPartialFile(false);
        }
        // A partial-change file that broke off gives its whole steps.
        if (!isError(status) || severityOf(status) == OVSeverityWarning) {
            kept->setFileName(std::string());
            kept->impl->m_storage.setReadOnly(false);
            status = kept->exportDatabase(copy, nullptr, false);
        }
    } catch (const OVErrDetails&) {
        status = currentStatus();
    }
    if (!isError(status))
        return true;
    while (OVError::instance()->hasPendingError())
        OVError::instance()->popPendingError();
    return false;
}

// The steps of a partial-change file that is not replayed are none of this
// session's: appended to, it would mix them with this session's steps under
// the same numbers, and a later replay would bring them back.
int OVDatabase::setUnreplayedFilesAside()
{
    std::string aside;
    OV_CHECK(impl->m_storage.setLeftFilesAside(OVDBConst::UnreplayedExtension, aside));
    if (!aside.empty())
        noteSetAside("Unsaved changes that an earlier session left for "
            + impl->m_storage.fileNames().plan
            + " were not put into it: the plan opens as it was last saved.  The record of them is "
              "kept in "
            + aside + ".");
    return OVErrC_ok;
}

int OVDatabase::forgetStepsWithoutBase(bool unreadable)
{
    OVDBStorage& storage = impl->m_storage;
    const std::string plan = storage.fileNames().plan;
    std::string aside;
    if (unreadable)
        OV_CHECK(storage.setBaseAside(aside));
    if (storage.index().getLastSave() <= 0 || storage.committedSource() != plan)
        return OVErrC_ok;
    std::vector<std::string> lost;
    int forgotten = 0;
    OV_CHECK(storage.index().forgetSavedSteps(lost, forgotten));
    if (forgotten == 0 && lost.empty())
        return OVErrC_ok;
    std::string text = unreadable
        ? "The base copy of " + plan + " cannot be read (it is kept in " + aside + ")"
        : "The base copy of " + plan + " is missing";
    text += ": the changes made before its last save can no longer be undone or redone.";
    if (!lost.empty()) {
        text += "  These were undone or redone since that save, and the plan holds them as it "
                "was saved:";
        for (const std::string& caption : lost)
            text += "\n" + caption;
    }
    noteSetAside(text);
    return OVErrC_ok;
}

void OVDatabase::noteSetAside(const std::string& text)
{
    impl->m_setAside.push_back(text);
}

// Told through the prompter, never only the error log: a box where a window is shown, standard
// error where none is.
void OVDatabase::sayWhatWasSetAside()
{
    if (impl->m_setAside.empty())
        return;
    std::string text;
    for (const std::string& each : impl->m_setAside)
        text += (text.empty() ? "" : "\n\n") + each;
    impl->m_setAside.clear();
    OVScriptPrompter::current().tell("Unsaved changes", text);
}

// After a failed read nothing half-read stays in the table.
void OVDatabase::discardObjects()
{
    emptyAllContainers();
    impl->m_object.clear();
}

int OVDatabase::openWritable(const std::string& path, bool create, const std::string& templatePath,
    bool keepPartial, bool loadPartial, bool removeTemporaries, const std::string& definitionFile,
    bool continuePastUserErrors)
{
    OVDBOpenOptions options;
    options.create = create;
    options.templatePath = templatePath;
    options.keepPartial = keepPartial;
    options.loadPartial = loadPartial;
    options.removeTemporaries = removeTemporaries;
    options.pullExternals = true;
    options.definitionFile = definitionFile;
    options.continuePastUserErrors = continuePastUserErrors;
    OV_CHECK(open(path, options));
    return OVErrC_ok;
}

int OVDatabase::openReadOnly(const std::string& path, bool keepPartial, bool loadPartial,
    const std::string& definitionFile, bool continuePastUserErrors)
{
    OVDBOpenOptions options;
    options.readOnly = true;
    options.keepPartial = keepPartial;
    options.loadPartial = loadPartial;
    options.pullExternals = true;
    options.definitionFile = definitionFile;
    options.continuePastUserErrors = continuePastUserErrors;
    OV_CHECK(open(path, options));
    return OVErrC_ok;
}

int OVDatabase::createNew(const std::string& path, bool overwrite,
    const std::string& definitionFile, bool continuePastUserErrors)
{
    try {
        OV_CHECK(checkNotReadOnly());
        if (impl->m_isLoaded)
            return raiseInternalError(OVErrC_DatabaseAlreadyLoaded, OV_HERE,
                "Database file %s already loaded.", impl->m_storage.fileNames().plan.c_str());
        setFileName(path);
        if (!path.empty() && fileExists(path) && !overwrite)
            return raiseUserError(
                OVErrC_FileExists, OV_HERE, "The file %s already exists", path.c_str());
        trustCreatedPlan(std::string());
        OV_CHECK(removeSessionFiles(false, true));
        impl->m_storage.startNewPartialFile();
        impl->m_isLoaded = true;
        OV_CHECK(readDefinitionIfGiven(definitionFile));
        OV_CHECK(initialise(continuePastUserErrors));
        // A new plan goes where the user named it; no later save makes its
        // folder.
        if (!path.empty())
            OV_CHECK(makeDirectory(directoryPart(path), true));
        OV_CHECK(saveDatabase(true, true));
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

int OVDatabase::readDefinitionIfGiven(const std::string& definitionFile)
{
    if (definitionFile.empty())
        return OVErrC_ok;
    OV_CHECK(readDefinitionFile(definitionFile));
    return OVErrC_ok;
}

// ---------------------------------------------------------------------------
// Partial replay and reload

int OVDatabase::loadPartialFile(bool skipSaved)
{
    try {
        OV_CHECK(checkLoaded());
        const std::string& partial = impl->m_storage.fileNames().partial;
        if (impl->m_storage.fileNames().plan.empty() || !fileExists(partial))
            return OVErrC_ok;
        OV_CHECK(impl->m_storage.index().read());
        int status = OVErrC_ok;
        bool replayed = false;
        bool baseUnreadable = false;
        if (skipSaved && impl->m_storage.index().savedStepsChanged()
            && impl->m_storage.committedSource() != impl->m_storage.fileNames().plan)
            status = replayOverBase(replayed, baseUnreadable);
        if (replayed) {
            // Nothing more to replay.
        } else if (impl->m_storage.isReadOnly()) {
            // Read only: the file is neither deleted nor repaired.
            std::ifstream in(partial, std::ios::binary);
            if (!in.is_open())
                return raiseInternalError(
                    OVErrC_CorruptPartial, OV_HERE, "Could not open the file %s", partial.c_str());
            status = readDatabaseStream(in, true, skipSaved);
            if (status == OVErrC_okDelete)
                status = OVErrC_ok;
        } else {
            status = replayPartialFile(skipSaved);
        }
        // The open replays over the plan file: the steps it holds stay
        // undoable only with the base copy.
        if (skipSaved && !impl->m_storage.isReadOnly())
            OV_CHECK(forgetStepsWithoutBase(baseUnreadable));
        // A warning says the file broke off: the whole transactions before
        // the break are applied and count as unsaved.
        if (isError(status) && severityOf(status) != 2)
            return OV_TRACE();
        markModified();
        impl->m_committedModified = true;
        if (isError(status))
            return OV_TRACE();
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

int OVDatabase::reload()
{
    try {
        // Changes not committed are not written first: appended without a
        // caption they would join the newest transaction of the file, and a
        // redo of that transaction would then undo its own changes with them.
        // Undo and redo move the plan to a committed state; they go.
        std::unordered_map<int, int> counters;
        for (const OVDBObject* object : impl->m_object)
            counters[object->getId()] = object->getLastUpdate();

        std::unique_ptr<OVDatabase> fresh;
        std::string source;
        OV_CHECK(readCommittedState(fresh, source));
        OV_CHECK(takeCommittedState(*fresh, source));
        for (OVDBObject* object : impl->m_object) {
            const auto it = counters.find(object->getId());
            if (it != counters.end())
                object->setCounter(it->second);
        }
        impl->m_reloading = true;
        const int status = initialise(true);
        impl->m_reloading = false;
        OV_CHECK(status);
    } catch (const OVErrDetails&) {
        impl->m_reloading = false;
        OV_RETHROW();
    }
    return OVErrC_ok;
}

int OVDatabase::readCommittedState(
    std::unique_ptr<OVDatabase>& fresh, std::string& source, bool* sourceRead) const
{
    if (sourceRead)
        *sourceRead = false;
    fresh.reset(createDatabase(impl->m_appType));
    fresh->setFileName(impl->m_storage.fileNames().plan);
    fresh->impl->m_storage.setReadOnly(impl->m_storage.isReadOnly());
    fresh->impl->m_storage.setBaseFile(impl->m_storage.fileNames().base);
    fresh->impl->m_storage.index() = impl->m_storage.index();
    source = impl->m_storage.committedSource();
    OV_CHECK(readPlanFile(*fresh, source));
    if (sourceRead)
        *sourceRead = true;
    fresh->impl->m_isLoaded = true;
    OV_CHECK(fresh->loadPartialFile(false));
    return OVErrC_ok;
}

int OVDatabase::takeCommittedState(OVDatabase& fresh, const std::string& source)
{
    OV_CHECK(takeContentOf(fresh));
    impl->m_blockPlaces = std::move(fresh.impl->m_blockPlaces);
    impl->m_blockPlaces.setFile(source);
    // An object that the replay brought back (a redone addition) would
    // otherwise count as changed and be written again with the next step,
    // in-place steps included, which no undo passes.
    impl->m_lastPartialWrite = OVUpdateCounter::getGlobalCount(true);
    impl->m_changes.restart(impl->m_lastPartialWrite, {});
    impl->m_committedTexts.clear();
    impl->m_unownedChanges.clear();
    impl->m_refusedStep.clear();
    return OVErrC_ok;
}

// The plan file no longer holds what the done steps make once a step it
// holds was undone, or one it lacks redone, after it was saved: the plan is
// made as an undo makes it, from the base copy and every done step.  A base
// copy that cannot be read leaves its error pending and the replay to the
// plan file (replayed false), which loses only what was undone or redone
// since the save; a partial-change file that broke off gives its whole
// steps, as a replay over the plan file does.
int OVDatabase::replayOverBase(bool& replayed, bool& unreadable)
{
    replayed = false;
    unreadable = false;
    std::unique_ptr<OVDatabase> fresh;
    std::string source;
    int status = OVErrC_ok;
    bool sourceRead = false;
    try {
        status = readCommittedState(fresh, source, &sourceRead);
    } catch (const OVErrDetails&) {
        status = currentStatus();
    }
    if (isError(status) && severityOf(status) != OVSeverityWarning) {
        // Said with what it costs once the replay is done.
        unreadable = !sourceRead;
        if (unreadable)
            OVError::instance()->popPendingError();
        return OVErrC_ok;
    }
    // What the replay set aside of the files, and the index as it left it.
    OVDBStorage& storage = impl->m_storage;
    storage.index() = fresh->impl->m_storage.index();
    if (!fileExists(storage.fileNames().base))
        storage.setBaseFile(std::string());
    for (const std::string& text : fresh->impl->m_setAside)
        noteSetAside(text);
    OV_CHECK(takeCommittedState(*fresh, source));
    replayed = true;
    return status;
}

// Replaces the objects and the header values of this database by those of
// fresh, which was read completely.  The file names, the index and the
// session state stay this database's.
int OVDatabase::takeContentOf(OVDatabase& fresh)
{
    OV_CHECK(fresh.emptyAllContainers());
    OV_CHECK(emptyAllContainers());
    impl->m_object.clear();
    impl->m_discarded.clear();
    for (const OVDBObject* object : fresh.impl->m_object) {
        std::unique_ptr<OVObject> copy(object->clone());
        auto* stored = dynamic_cast<OVDBObject*>(copy.get());
        if (!stored)
            return raiseInternalError(
                OVErrC_DynamicCast, OV_HERE, "%s", "Could not cast to OVDBObject.");
        copy.release();
        stored->setLinks(nullptr, this);
        enterObject(stored, stored->getId());
    }
    OV_CHECK(OVDBObject::copyFrom(fresh));
    attach(nullptr, this);
    const Impl& from = *fresh.impl;
    // The same plan read again: the ids it no longer holds may be given anew.
    if (from.m_uniqueId < impl->m_uniqueId)
        noteIdsGivenAgain(from.m_uniqueId, std::numeric_limits<int>::max());
    impl->m_uniqueId = from.m_uniqueId;
    impl->m_appType = from.m_appType;
    impl->m_comment = from.m_comment;
    impl->m_appFileVersion = from.m_appFileVersion;
    impl->m_featureCount = from.m_featureCount;
    impl->m_databaseFileVersion = from.m_databaseFileVersion;
    impl->m_writeTime = from.m_writeTime;
    impl->m_external.copyFrom(from.m_external);
    OV_CHECK(relinkObjects());
    setLastStructureChange(this);
    return OVErrC_ok;
}

// ---------------------------------------------------------------------------
// Replacement by another plan's text

int OVDatabase::replaceWithFile(const std::string& text)
{
    try {
        OV_CHECK(checkNotReadOnly());
        OV_CHECK(checkLoaded());
        const std::string plan = impl->m_storage.fileNames().plan;
        if (plan.empty())
            return raiseUserError(
                OVErrC_FileName, OV_HERE, "%s", "The plan has no file to replace.");
        const std::string kept = plan + replacedExtension;
        OV_CHECK(renameFile(plan, kept, true));
        int status = OVFileIO::replaceDurably(plan, text);
        if (!isError(status))
            status = close();
        if (!isError(status)) {
            impl->m_replacing = true;
            try {
                status = open(plan, OVDBOpenOptions::reopening());
            } catch (const OVErrDetails&) {
                status = currentStatus();
            }
            impl->m_replacing = false;
        }
        if (!isError(status)) {
            OV_CHECK(deleteFile(kept, false));
            return OVErrC_ok;
        }
        // The failure stays pending and is what the caller gets, also when
        // the previous plan opens again.
        OV_CHECK(restorePreviousPlan(plan, kept));
        OV_TRACE();
        return status;
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
}

// Puts the kept plan file back under its name and opens it again.
int OVDatabase::restorePreviousPlan(const std::string& plan, const std::string& keptFile)
{
    if (impl->m_isLoaded)
        OV_CHECK(close());
    OV_CHECK(renameFile(keptFile, plan, true));
    OV_CHECK(open(plan, OVDBOpenOptions::reopening()));
    return OVErrC_ok;
}

// ---------------------------------------------------------------------------
// Merge of a newer copy

int OVDatabase::mergeNewerData(OVExternalDB* external, bool mayReplace, std::string& message)
{
    try {
        OV_ASSERT(external != nullptr);
        std::string refusal;
        if (!mayReadExternal(*external, refusal)) {
            message += refusal + "\n";
            return OVErrC_ok;
        }
        if (!external->hasNewData())
            return OVErrC_ok;
        std::unique_ptr<OVDatabase> other(createDatabase(impl->m_appType));
        const std::string text = external->takeData();
        std::istringstream in(text);
        int status = OVErrC_ok;
        try {
            status = other->readDatabaseStream(in, false, false);
        } catch (const OVErrDetails&) {
            status = currentStatus();
        }
        if (isError(status))
            return raiseUserError(
                OVErrC_FileInvalid, OV_HERE, "Error reading %s", external->getFileName().c_str());
        const OVDate& theirTime = other->impl->m_writeTime;
        if (!external->isNewer(theirTime, impl->m_writeTime)) {
            external->setPullTime(theirTime);
            return OVErrC_ok;
        }
        if (mayReplace && holdsNothingNewerThan(*external, *other)) {
            message += "Loaded new data file written at " + theirTime.format("%C") + ".\n";
            // Replacing reopens the plan: external belongs to the old list.
            OV_CHECK(replaceWithFile(text));
            impl->m_mergeState = 2;
            return OVErrC_okFileChanged;
        }
        message += "Merged my data with data written at " + theirTime.format("%C") + ".\n";
        impl->m_mergeState = 3;
        const std::string digestBefore = scriptBearingDigest(true);
        OV_CHECK(mergeObjectsOf(*other));
        external->setPullTime(theirTime);
        setLastStructureChange(this);
        OV_CHECK(takeInReceivedScripts(digestBefore, external->getFileName()));
        OV_CHECK(recalculateAll());
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

// Whether the newer copy already took in, or gave us, everything this
// database holds.
bool OVDatabase::holdsNothingNewerThan(const OVExternalDB& external, const OVDatabase& other) const
{
    OVDate theirSync = OVDate::infinite();
    if (const OVExternalDB* theirs = other.findExternalByFile(external.getFileName())) {
        theirSync = theirs->getPullTime();
        if (theirs->getReplaceTime().isValid() && theirs->getReplaceTime() > theirSync)
            theirSync = theirs->getReplaceTime();
    }
    const OVDate& ours = impl->m_writeTime;
    if (ours.isValid() && theirSync.isValid() && ours <= theirSync)
        return true;
    if (!ours.isValid())
        return true;
    return external.getReplaceTime().isValid() && external.getReplaceTime() > ours;
}

// Objects of other that are new here, or changed later there, are taken in;
// a merge never deletes.
int OVDatabase::mergeObjectsOf(const OVDatabase& other)
{
    for (const OVDBObject* theirs : other.impl->m_object) {
        OVDBObject* local = impl->m_object.lookup(theirs->getId());
        if (!local
            || (local->getModifyTime() != theirs->getModifyTime()
                && local->getCreateTime() != theirs->getCreateTime())) {
            OV_CHECK(mergeObject(theirs));
            continue;
        }
        if (local->getModifyTime() == theirs->getModifyTime()
            || !(local->getModifyTime() < theirs->getModifyTime()))
            continue;
        std::ostringstream out;
        OV_CHECK(theirs->writeObject(out, impl->m_appFileVersion));
        std::istringstream in(out.str());
        OV_CHECK(local->readFromStream(in, impl->m_appFileVersion));
    }
    return OVErrC_ok;
}

// ---------------------------------------------------------------------------
// Import

int OVDatabase::importDatabase(const std::string& path, const std::string* text)
{
    try {
        std::unique_ptr<OVDatabase> other(createDatabase(impl->m_appType));
        const std::string digestBefore = scriptBearingDigest(true);
        other->impl->m_deferScriptTrust = true;
        if (!path.empty()) {
            OVDBOpenOptions source;
            source.readOnly = true;
            source.pullExternals = true;
            OV_CHECK(other->open(path, source));
        } else if (text) {
            std::istringstream in(*text);
            OV_CHECK(other->readDatabaseStream(in, false, false));
        }
        OV_CHECK(renumberImported(*other));
        for (OVDBObject* object : other->impl->m_object.takeAll()) {
            object->setLinks(nullptr, this);
            enterObject(object, object->getId());
        }
        OV_CHECK(relinkObjects());
        // Imported content not trusted here as it is counts as received.
        if (!other->mayRunScripts())
            OV_CHECK(
                takeInReceivedScripts(digestBefore, path.empty() ? "The imported text" : path));
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

// Every object takes the next id of this database, in other's table order,
// and every reference inside other follows.  All ids change at once through
// one table of changes, so that a new id that equals an old one still to be
// renamed is never taken for it, and each object is visited once.
int OVDatabase::renumberImported(OVDatabase& other)
{
    const OVDBObjectTable& table = other.impl->m_object;
    const long long first = impl->m_uniqueId;
    const long long count = table.count();
    if (first < 0 || first + count >= std::numeric_limits<int>::max())
        return raiseUserError(
            OVErrC_CorruptDatabase, OV_HERE, "%s", "The imported plan holds ids out of range.");
    OVIdChanges changes;
    changes.reserve(static_cast<size_t>(count));
    int next = impl->m_uniqueId;
    for (const OVDBObject* object : table)
        changes[object->getId()] = next++;
    for (OVDBObject* object : table) {
        object->setId(changes.at(object->getId()), object->getCreateTime());
        // The next partial write carries every imported object, also one
        // whose id stayed the same.
        object->markModified();
        OV_CHECK(object->changeIds(changes));
    }
    impl->m_uniqueId = next;
    markModified();
    return OVErrC_ok;
}

// ---------------------------------------------------------------------------
// Unsaved changes

bool OVDatabase::isModified() const
{
    return hasChangedSince(impl->m_lastFullWrite);
}

bool OVDatabase::needsSave() const
{
    if (isModified())
        return true;
    for (const OVExternalDB* external : impl->m_external) {
        if (external->getLastPushTime() < impl->m_writeTime)
            return true;
    }
    return false;
}

} // namespace Omvari
