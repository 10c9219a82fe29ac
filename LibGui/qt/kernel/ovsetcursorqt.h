// OVSetCursorQt: an override cursor for one scope.
#pragma once

class QCursor;

namespace Omvari {

// Shows the cursor until the scope ends, however it ends; scopes nest, so
// an arrow inside a wait scope gives way to the wait cursor again.
class OVSetCursorQt
{
public:
    explicit OVSetCursorQt(const QCursor& cursor);
    virtual ~OVSetCursorQt();
    OVSetCursorQt(const OVSetCursorQt&) = delete;
    OVSetCursorQt& operator=(const OVSetCursorQt&) = delete;
};

} // namespace Omvari
