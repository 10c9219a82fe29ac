// The entry editor's private record, shared by its frame and its tabs.
#pragma once

#include "AppOmvariDiary/diary/actions/commandconsent.h"
#include "AppOmvariDiary/qt/editor/diaryentryqt.h"
#include "AppOmvariDiary/qt/editor/ui_diaryentryqt.h"
#include "LibDatabase/qt/ovupdatepauseqt.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/date/ovduration.h"

#include <map>
#include <memory>
#include <string>

namespace Omvari {

class Diary;
class DiaryEntry;
class DiaryQtData;

// The command field's key among the refused texts: no field of the entry
// has this name, as the field holds the commands in their editor's lines.
inline constexpr const char* commandLinesTag = "Commands";

struct DiaryEntryQt::Impl
{
    Ui_DiaryEntryQt ui; // the form; its widgets belong to the dialog
    Diary* m_diary = nullptr; // the plan of the entry; not owned
    DiaryEntry* m_entry = nullptr; // locked while edited; null once cancelled
    std::string m_validationMessage; // why the last write (or any variable) failed its check
    DiaryQtData* m_qtData = nullptr; // the calling window's data; not owned
    bool m_moveToRepeat = false; // dates move to the repeat pattern's first occurrence
    OVDuration m_duration; // the entered slot's length when the editor was initialised
    OVDateSlot m_opened; // the entered slot when the editor was initialised
    bool m_modified = false; // the user changed something; Cancel asks
    bool m_detailsTyped = false; // the notes changed since they were last stored
    std::string m_openForm; // the entry as stored before the first fill, unstamped; Cancel compares
    // A text that a field's check refused, and why.
    struct RefusedText
    {
        std::string text;
        std::string reason;
    };
    // The fields whose text was refused, by tag: each shows its text and reason until it is valid.
    std::map<std::string, RefusedText> m_refused;
    // The command field while it is typed in, by its tag: the commands stored when the typing
    // began, which refused lines bring back (lines typed on the way may have been stored).  The
    // form fields store nothing while typed in, so they need none.
    std::map<std::string, std::string> m_editStart;
    std::string m_typedField; // the form field typed in and not yet read, by tag; empty if none
    std::unique_ptr<OVUpdatePauseQt> m_pause; // holds the plan window's cycle while open
    std::unique_ptr<WrittenCommands> m_written; // the commands as the editor opened; OK allows
    bool m_ownStep = true; // OK commits the edit as its own step

    // The one warning line: why each refused text was refused, then message.
    std::string warningText(const std::string& message) const;
};

} // namespace Omvari
