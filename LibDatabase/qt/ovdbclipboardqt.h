// OVDBClipboardQt: the user's copy, cut and delete commands on the object clipboard, and the change
// of entry type.
#pragma once

#include "LibDatabase/db/database/ovdbclipboard.h"

#include <vector>

class QWidget;

namespace Omvari {

class OVDatabase;
class OVDBObject;

// Refusals (nothing selected, a missing or mandatory object, the user's No,
// a single choice, a cancelled choice) are shown and answer OVErrC_ok; only
// failures of the database answer an error.
class OVDBClipboardQt : public OVDBClipboard
{
public:
    explicit OVDBClipboardQt(OVDatabase* database);
    ~OVDBClipboardQt() override;

    std::ostream& dump(std::ostream& os, int indent) const override;

    // Lets the user pick another entry type among the object's governing
    // spec and the specs inheriting it, and applies it.  The object is
    // already being edited: nothing is begun or committed here.
    static int changeSpec(OVDatabase* database, OVDBObject* object, QWidget* parent);
    // Replaces the clipboard by copies of the objects; the plan is unchanged.
    int copyObject(const std::vector<int>& ids);
    // Removes the objects onto the clipboard in one transaction; cut false is
    // the Delete command.
    int cutObject(const std::vector<int>& ids, bool cut);
};

} // namespace Omvari
