// Fixture of the people and working-hours dialogs: a plan on a file in a fresh folder, the
// "dd/mm/yy" date form, a fixed clock and a hook that lets the user manage ten people.
#pragma once

#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/diary/plan/diaryfunctions.h"
#include "AppOmvariDiary/diary/worktime/resource.h"
#include "AppOmvariDiary/qt/base/diaryqtdata.h"
#include "LibCore/base/ovclock.h"
#include "LibCore/error/overror.h"
#include "LibCore/ptrarray/ovptrarray.h"
#include "LibDatabase/db/storage/ovdbindex.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovlocale.h"
#include "LibGui/qt/kernel/ovquestionsqt.h"
#include "tests/LibDate/zonescope.h"
#include "tests/common/paramstorescope.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

namespace ResourcePlanTest {

using namespace Omvari;

// As the project product's hook: the plan's first ten resources.
class TenResources : public DiaryFunctions
{
public:
    void getResources(Diary& plan, OVPtrArray<Resource>& out) override
    {
        for (int i = 0; i < plan.getResourceCount() && i < 10; ++i)
            out.add(plan.getResourceAt(i));
    }
};

// Answers every message box with its first or second button, and every
// choice from a list, and keeps what each asked, as "title: text".
class ScriptedAnswers : public OVQuestionsQt
{
public:
    ScriptedAnswers() { install(this); }
    ~ScriptedAnswers() override { install(nullptr); }

    std::string messageBox(const std::string& title, const OVQuestionText& text, const std::string&,
        const std::string& spec1, const std::string& spec2, const std::string&, const std::string&,
        const QIcon&, QWidget*) override
    {
        asked.push_back(title + ": " + text.joined());
        return yes || spec2.empty() ? spec1 : spec2;
    }

    // Keeps "title: label [items] offered" and picks the item of index pick.
    QString inputItem(QWidget*, const QString& title, const QString& label,
        const QStringList& items, int current, bool, bool* ok) override
    {
        asked.push_back(title.toStdString() + ": " + label.toStdString() + " ["
            + items.join(QLatin1Char('|')).toStdString() + "] "
            + items.value(current).toStdString());
        if (ok)
            *ok = pick != cancelPick;
        return items.value(pick >= 0 ? pick : current);
    }

    static constexpr int offeredPick = -1;
    static constexpr int cancelPick = -2;
    bool yes = false; // the first button, else the second
    int pick = offeredPick; // the item chosen from a list, or one of the two above
    std::vector<std::string> asked;
};

// A day of March 2026 in universal time; the 2nd is a Monday.
inline OVDate march(int day, int hour = 0)
{
    return OVDate(2026, 2, day - 1, hour, 0, 0, 0, 0);
}

class ResourcePlan : public ::testing::Test
{
protected:
    void SetUp() override
    {
        OVClock::setFixed(march(2, 8).toTimeT() * 1000000);
        m_savedFormat = OVLocale::instance().getDateFormatIndex();
        OVLocale::instance().setDateFormat(0); // "dd/mm/yy"
        ASSERT_TRUE(m_dir.isValid());
        m_settings = std::make_unique<ParamStoreScope>(path("settings.ini"));
        m_plan = std::make_unique<Diary>();
        ASSERT_EQ(m_plan->openWritable(path("plan.ovp"), true, "", false, false, false, "", true),
            OVErrC_ok);
        m_data.loadIcons();
    }

    void TearDown() override
    {
        if (m_plan) {
            EXPECT_EQ(m_plan->close(), OVErrC_ok);
        }
        m_plan.reset();
        while (OVError::instance()->hasPendingError())
            OVError::instance()->popPendingError();
        OVLocale::instance().setDateFormat(m_savedFormat);
        OVClock::clearFixed();
    }

    std::string path(const char* name) const
    {
        return QDir(m_dir.path()).filePath(QString::fromLatin1(name)).toStdString();
    }

    // A committed resource of the name.
    Resource* addResource(const std::string& name)
    {
        auto* resource = new Resource();
        resource->setName(name);
        EXPECT_EQ(m_plan->addObject(resource, m_plan.get(), "R", "", -1, "Add"), OVErrC_ok);
        return resource;
    }

    // The undo captions recorded since the plan opened, oldest first.
    std::vector<std::string> captionsSince(int first) const
    {
        std::vector<std::string> out;
        const OVDBIndex& index = m_plan->getDBIndex();
        for (int i = first; i < index.getTransactionCount(); ++i)
            out.push_back(index.getTransaction(i)->getOperation());
        return out;
    }
    int transactionCount() const { return m_plan->getDBIndex().getTransactionCount(); }

    ZoneScope m_zone { "UTC0" };
    QTemporaryDir m_dir;
    std::unique_ptr<ParamStoreScope> m_settings;
    std::unique_ptr<Diary> m_plan;
    TenResources m_hook;
    DiaryQtData m_data { true, &m_hook };
    int m_savedFormat = 0;
};

} // namespace ResourcePlanTest
