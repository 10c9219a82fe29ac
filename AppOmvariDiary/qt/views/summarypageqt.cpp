// The summary page: the score box, the advice and the task list with its relays.
#include "AppOmvariDiary/qt/views/summarypageqt.h"

#include "AppOmvariDiary/diary/display/diarydisplay.h"
#include "AppOmvariDiary/diary/display/entryset.h"
#include "AppOmvariDiary/qt/base/diaryqtdata.h"
#include "AppOmvariDiary/qt/views/tasklistqt.h"
#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibGui/qt/kernel/ovplaintextqt.h"
#include "LibObject/object/ovidlist.h"

#include <QColor>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cstdio>

namespace Omvari {

// The page's widgets, all owned by their Qt parents. The constructor creates them with placeholder
// content, refreshSummary fills the list and the score from one summary, and the task list's
// signals come back out as the page's own once connectTaskList has run.
struct SummaryPageQt::Impl
{
    QFrame* statusArea = nullptr; // the strip above the list
    QFrame* percentFrame = nullptr; // the coloured score box
    QLabel* percentLabel = nullptr; // the score
    QLabel* statusLabel = nullptr; // the advice
    TaskListQt* todayTaskList = nullptr; // what is due, grouped
};

SummaryPageQt::SummaryPageQt(QWidget* parent)
    : QWidget(parent)
    , impl(std::make_unique<Impl>())
{
    setObjectName("SummaryPageQt");
    resize(735, 685);
    setWindowTitle("Form");
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName("verticalLayout");
    layout->setSpacing(3);
    layout->setContentsMargins(3, 3, 3, 3);

    impl->statusArea = new QFrame(this);
    impl->statusArea->setObjectName("statusArea");
    impl->statusArea->setMinimumHeight(40);
    impl->statusArea->setStyleSheet("QFrame { Background\n: white };");
    impl->statusArea->setFrameShape(QFrame::StyledPanel);
    impl->statusArea->setFrameShadow(QFrame::Raised);
    auto* strip = new QHBoxLayout(impl->statusArea);
    strip->setObjectName("horizontalLayout_2");
    strip->setSpacing(10);
    strip->setContentsMargins(3, 3, 3, 3);

    impl->percentFrame = new QFrame(impl->statusArea);
    impl->percentFrame->setObjectName("percentFrame");
    // A starting colour only; showScore replaces the whole style sheet with one for the score.
    impl->percentFrame->setStyleSheet("QFrame { background-color: yellow };");
    impl->percentFrame->setFrameShape(QFrame::StyledPanel);
    impl->percentFrame->setFrameShadow(QFrame::Raised);
    auto* box = new QHBoxLayout(impl->percentFrame);
    box->setObjectName("horizontalLayout_3");
    box->setSpacing(0);
    box->setContentsMargins(3, 3, 3, 3);
    // This text and the advice below it stay until the first showScore.
    impl->percentLabel = new QLabel("Loading...", impl->percentFrame);
    impl->percentLabel->setObjectName("percentLabel");
    box->addWidget(impl->percentLabel);
    strip->addWidget(impl->percentFrame);

    impl->statusLabel = new QLabel("Loading the application data...", impl->statusArea);
    impl->statusLabel->setObjectName("statusLabel");
    impl->statusLabel->setWordWrap(true);
    // The stretch of 1 gives the advice the width that the score box leaves over.
    strip->addWidget(impl->statusLabel, 1);
    layout->addWidget(impl->statusArea);

    impl->todayTaskList = new TaskListQt(this);
    impl->todayTaskList->setObjectName("todayTaskList");
    impl->todayTaskList->setMinimumSize(0, 0);
    // The list takes the spare height, so the strip above does not grow with the window.
    layout->addWidget(impl->todayTaskList, 1);
}

SummaryPageQt::~SummaryPageQt() = default;

std::ostream& SummaryPageQt::dump(std::ostream& os, int indent) const
{
    OVDump d("SummaryPageQt", os, indent);
    return os;
}

// Has to be called once after construction, as the constructor connects nothing. A second call
// would connect every signal again, and each click would then be relayed twice.
int SummaryPageQt::connectTaskList()
{
    TaskListQt* list = impl->todayTaskList;
    list->setTitle("Diary");
    connect(list, &TaskListQt::selected, this, &SummaryPageQt::list_selection);
    connect(list, &TaskListQt::highlight_moved, this, &SummaryPageQt::highlight_moved);
    connect(list, &TaskListQt::display_selected, this, &SummaryPageQt::display_selected);
    connect(list, &TaskListQt::context_menu, this, &SummaryPageQt::context_requested);
    connect(list, &TaskListQt::edit, this, &SummaryPageQt::edit_item);
    connect(list, &TaskListQt::refresh, this, &SummaryPageQt::do_refresh);
    return OVErrC_ok;
}

// One getSummary call supplies the entries, the score and the advice, so the list and the box
// describe the same state. If it fails, OV_CHECK returns before either is touched and the page
// keeps what it showed.
int SummaryPageQt::refreshSummary(
    Diary& plan, const DiaryDisplay& display, const DiaryQtData& data, const OVCalendar& calendar)
{
    EntrySet set;
    double percentage = 0.0;
    std::string advice;
    OV_CHECK(display.getSummary(data.getUser(), calendar, set, percentage, advice, false));
    // The list's own failure is reported by it; the score still shows.
    impl->todayTaskList->setEntrySet(plan, data, set);
    showScore(percentage, advice);
    return OVErrC_ok;
}

void SummaryPageQt::showScore(double percentage, const std::string& advice)
{
    char text[64];
    // Rounds to a whole number, and the doubled percent sign prints one: 72.6 becomes "73%".
    std::snprintf(text, sizeof text, "%.0f%%", percentage);
    impl->percentLabel->setText(QString::fromLatin1(text));
    setWrappedText(impl->statusLabel, QString::fromUtf8(advice.c_str()));
    // Saturation and brightness stay at their maximum, so the score changes only the hue.
    const QColor colour = QColor::fromHsv(scoreHue(percentage), 255, 255, 255);
    impl->percentFrame->setStyleSheet("QFrame { background-color: " + colour.name() + "; }");
}

// Maps 0 to 100 onto the hues from red to green: 0 gives 0 (red), 50 gives 60 (yellow) and 100
// gives 120 (green). The cast drops the fraction, so 33 gives 39. Nothing is clamped, so a score
// outside that range gives a hue outside it too.
int SummaryPageQt::scoreHue(double percentage)
{
    return static_cast<int>(percentage / 100.0 * 120.0);
}

void SummaryPageQt::selectIds(const OVIdList& ids, const OVIdSeq& current)
{
    impl->todayTaskList->selectIds(ids, current);
}

TaskListQt* SummaryPageQt::taskList() const
{
    return impl->todayTaskList;
}

QLabel* SummaryPageQt::percentLabel() const
{
    return impl->percentLabel;
}

QLabel* SummaryPageQt::statusLabel() const
{
    return impl->statusLabel;
}

QFrame* SummaryPageQt::percentFrame() const
{
    return impl->percentFrame;
}

void SummaryPageQt::list_selection(const OVIdList& selected)
{
    // The parameter has the same name as the signal and hides it, so this-> is needed to reach the
    // signal.
    emit this->selected(selected);
}

void SummaryPageQt::context_requested(int id, QPoint pos, QWidget* widget)
{
    // The slot is named differently from the signal it emits, since the page has a context_menu
    // signal of its own.
    emit context_menu(id, pos, widget);
}

void SummaryPageQt::edit_item(int id)
{
    emit edit(id);
}

void SummaryPageQt::do_refresh()
{
    // Only passes the request on; nothing is reloaded here until the receiver calls
    // refreshSummary.
    emit refresh();
}

} // namespace Omvari
