// The private record of the manager window, shared by its source files.
#pragma once

#include "LibDatabase/db/storage/ovlockfile.h"
#include "LibDatabase/qt/ovdbclipboardqt.h"
#include "LibDatabase/qt/ovdbmanagerqt.h"
#include "LibGui/qt/notify/ovnotifylistqt.h"

#include <QLabel>
#include <QTimer>

#include <memory>
#include <string>

namespace Omvari {

struct OVDBManagerQt::Impl
{
    OVDatabase* m_database = nullptr; // not owned
    std::unique_ptr<OVDBClipboardQt> m_dbClipboard; // commands on the database's clipboard
    std::unique_ptr<OVLockFile> m_lockFile; // the lock of the open plan file
    int m_editorsOpen = 0; // entry editors open: each pauses the cycle
    bool m_suspended = false; // the application is suspended: the cycle pauses
    // The save of the application state the program went to while an editor
    // was open, made once the last editor closes; Qt::ApplicationActive: none.
    Qt::ApplicationState m_stateSaveDue = Qt::ApplicationActive;
    bool m_busy = false; // the cycle or its error box runs: further ticks are dropped
    QTimer m_updateTimer; // the cycle, every interval
    QTimer m_recalcTimer; // the poll of the worker's result
    std::unique_ptr<OVNotifyListQt> m_notifyList; // what the cycle found
    std::string m_specFileImport; // schema file read when a file opens
    std::string m_specFileExport; // schema file written when the database closes
    bool m_resolveSpecs = true; // the next cycle resolves every entry type
    bool m_parseQueries = true; // the next cycle parses every stored query
    bool m_queryErrors = false; // the last parse failed
    bool m_startHidden = false; // while false, the start shows the window
    bool m_unattended = false; // an open under way that no window shows asks nothing
    std::string m_saidSaveFailure; // the save failure last shown; empty once a save succeeded
    QLabel* m_readOnlyLabel = nullptr; // in the status bar while the plan's file cannot be written
    OVDBManagerQt* m_nextManager = nullptr;
    OVDBManagerQt* m_prevManager = nullptr;
};

} // namespace Omvari
