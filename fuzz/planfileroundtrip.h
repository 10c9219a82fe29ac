// The plan-file round trip the file fuzz targets share: any input ends in a
// database or an error, and a database it reads writes a text that reads back.
#pragma once

#include "LibCore/error/overror.h"
#include "LibDatabase/db/database/ovdatabase.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

namespace OvFuzz {

inline void dropPendingErrors()
{
    while (Omvari::OVError::instance()->hasPendingError())
        Omvari::OVError::instance()->popPendingError();
}

inline bool readInto(Omvari::OVDatabase& db, const std::string& text)
{
    std::istringstream in(text);
    try {
        return !Omvari::isError(db.readDatabaseStream(in, false, false));
    } catch (const Omvari::OVErrDetails&) {
        return false;
    }
}

inline std::string writeOf(Omvari::OVDatabase& db)
{
    std::ostringstream out;
    try {
        db.writeDatabaseStream(out, 0, false, std::string());
    } catch (const Omvari::OVErrDetails&) {
    }
    return out.str();
}

// Reads the input as a plan file into a new Database, resolves its specs,
// writes it and reads the text back into a second one; aborts when that fails.
template <class Database> int roundTrip(const uint8_t* data, size_t size)
{
    const std::string text
        = "OVDatabase:7685\n" + std::string(reinterpret_cast<const char*>(data), size);
    Database db;
    const bool read = readInto(db, text);
    dropPendingErrors();
    if (!read)
        return 0;
    // Opening a plan resolves its specs' inheritance, whose copies are bounded.
    try {
        db.resolveAllSpecs(true);
    } catch (const Omvari::OVErrDetails&) {
    }
    dropPendingErrors();
    const std::string written = writeOf(db);
    dropPendingErrors();
    Database again;
    if (!readInto(again, written)) {
        std::fprintf(stderr, "a written plan does not read back\n");
        std::abort();
    }
    dropPendingErrors();
    return 0;
}

} // namespace OvFuzz
