// OVDBTransaction: one recorded transaction of a plan file (number, status, caption).
#pragma once

#include "LibObject/object/ovobject.h"

#include <string>

namespace Omvari {

// Status 0 done, 1 undone, 2 discarded (undone and then left behind by a
// newer transaction, so it can no longer be redone).  A transaction without
// a caption records a change the plan took in place: it is no undo step and
// stays done.
class OVDBTransaction : public OVObject
{
public:
    enum Status { Done = 0, Undone = 1, Discarded = 2 };

    // -1 is the id of a transaction made empty by the class registry.
    explicit OVDBTransaction(int id = -1, const std::string& caption = std::string());
    OVDBTransaction(const OVDBTransaction& other);
    OVDBTransaction& operator=(const OVDBTransaction& other);
    ~OVDBTransaction() override;

    static int create(OVObject** out, const OVObject* source);

    std::ostream& dump(std::ostream& os, int indent) const override;
    // "id", "st", "op", each always written.
    int serialise(
        std::istream* in, std::ostream* out, const std::string& prefix, int flags) override;
    void initClassId() override;

    // The id, a colon and the caption: the value of a "Transaction" entry.
    std::string toText() const;
    // The leading decimal digits of text; 0 when there are none or they
    // overflow an int.
    static int parseId(const std::string& text);

    int getId() const { return m_id; }
    void setId(int id) { m_id = id; }
    int getStatus() const { return m_status; }
    void setStatus(int status) { m_status = status; }
    const std::string& getOperation() const { return m_operation; }
    void setOperation(const std::string& caption) { m_operation = caption; }
    // Whether undo and redo may move it: it has a caption to offer.
    bool isUndoStep() const { return !m_operation.empty(); }

private:
    int m_id = -1; // position in the index
    int m_status = Done;
    std::string m_operation; // the caption offered for undo and redo
};

} // namespace Omvari
