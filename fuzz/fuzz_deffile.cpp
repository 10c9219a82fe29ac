// Fuzzes the definition-file reader: any file ends in blocks or a user error
// with its location, and every block that the writer accepts reads back the same.
#include "LibCore/error/overror.h"
#include "LibDatabase/db/spec/ovdefinitionfile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

using namespace Omvari;

namespace {

// The three values that must survive a write and a second read; the receiver's two unnamed
// arguments are not kept, so they take no part in the comparison.
struct Block
{
    OVDefinitionFile::BlockKind kind;
    std::string name;
    std::string text;
};

// Keeps blocks in the order they are delivered, repeated names included, and answers each with
// OVErrC_ok, so a failing status never starts here.
class Collector : public OVDefinitionReceiver
{
public:
    int applySpecBlock(
        const std::string& name, const std::string& text, const std::string&, int) override
    {
        m_blocks.push_back({ OVDefinitionFile::SpecBlock, name, text });
        return OVErrC_ok;
    }
    int applyQueryBlock(
        const std::string& name, const std::string& text, const std::string&, int) override
    {
        m_blocks.push_back({ OVDefinitionFile::QueryBlock, name, text });
        return OVErrC_ok;
    }
    std::vector<Block> m_blocks;
};

void dropPendingErrors()
{
    while (OVError::instance()->hasPendingError())
        OVError::instance()->popPendingError();
}

// A failure has to come back as a status: an OVErrDetails that escapes the reader ends the run as
// a finding. Blocks delivered before a failure stay in collector.
int readBlocks(const std::string& content, Collector& collector)
{
    std::istringstream in(content);
    try {
        return OVDefinitionFile::read(in, "fuzz.def", collector);
    } catch (const OVErrDetails& error) {
        std::fprintf(stderr, "thrown: %s\n", error.aspect(0).c_str());
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    OVError::instance()->setStream(nullptr, 5);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Collector collector;
    const int status
        = readBlocks(std::string(reinterpret_cast<const char*>(data), size), collector);
    if (isError(status)) {
        const std::string message = OVError::instance()->pendingAspect(0);
        // The compared prefix is the ten characters of the name given to read, with its bracket
        // and colon.
        if (severityOf(status) != 1 || message.compare(0, 10, "(fuzz.def:") != 0) {
            std::fprintf(stderr, "status %d: %s\n", status, message.c_str());
            std::abort();
        }
    }
    // Runs after a failed read too, so blocks delivered before the error are also checked.
    for (const Block& block : collector.m_blocks) {
        std::ostringstream out;
        // The writer may refuse a block; that is no finding, and any error it leaves pending waits
        // for the drain below.
        if (isError(OVDefinitionFile::writeBlock(out, block.kind, block.name, block.text)))
            continue;
        Collector again;
        // Exactly one block must return, since text taken for a block boundary could split it; the
        // count is tested before element 0 is touched.
        if (isError(readBlocks(out.str(), again)) || again.m_blocks.size() != 1
            || again.m_blocks[0].kind != block.kind || again.m_blocks[0].name != block.name
            || again.m_blocks[0].text != block.text) {
            std::fprintf(stderr, "block did not read back:\n%s\n", out.str().c_str());
            std::abort();
        }
    }
    // The error queue outlives this call, and leftovers could be taken for the next input's
    // message.
    dropPendingErrors();
    return 0;
}
