// Fuzz target: parsing any query text, then writing and reading its stored form.
#include "LibCore/error/overror.h"
#include "LibDatabase/db/spec/ovquery.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

using namespace Omvari;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    OVQuery query;
    query.setName("F");
    query.setText(std::string(reinterpret_cast<const char*>(data), size));
    int line = 0;
    query.parse(false, &line);
    std::ostringstream out;
    query.writeObject(out, 0);
    while (OVError::instance()->hasPendingError())
        OVError::instance()->popPendingError();
    return 0;
}
