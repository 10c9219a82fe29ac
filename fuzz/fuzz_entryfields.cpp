// Fuzzes writing and reading every entry field with arbitrary text: any input ends without a
// crash, a date field refuses exactly the texts that give no date, and a duration field exactly
// the texts that give no length.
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
    for (const char* name :
        { Start_Time, End_Time, Start_After, Due_Date, Repeat_Start, Repeat_Due })
        if (field == name)
            return true;
    return false;
}

bool isDurationField(const std::string& field)
{
    return field == EntryField::Duration || field == EntryField::Baseline_Duration;
}

// Whether the field's check should take text.
bool isAcceptable(const std::string& field, const std::string& text)
{
    if (isDateField(field))
        return !OVDate::fromText(text).isNull();
    if (isDurationField(field))
        return OVDuration::isEnteredText(text);
    return true;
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
                written->setFieldText(field, std::string(), text);
                written->getFieldText(field, std::string());
                std::string message;
                const bool accepted = written->checkFieldValue(field, std::string(), text, message);
                if (accepted != isAcceptable(field, text))
                    std::abort();
            }
        }
    } catch (const OVErrDetails&) {
    }
    dropPendingErrors();
    return 0;
}
