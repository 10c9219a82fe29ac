// Fuzz target: prompt values of any bytes filled into a query text; the first
// line of the input is the value, the rest the text.
#include "LibCore/error/overror.h"
#include "LibDatabase/db/spec/ovquery.h"
#include "LibDatabase/db/spec/ovqueryprompt.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace Omvari;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = input.find('\n');
    const std::string value = input.substr(0, cut);
    const std::string body = cut == std::string::npos ? std::string() : input.substr(cut + 1);
    OVQuery query;
    query.setName("F");
    query.setText("Prompt: Title=P;\nPrompt: Title=Q;\n" + body);
    if (!isError(query.parse(false))) {
        for (int i = 0; i < query.getPromptCount(); ++i)
            query.getPrompt(i)->setValue(value);
        query.expandPrompts();
    }
    while (OVError::instance()->hasPendingError())
        OVError::instance()->popPendingError();
    return 0;
}
