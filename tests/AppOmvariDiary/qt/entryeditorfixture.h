// The entry editor tests' fixture: a plan in a folder of its own, the editor run on its entries.
#pragma once

#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/entry/entryspent.h"
#include "AppOmvariDiary/diary/entry/entrytime.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/diary/worktime/resource.h"
#include "AppOmvariDiary/diary/worktime/timetype.h"
#include "AppOmvariDiary/qt/base/diaryqtdata.h"
#include "AppOmvariDiary/qt/editor/diaryentryqt.h"
#include "AppOmvariDiary/qt/editor/ui_diaryentryqt.h"
#include "LibCore/base/ovclock.h"
#include "LibCore/error/overror.h"
#include "LibDatabase/db/spec/ovobjectspec.h"
#include "LibDatabase/qt/ovdbmanagerqt.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/date/ovduration.h"
#include "LibDate/dateset/ovdateset.h"
#include "LibDate/dateset/ovdatesetentry.h"
#include "LibGui/qt/dialogs/ovsloteditqt.h"
#include "LibGui/qt/kernel/ovslotqt.h"
#include "LibGui/qt/widgets/ovcomboboxqt.h"
#include "LibGui/qt/widgets/ovformqt.h"
#include "LibGui/qt/widgets/ovtexteditqt.h"
#include "LibGui/qt/widgets/ovtreewidgetqt.h"
#include "tests/LibGui/qt/guitest.h"
#include "tests/LibGui/qt/recorders.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace Omvari;

inline OVDate at(int day, int hour, int minute = 0)
{
    return OVDate(2024, 2, day, hour, minute, 0, 0, 0);
}

inline std::vector<std::string> comboTexts(const QComboBox* combo)
{
    std::vector<std::string> out;
    for (int i = 0; i < combo->count(); ++i)
        out.push_back(combo->itemText(i).toStdString());
    return out;
}

inline bool contains(const std::vector<std::string>& list, const std::string& text)
{
    return std::find(list.begin(), list.end(), text) != list.end();
}

// A plan saved in a folder of its own, so that every commit is an undo step.
class EntryEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        OVClock::setFixed(at(4, 8).toTimeT() * 1000000);
        ASSERT_TRUE(m_dir.isValid());
        const std::string file = m_dir.path().toStdString() + "/plan.ovp";
        ASSERT_EQ(plan.openWritable(file, true, "", false, false, false, "", true), OVErrC_ok);
        anna = addResource("Anna Müller", OVDate());
        data.setUser(anna);
        // Entries carry their fields as variables of the plan's usual spec.
        ASSERT_NE(plan.findObjectSpec("Default"), nullptr);
        defaultSpec = plan.findObjectSpec("Default")->getId();
    }
    void TearDown() override
    {
        if (plan.isLoaded())
            plan.close();
        OVClock::clearFixed();
        while (OVError::instance()->hasPendingError())
            OVError::instance()->popPendingError();
    }

    int addResource(const std::string& name, const OVDate& end)
    {
        auto* resource = new Resource();
        resource->setName(name);
        resource->setEndDate(end);
        EXPECT_EQ(plan.addObject(resource, &plan, "R", "", -1, ""), OVErrC_ok);
        return resource->getId();
    }

    int add(char type, const std::string& title, int parent = -1, int specId = -1)
    {
        if (specId < 0)
            specId = defaultSpec;
        DiaryEntry* entry = nullptr;
        EXPECT_EQ(plan.createEntry(
                      parent >= 0 ? plan.getEntry(parent) : nullptr, std::string(), specId, &entry),
            OVErrC_ok);
        entry->setEntryType(type);
        entry->getProps()->setTitle(title);
        // As the command that creates an entry ends its edit.
        EXPECT_EQ(entry->updateVariables(), OVErrC_ok);
        return entry->getId();
    }
    DiaryEntry& entry(int id) { return *plan.getEntry(id); }

    // Recalculated and committed, so that the stored form is settled: a
    // later recalculation changes nothing that an edit did not.
    void settle()
    {
        // As a reload (undo) would complete the resources' calendars.
        ASSERT_EQ(plan.ensureWorkTimeType(), OVErrC_ok);
        // The plan's periodic step, which the end of every edit and the
        // window's cycle run, gives new top-level entries its defaults.
        ASSERT_EQ(plan.OVDatabase::recalculate(), OVErrC_ok);
        ASSERT_EQ(plan.recalculate(), OVErrC_ok);
        ASSERT_EQ(plan.recalculate(), OVErrC_ok);
        ASSERT_EQ(plan.commitTransaction("Setup"), OVErrC_ok);
    }

    // The entry's stored form.
    std::string entryText(int id)
    {
        std::ostringstream out;
        EXPECT_EQ(entry(id).serialise(nullptr, &out, std::string(), 0), OVErrC_ok);
        return out.str();
    }

    // Runs act on the editor once it is shown modally; a dialog that act
    // leaves open is cancelled, so that no test can hang on it.
    int edit(int id, int itemId, const std::function<void(DiaryEntryQt&)>& act, bool isNew = false,
        const OVSlotQt& caller = OVSlotQt())
    {
        OvTest::answerModal([this, act](QWidget* widget) {
            auto* editor = qobject_cast<DiaryEntryQt*>(widget);
            ASSERT_NE(editor, nullptr) << widget->metaObject()->className();
            shown = true;
            act(*editor);
            if (editor->isVisible() && !editor->isClosing()) {
                boxes.pressCaption = "Yes";
                editor->cancel_pressed();
            }
        });
        shown = false;
        return DiaryEntryQt::editEntry(&plan, &data, id, itemId, isNew, caller, nullptr);
    }

    // The user's typing in a field of the details form.
    static void type(DiaryEntryQt& editor, const char* field, const std::string& text)
    {
        editor.titleform_modified(QString::fromLatin1(field), QString::fromStdString(text));
    }

    // Types text key by key over a field's text, then leaves the field.
    static void typeKeys(QWidget* line, const std::string& text)
    {
        line->setFocus(Qt::TabFocusReason);
        QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(line, QString::fromStdString(text));
        QTest::keyClick(line, Qt::Key_Tab);
    }
    // typeKeys into a field of the details form; leaving it reports its text once more.
    static void typeKeys(DiaryEntryQt& editor, const char* field, const std::string& text)
    {
        typeKeys(editor.form().variableForm->findItem(field)->fieldWidget(), text);
    }

    QTemporaryDir m_dir;
    OvTest::TempParams params;
    OvTest::BoxRecorder boxes;
    Diary plan;
    DiaryQtData data { true, nullptr };
    int anna = -1;
    int defaultSpec = -1;
    bool shown = false; // the editor was shown
};

} // namespace
