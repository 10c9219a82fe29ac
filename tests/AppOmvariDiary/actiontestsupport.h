// Shared fixture of the planner action tests: a saved plan, a prompter that answers from a
// script of answers, and a manager that records what it hands to the window.
#pragma once

#include "AppOmvariDiary/diary/actions/diaryactionmgr.h"
#include "AppOmvariDiary/diary/actions/diaryactionparam.h"
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/diary/worktime/resource.h"
#include "LibCore/base/ovclock.h"
#include "LibCore/error/overror.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdateslot.h"
#include "LibGui/base/ovprompter.h"
#include "LibObject/object/ovidlist.h"
#include "tests/common/paramstorescope.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace OvActionTest {

using namespace Omvari;

// What the test's prompter was asked, in order.
struct Questions
{
    std::vector<std::string> titles;
    std::vector<std::string> messages; // a list question's parts joined
    std::vector<OVQuestionText> lists; // the list questions, their parts apart
    std::vector<std::vector<int>> listButtons; // the button kinds of each list question
    std::vector<std::vector<int>> buttons; // the button kinds of each other question
    std::deque<int> answers; // answered in order; No once they run out
};

// Answers from a shared script of answers, so that a record may own it.
class AnsweringPrompter : public OVPrompter
{
public:
    explicit AnsweringPrompter(Questions& questions)
        : m_questions(questions)
    {
    }
    int prompt(const std::string& title, const std::string& text, int first, int second,
        int third) override
    {
        m_questions.titles.push_back(title);
        m_questions.buttons.push_back({ first, second, third });
        m_questions.messages.push_back(text);
        if (m_questions.answers.empty())
            return No;
        const int answer = m_questions.answers.front();
        m_questions.answers.pop_front();
        return answer;
    }
    int promptList(const std::string& title, const OVQuestionText& text, int first, int second,
        int third) override
    {
        m_questions.lists.push_back(text);
        m_questions.listButtons.push_back({ first, second, third });
        return OVPrompter::promptList(title, text, first, second, third);
    }

private:
    Questions& m_questions;
};

// A window that records the actions and programs handed to it; a hook
// fails when failHook is set, after running change.
class RecordingMgr : public DiaryActionMgr
{
public:
    RecordingMgr(Diary* plan, Questions& questions)
        : DiaryActionMgr(plan)
        , m_questions(questions)
    {
    }
    int doViewAction(const std::string& action, OVActionParam* param, int entryId, int sequence,
        bool isLast, bool& stop) override
    {
        m_hooks.push_back(action + ":" + std::to_string(entryId));
        if (m_change)
            m_change(action, entryId);
        if (m_failHook)
            return raiseUserError(OVErrC_Error, OV_HERE, "%s", "The window failed.");
        return DiaryActionMgr::doViewAction(action, param, entryId, sequence, isLast, stop);
    }
    void fillParam(DiaryActionParam& param) override
    {
        param.setContext(
            m_selection, OVIdList(), m_userId, OVDateSlot(), new AnsweringPrompter(m_questions));
    }
    int runProgram(const std::string& program, const std::vector<std::string>& arguments) override
    {
        std::vector<std::string> line { program };
        line.insert(line.end(), arguments.begin(), arguments.end());
        m_runs.push_back(line);
        return OVErrC_ok;
    }

    Questions& m_questions;
    OVIdList m_selection; // what fillParam selects
    int m_userId = -1;
    std::vector<std::string> m_hooks; // "action:entry id" per hook call
    std::vector<std::vector<std::string>> m_runs; // program and arguments per run
    std::function<void(const std::string&, int)> m_change;
    bool m_failHook = false;
};

// A plan saved in a folder of its own, so that commits become undo steps.
class ActionPlan : public ::testing::Test
{
protected:
    void SetUp() override
    {
        OVClock::setFixed(OVDate(2024, 2, 4, 8, 0, 0, 0, 0).toTimeT() * 1000000);
        ASSERT_TRUE(m_dir.isValid());
        m_file = QDir(m_dir.path()).filePath("plan.ovp").toStdString();
        // What the user allows is remembered in a settings file of the test's own.
        m_settings = std::make_unique<ParamStoreScope>(settingsFile());
        ASSERT_EQ(plan.openWritable(m_file, true, "", false, false, false, "", true), OVErrC_ok);
    }
    void TearDown() override
    {
        if (plan.isLoaded())
            plan.close();
        OVClock::clearFixed();
        m_settings.reset();
        while (OVError::instance()->hasPendingError())
            OVError::instance()->popPendingError();
    }

    // A new entry under parent; its id, as undo replaces the objects.
    int add(const std::string& title, int parent = -1, char type = 'T')
    {
        DiaryEntry* entry = nullptr;
        EXPECT_EQ(plan.createEntry(
                      parent >= 0 ? plan.getEntry(parent) : nullptr, std::string(), -1, &entry),
            OVErrC_ok);
        entry->getProps()->setTitle(title);
        entry->setEntryType(type);
        return entry->getId();
    }
    DiaryEntry& at(int id) { return *plan.getEntry(id); }
    // The settings file of the test's own, read anew by each start of the program.
    std::string settingsFile() const
    {
        return QDir(m_dir.path()).filePath("settings.ini").toStdString();
    }

    int addResource(const std::string& name)
    {
        auto* resource = new Resource();
        resource->setName(name);
        EXPECT_EQ(plan.addObject(resource, &plan, "R", "", -1, ""), OVErrC_ok);
        return resource->getId();
    }

    // A record selecting the pairs, with the test's prompter.
    std::unique_ptr<DiaryActionParam> record(const std::vector<std::pair<int, int>>& pairs)
    {
        OVIdList selection;
        for (const auto& [id, seq] : pairs)
            selection.add(id, seq);
        return std::make_unique<DiaryActionParam>(
            selection, OVIdList(), -1, OVDateSlot(), new AnsweringPrompter(questions));
    }

    int run(const std::string& action, const std::vector<std::pair<int, int>>& pairs,
        const std::string& outer = std::string())
    {
        return mgr.doAction(action, record(pairs).get(), outer);
    }

    QTemporaryDir m_dir;
    std::unique_ptr<ParamStoreScope> m_settings;
    std::string m_file;
    Diary plan;
    Questions questions;
    RecordingMgr mgr { &plan, questions };
};

} // namespace OvActionTest
