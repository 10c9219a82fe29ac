// Fixture of the task dialogs' tests: a plan file of its own in universal time, with the clock
// fixed.
#pragma once

#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/entry/entrytime.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "LibCore/base/ovclock.h"
#include "LibCore/error/overror.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovduration.h"
#include "tests/LibDate/zonescope.h"
#include "tests/LibGui/qt/guitest.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <string>

namespace TaskDialogTest {

using namespace Omvari;

// A date of March 2026 in universal time; the 2nd is a Monday.
inline OVDate march(int day, int hour = 0, int minute = 0)
{
    return OVDate(2026, 2, day - 1, hour, minute, 0, 0, 0);
}

inline OVDuration hours(double count)
{
    return OVDuration(static_cast<int>(count * 3600));
}

// Replaces the field's text as typing does, so that textEdited reaches the dialog
// for every key typed (not for the clearing).
inline void typeInto(QLineEdit* field, const std::string& text)
{
    field->setFocus();
    field->clear();
    QTest::keyClicks(field, QString::fromStdString(text));
}

// The push button of the window with that text.
inline QPushButton* buttonOf(QWidget* window, const QString& text)
{
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

// A new plan file in a folder of its own, opened as the program opens one
// (a "Default" resource, the time type "Work", Monday to Friday 09:00 to
// 17:00), on Sunday 1 March 2026 08:00.
class TaskDialogFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        OVClock::setFixed(march(1, 8).toTimeT() * 1000000);
        m_plan = std::make_unique<Diary>();
        ASSERT_EQ(m_plan->openWritable(
                      QFileInfo(m_params.path()).absoluteDir().filePath("plan.ovp").toStdString(),
                      true, "", false, false, false, "", true),
            OVErrC_ok);
    }
    void TearDown() override
    {
        m_plan->close();
        m_plan.reset();
        while (OVError::instance()->hasPendingError())
            OVError::instance()->popPendingError();
        OVClock::clearFixed();
    }

    // A top-level entry of the type, committed, so that the dialog's change is
    // the last undo step.
    DiaryEntry* addEntry(char type, const std::string& title, const OVDuration& work = OVDuration())
    {
        DiaryEntry* entry = nullptr;
        EXPECT_EQ(m_plan->createEntry(nullptr, std::string(), -1, &entry), OVErrC_ok);
        entry->setEntryType(type);
        entry->getProps()->setTitle(title);
        entry->getTime()->setDuration(work);
        EXPECT_EQ(m_plan->commitTransaction("Add " + title), OVErrC_ok);
        return entry;
    }

    ZoneScope m_zone { "UTC0" };
    OvTest::TempParams m_params;
    std::unique_ptr<Diary> m_plan;
};

} // namespace TaskDialogTest
