// OVUndoHistory: the changes that a window can take back or make again, as the toolkit offers them.
#pragma once

#include <string>

namespace Omvari {

// The quick tour offers the last change for undo and redo without knowing
// what holds the changes; the window over the open plan implements this.
// A history with nothing open offers neither.
class OVUndoHistory
{
public:
    OVUndoHistory() = default;
    virtual ~OVUndoHistory();
    OVUndoHistory(const OVUndoHistory&) = delete;
    OVUndoHistory& operator=(const OVUndoHistory&) = delete;

    virtual bool canUndo() const = 0;
    virtual bool canRedo() const = 0;
    // The name of the change that undo would take back, or redo make again.
    virtual std::string undoText() const = 0;
    virtual std::string redoText() const = 0;
    // Status codes; the caller shows a failure.
    virtual int undo() = 0;
    virtual int redo() = 0;
};

} // namespace Omvari
