// The shared vocabulary of the object database: file texts, tags, names, language words, settings.
#pragma once

namespace Omvari {
namespace OVDBConst {

// --- Plan file and companion files ------------------------------------------
constexpr char FileHeader[] = "OVDatabase:7685"; // first line of every database text
constexpr char VersionTag[] = "Version"; // the file-version entry
constexpr char TransactionTag[] = "Transaction"; // the transaction entry
constexpr char ObjectTag[] = "O:"; // each stored object is written under it
// A step taken in place records only the fields it changed: the id, each
// field's tag, then a block of the fields' entries, merged into the object
// when the step is replayed.
constexpr char FieldsOfTag[] = "FieldsOf";
constexpr char FieldTag[] = "Field";
constexpr char FieldsTag[] = "F:";
// The plan the steps after it continue, by the digest of the plan file's
// bytes (OVFileIO::fileDigest's): written with the first step of a file and
// after each full save.  A reader that does not know it passes it over.
constexpr char PlanTag[] = "Plan";
// A full save about to put the plan of this digest in place: until the plan
// line that follows its success, the file at the name may be either.
constexpr char SavingTag[] = "Saving";
constexpr char PartialExtension[] = ".bpu"; // partial-change file
constexpr char IndexExtension[] = ".ovdbindex"; // transaction index
constexpr char BaseExtension[] = ".ovdbbase"; // base copy made by a full save
// Companion files an open sets aside: a damaged one, and those of an earlier
// session that it does not replay.
constexpr char DamagedExtension[] = ".damaged";
constexpr char UnreplayedExtension[] = ".aside";
// Followed by the head of the digest of the plan they continue: the files of
// an earlier session kept apart from another file that now has the plan's
// name, put back when their plan is opened again.
constexpr char KeptForPlanExtension[] = ".plan-";
constexpr char NewExtension[] = ".new"; // temporaries of a full save
constexpr char OldExtension[] = ".old";
constexpr char ClipboardExtension[] = ".clp"; // object clipboard file
constexpr char IndexEntryTag[] = "I:"; // line tags of the transaction index
constexpr char IndexTransactionTag[] = "T:";

// --- Container tags, spec names and value lists -----------------------------
constexpr char ObjectSpecContainer[] = "OS"; // the database's object specs
constexpr char QueryContainer[] = "QU"; // the database's stored queries
constexpr char DatabaseContainer[] = "DB"; // the database's own stored part
constexpr char DefaultSpec[] = "Default"; // built-in spec of default objects
constexpr char TopLevelSpec[] = "TopLevel"; // built-in spec of the top-level objects
constexpr char ObjectMember[] = "Object"; // member tag of both built-in specs' child
constexpr char SystemSpec[] = "SYSTEM"; // REFERENCE to a database value list
constexpr char ResourceField[] = "Resource"; // field naming a resource

// --- Object events -----------------------------------------------------------
constexpr char EventCreate[] = "create";
constexpr char EventEdit[] = "edit";
constexpr char EventStartup[] = "startup";
constexpr char EventRecalculate[] = "recalculate";

// --- Markers of variable texts and of definition text ------------------------
constexpr char VariableOpen[] = "$<";
constexpr char VariableClose[] = ">";
constexpr char VariableFormat[] = "%"; // the next character is a format letter
constexpr char VariableParent[] = "^"; // one parent level up
constexpr char ExpressionOpen[] = "$=("; // ends at the matching ")"
constexpr char AssocSeparator[] = ":"; // tag, ":", association
constexpr char VerbatimOpen[] = ">\""; // a script body in definition text
constexpr char VerbatimClose[] = "\"<";
constexpr char SeparatorLine[]
    = "########################################################################";
constexpr char SpecBlockOpen[] = "{";
constexpr char SpecBlockClose[] = "}";
constexpr char QueryBlockOpen[] = "<";
constexpr char QueryBlockClose[] = ">";

// --- Query language ----------------------------------------------------------
constexpr char QueryCondition[] = "Condition";
constexpr char QueryField[] = "Field";
constexpr char QueryPrompt[] = "Prompt";
constexpr char QueryFrom[] = "From";
constexpr char QueryId[] = "ID";
constexpr char QuerySpec[] = "Spec";
constexpr char QueryText[] = "Text";
constexpr char QueryRegex[] = "Regex";
constexpr char QueryEqual[] = "Equal";
constexpr char QueryNotEqual[] = "NotEqual";
constexpr char QueryGreaterThan[] = "GreaterThan";
constexpr char QueryLessThan[] = "LessThan";
constexpr char QueryValue[] = "Value";
constexpr char QueryTitle[] = "Title";
constexpr char QueryRangeType[] = "RangeType";
constexpr char QueryRangeStart[] = "RangeStart";
constexpr char QueryRangeEnd[] = "RangeEnd";
constexpr char QueryRangeDiv[] = "RangeDiv";
constexpr char QueryObjectSpec[] = "ObjectSpec";
constexpr char QueryExact[] = "Exact";
constexpr char PromptStart[] = "Start"; // prompt values a query run receives
constexpr char PromptEnd[] = "End";
constexpr char PromptFormat[] = "Format";

// --- Spec language -----------------------------------------------------------
constexpr char SpecInherits[] = "inherits";
constexpr char SpecBaseOnly[] = "baseOnly";
constexpr char SpecDefunct[] = "defunct";
constexpr char SpecPrivate[] = "private";
constexpr char SpecConstrain[] = "constrain";
constexpr char SpecAuto[] = "auto";
constexpr char SpecEval[] = "eval";
constexpr char SpecInit[] = "init";
constexpr char SpecPrompt[] = "prompt";
constexpr char SpecScript[] = "@Script";
constexpr char SpecShortcut[] = "@Shortcut";
constexpr char ChildOpen[] = "$["; // member tag of a child definition
constexpr char ChildClose[] = "]";
constexpr char SpecNameOpen[] = "${";
constexpr char SpecNameClose[] = "}";
constexpr char Assign[] = "=";
constexpr char ArrayChild[] = "[]";
constexpr char MandatoryArrayChild[] = "[+]";
constexpr char AddCreateArrayChild[] = "[^]";
constexpr char OptionalSingleChild[] = "[-]";

// --- Settings keys and options -----------------------------------------------
constexpr char AutoSaveKey[] = "AutoSave"; // system value, "1" or "0"; default 1
constexpr char BackupsKey[] = "Backups"; // system value, decimal; default 5
constexpr char LastFileKey[] = "LastFile"; // recent plan files, each followed by ";"
constexpr char RecentBookmarkKey[] = "RecentBookmark";
constexpr char NoLastDBRecordOption[] = "noLastDBRecord";
constexpr char NoLastDBLoadOption[] = "noLastDBLoad";

} // namespace OVDBConst
} // namespace Omvari
