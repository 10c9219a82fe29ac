// OVQueryId: the ids of the objects that made one query result row.
#pragma once

#include "LibObject/object/ovobject.h"

#include <vector>

namespace Omvari {

class OVQueryId : public OVObject
{
public:
    OVQueryId();
    OVQueryId(const OVQueryId& source);
    OVQueryId& operator=(const OVQueryId& source);
    ~OVQueryId() override;

    static int create(OVObject** out, const OVObject* source);

    std::ostream& dump(std::ostream& os, int indent) const override;
    // "i", one line per id in order.
    int serialise(
        std::istream* in, std::ostream* out, const std::string& prefix, int flags) override;
    void initClassId() override;

    int addId(int id);
    // -1 for an index out of range.
    int getId(int index) const;
    int getCount() const;

private:
    std::vector<int> m_id; // object ids in binding order
};

} // namespace Omvari
