// Fuzzes the expansion of variable references in texts: it ends on any input, and the
// expanded text stays within its bound; a value put into an expression never changes where
// the text after it stands (code, string, comment or regular expression).
#include "LibCore/error/overror.h"
#include "LibDatabase/db/object/ovdbobject.h"
#include "LibDatabase/db/object/ovexpressionliteral.h"
#include "LibDatabase/db/object/ovvariable.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace Omvari;

namespace {

// A parent and a child whose values refer to each other, themselves and a counter.
struct Objects
{
    Objects()
    {
        parent.addVariable(new OVVariable("Up", "p<$<Up>>", true));
        parent.addVariable(new OVVariable("Name", "Ann", true));
        child.addVariable(new OVVariable("Self", "s$<Self>$<Self>", true));
        child.addVariable(new OVVariable("Tail", "$<Tail>x", true));
        child.addVariable(new OVVariable("Case", "$<%uName>-$<^%lName>", true));
        child.addVariable(new OVVariable("Open", "x", false));
        child.addVariable(new OVVariable("No", "007", true))->setAuto(true);
        child.setLinks(&parent, nullptr);
    }
    OVDBObject parent;
    OVDBObject child;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

namespace {

// The first half of the input as an expression's text, the second as a value
// put at its end: the value's literal leaves the place as it found it.
void checkLiteral(const std::string& input)
{
    OVExpressionLexer lexer;
    lexer.feed(input.substr(0, input.size() / 2));
    OVExpressionLexer after = lexer;
    after.feed(lexer.literal(input.substr(input.size() / 2)));
    if (after.place() != lexer.place())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    checkLiteral(text);
    // Script expressions are the engine's business, not the expander's.
    for (std::size_t at = text.find("$=("); at != std::string::npos; at = text.find("$=(", at))
        text[at + 2] = '[';
    const std::size_t before = text.size();
    Objects objects;
    const bool advance = size > 0 && data[0] % 2 == 1;
    try {
        objects.child.evaluateVariable(text, advance, nullptr);
    } catch (const OVErrDetails&) {
    }
    while (OVError::instance()->hasPendingError())
        OVError::instance()->popPendingError();
    if (text.size() > before + (std::size_t(1) << 20))
        std::abort();
    return 0;
}
