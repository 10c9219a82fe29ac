// OVUndoHistory: its destructor, the one out-of-line member that anchors the interface.
#include "LibGui/base/ovundohistory.h"

namespace Omvari {

OVUndoHistory::~OVUndoHistory() = default;

} // namespace Omvari
