// Fuzzes writing and reading every entry field with arbitrary text: any input ends without a
// crash, a date field refuses every text that gives no date and a duration field every text that
// gives no length, and a text refused by a write leaves the field as it was, its check refusing
// it too.
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/fields/entryfield.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "LibCore/error/overror.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovduration.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace Omvari;

namespace {

void dropPendingErrors()
{
    while (OVError::instance()->hasPendingError())
        OVError::instance()->popPendingError();
}

bool isDateField(const std::string& field)
{
    using namespace EntryField;
    for (const char* name : { Start_Time, End_Time, Start_After, Due_Date, Repeat_Start, Repeat_Due,
             Begin_Repeating, Finish_Repeating, Baseline_Start, Baseline_End })
        if (field == name)
            return true;
    return false;
}

bool isDurationField(const std::string& field)
{
    return field == EntryField::Duration || field == EntryField::Baseline_Duration;
}

// Whether the field's check must refuse text, a text other than the field's own.
bool mustRefuse(const std::string& field, const std::string& text)
{
    if (isDateField(field))
        return OVDate::readTyped(text).isNull();
    if (isDurationField(field))
        return !OVDuration::isEnteredText(text);
    return false;
}

// A number field never holds an infinite value or none.
bool holdsNoNumber(const DiaryEntry& entry)
{
    for (const char* field : { EntryField::Priority, EntryField::Complete }) {
        const std::string text = entry.getFieldText(field, std::string());
        if (text.find("inf") != std::string::npos || text.find("nan") != std::string::npos)
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

// The first byte picks the entry type letter; the rest is the text written
// to every field of an entry and of its parent.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 512)
        return 0;
    static const char types[] = { 'T', 'A', 'J', 'P', 'D', 'O' };
    const char type = types[data[0] % sizeof(types)];
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);

    Diary plan;
    try {
        DiaryEntry* parent = nullptr;
        DiaryEntry* entry = nullptr;
        if (isError(plan.createEntry(nullptr, std::string(), -1, &parent)) || !parent
            || isError(plan.createEntry(parent, std::string(), -1, &entry)) || !entry)
            std::abort();
        entry->setEntryType(type);
        for (DiaryEntry* written : { entry, parent }) {
            for (const char* field : EntryField::All) {
                const std::string before = written->getFieldText(field, std::string());
                std::string message;
                const bool accepted = written->checkFieldValue(field, std::string(), text, message);
                if (accepted && text != before && mustRefuse(field, text))
                    std::abort();
                const int status = written->setFieldText(field, std::string(), text);
                if (status == OVErrC_InvalidValue
                    && (accepted || written->getFieldText(field, std::string()) != before))
                    std::abort();
            }
            if (holdsNoNumber(*written))
                std::abort();
        }
    } catch (const OVErrDetails&) {
    }
    dropPendingErrors();
    return 0;
}
