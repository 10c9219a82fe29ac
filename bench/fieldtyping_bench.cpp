// Benchmark of typing in the entry editor's notes: one key pressed in notes of 1 MB in 100,000
// lines (at their end and in their middle), printed as a ratio to a key pressed in notes of ten
// short lines, in the real editor shown offscreen; the time is the processor's, as a user's
// machine spends it on the keystroke and the events it posts.
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/qt/base/diaryqtdata.h"
#include "AppOmvariDiary/qt/editor/diaryentryqt.h"
#include "AppOmvariDiary/qt/editor/ui_diaryentryqt.h"
#include "LibCore/error/overror.h"
#include "LibDatabase/db/spec/ovobjectspec.h"
#include "LibGui/qt/widgets/ovtexteditqt.h"
#include "bench/benchparams.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>

using namespace Omvari;

namespace {

// Notes of lines lines of ten bytes each, the line feed included.
std::string notesOf(int lines)
{
    std::string notes;
    notes.reserve(static_cast<std::size_t>(lines) * 10);
    for (int i = 0; i < lines; ++i)
        notes += (i ? "\n" : "") + std::string("note ") + std::to_string(1000 + i % 9000);
    return notes;
}

enum Where {
    AtEnd,
    InMiddle,
};

std::string nameOf(int lines, Where where)
{
    return std::to_string(lines) + " lines, " + (where == AtEnd ? "at the end" : "in the middle");
}

// A plan of one task whose notes are lines long, in a folder of its own, its
// editor open on the notes with the cursor where the user types.
class TypingScene
{
public:
    TypingScene(int lines, Where where)
    {
        const std::string file = m_dir.path().toStdString() + "/plan.ovp";
        if (isError(m_plan.openWritable(file, true, "", false, false, false, "", true)))
            std::abort();
        DiaryEntry* entry = nullptr;
        const OVObjectSpec* spec = m_plan.findObjectSpec("Default");
        if (!spec || isError(m_plan.createEntry(nullptr, std::string(), spec->getId(), &entry)))
            std::abort();
        entry->setEntryType('T');
        entry->getProps()->setTitle("Typed in");
        entry->getProps()->setDetails(notesOf(lines));
        if (isError(entry->updateVariables()) || isError(m_plan.commitTransaction("Setup"))
            || isError(m_plan.beginEdit(entry->getId(), false, -1)))
            std::abort();
        m_editor = std::make_unique<DiaryEntryQt>(&m_plan, entry, &m_data, nullptr);
        if (isError(m_editor->init()))
            std::abort();
        m_editor->show();
        QApplication::setActiveWindow(m_editor.get());
        QApplication::processEvents();
        m_field = m_editor->form().entryDetails;
        m_editor->form().tabWidget->setCurrentWidget(m_editor->form().detailsTab);
        m_field->setFocus(Qt::OtherFocusReason);
        QTextCursor cursor(m_field->document());
        if (where == AtEnd)
            cursor.movePosition(QTextCursor::End);
        else
            cursor.setPosition(m_field->document()->findBlockByNumber(lines / 2).position());
        m_field->setTextCursor(cursor);
        QApplication::processEvents();
        if (!m_field->hasFocus())
            std::abort();
    }
    ~TypingScene()
    {
        m_editor.reset();
        m_plan.close();
        while (OVError::instance()->hasPendingError())
            OVError::instance()->popPendingError();
    }

    // One letter typed, until the events its typing posted are handled.
    void typeKey()
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QApplication::sendEvent(m_field, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QApplication::sendEvent(m_field, &release);
        QApplication::processEvents();
    }

private:
    QTemporaryDir m_dir;
    Diary m_plan;
    DiaryQtData m_data { true, nullptr };
    std::unique_ptr<DiaryEntryQt> m_editor;
    OVTextEditQt* m_field = nullptr;
};

void BM_KeyInNotes(benchmark::State& state)
{
    const int lines = static_cast<int>(state.range(0));
    const Where where = static_cast<Where>(state.range(1));
    TypingScene scene(lines, where);
    // The first key pays for what the field lays out lazily.
    scene.typeKey();
    double& best = bestSeconds().emplace(nameOf(lines, where), 1e9).first->second;
    for (auto _ : state) {
        const double start = processorSeconds();
        scene.typeKey();
        const double seconds = processorSeconds() - start;
        best = std::min(best, seconds);
        state.SetIterationTime(seconds);
    }
}

void printRatio(int lines, Where where, int shortLines)
{
    const auto& taken = bestSeconds();
    const auto large = taken.find(nameOf(lines, where));
    const auto small = taken.find(nameOf(shortLines, AtEnd));
    if (large == taken.end() || small == taken.end())
        return;
    std::printf("a key in %s: %9.3f ms = %8.1fx a key in %d lines (%7.3f ms)\n",
        nameOf(lines, where).c_str(), large->second * 1e3, large->second / small->second,
        shortLines, small->second * 1e3);
}

} // namespace

BENCHMARK(BM_KeyInNotes)
    ->Args({ 10, AtEnd })
    ->Args({ 100000, AtEnd })
    ->Args({ 100000, InMiddle })
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    drawOffScreenUnlessAsked();
    QApplication application(argc, argv);
    const int status = runBenchmarks(argc, argv);
    std::printf("\nBest of the runs (processor time), as ratios to a key in short notes:\n");
    printRatio(100000, AtEnd, 10);
    printRatio(100000, InMiddle, 10);
    return status;
}
