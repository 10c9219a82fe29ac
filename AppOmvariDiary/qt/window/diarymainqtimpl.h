// DiaryMainQt's private record, shared by the files of the window.
#pragma once

#include "AppOmvariDiary/qt/window/diarymainqt.h"
#include "LibDate/date/ovdate.h"
#include "LibObject/object/ovidlist.h"

#include <QIcon>
#include <QPointer>
#include <QTimer>

#include <map>
#include <set>
#include <string>

class QPushButton;
class QWidget;

namespace Omvari {

struct DiaryMainQt::Impl
{
    QIcon m_calcIcon; // the Recalculate button while a recalculation runs
    QIcon m_calcDoneIcon; // the Recalculate button otherwise
    OVIdList m_selected; // entry ids and occurrences (-1: the whole entry), in the order shown
    // The list the rows of m_selected were chosen in (the tree, the Day list, the Summary's list
    // or a results page), whose order an action takes them in; null where the program chose.
    QPointer<QWidget> m_chosenIn;
    // The entry one-row actions and the details pane take: the current row of the view the
    // selection was made in; the first pair of m_selected where that view has no current row.
    OVIdSeq m_current { -1, -1 };
    OVIdList m_pendingEdit; // entries waiting for the entry editor
    int m_calendarUpdateCount = -1; // the plan's change count at the last calendar fill
    OVDate m_calendarHorizon; // how far ahead the last fill put repeating entries' occurrences
    QPushButton* m_sessionButton = nullptr; // in activeBox, once the bars are built
    QTimer m_activeTimer; // drives show_active
    QWidget* m_recalcButton = nullptr;
    QWidget* m_linkButton = nullptr;
    QWidget* m_completeButton = nullptr;
    int m_linkFromId = -1; // the start of a link in progress; -1 for none
    std::size_t m_linkFromMark = 0; // the plan's id mark when the link was started
    double m_splitterPercentage = 0.65; // the tabs' share beside the details
    bool m_detailsView = false; // whether the details pane is shown
    // While Complete runs its tasks' commands: the programs started count for the completion.
    bool m_completing = false;
    int m_startedCompleting = 0; // the programs that the running Complete started
    // The tasks whose completion waits until the programs their commands started end, the
    // number of those programs still running by task, and the tasks whose program failed.
    OVIdList m_completeWhenEnded;
    std::string m_completeFile; // the plan file those tasks belong to
    std::map<int, int> m_programsRunning;
    std::set<int> m_programFailed;
};

} // namespace Omvari
