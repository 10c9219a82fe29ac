// The plan-file round trip the file fuzz targets and the reader's property test share: any
// input ends in a database or an error, and a database it reads writes a text that reads back.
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

// What became of one plan text on its way through the reader and back.
struct RoundTrip
{
    bool read = false; // the reader accepted the text
    std::string written; // the text written from what it read
    bool readsBack = false; // the reader accepted that text
};

// Reads the text as a plan file into a new Database, resolves its specs as
// an open does, writes it and reads the written text into a second one.
template <class Database> RoundTrip roundTripOf(const std::string& text)
{
    RoundTrip trip;
    Database db;
    trip.read = readInto(db, text);
    dropPendingErrors();
    if (!trip.read)
        return trip;
    // Opening a plan resolves its specs' inheritance, whose copies are bounded.
    try {
        db.resolveAllSpecs(true);
    } catch (const Omvari::OVErrDetails&) {
    }
    dropPendingErrors();
    trip.written = writeOf(db);
    dropPendingErrors();
    Database again;
    trip.readsBack = readInto(again, trip.written);
    dropPendingErrors();
    return trip;
}

// The fuzz targets' entry: the input follows the magic line; aborts when a
// plan that was read writes a text that does not read back.
template <class Database> int roundTrip(const uint8_t* data, size_t size)
{
    const std::string text
        = "OVDatabase:7685\n" + std::string(reinterpret_cast<const char*>(data), size);
    const RoundTrip trip = roundTripOf<Database>(text);
    if (trip.read && !trip.readsBack) {
        std::fprintf(stderr, "a written plan does not read back\n");
        std::abort();
    }
    return 0;
}

} // namespace OvFuzz
