// The base prompter: it asks nobody.
#include "LibGui/base/ovprompter.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/textstr/ovtextstr.h"

#include <iostream>
#include <utility>

namespace Omvari {

// Joins the parts of a question into one text and answers questions without asking anybody.
// promptList flattens a question with joined() and passes it to prompt, so a derived class that
// overrides only prompt also receives list questions. tell asks showsWindow whether to go through
// inform or to write to standard error.
OVQuestionText::OVQuestionText(std::string message)
    : body(std::move(message))
{
}

OVQuestionText::OVQuestionText(const char* message)
    : body(message)
{
}

OVQuestionText::OVQuestionText(std::string leadText, std::string bodyText, std::string closingText)
    : lead(std::move(leadText))
    , body(std::move(bodyText))
    , closing(std::move(closingText))
{
}

std::string OVQuestionText::joined() const
{
    // Commands take the place of body: once there is a row, body is left out of the text.
    const std::string list = commands.empty() ? body : commandsText();
    std::string text;
    for (const std::string* part : { &lead, &list, &closing }) {
        if (part->empty())
            continue;
        // The break goes in only after earlier text, so an empty lead leaves no blank line at the
        // top.
        if (!text.empty())
            text += '\n';
        text += *part;
    }
    return text;
}

std::string OVQuestionText::commandsText() const
{
    std::string text;
    for (const OVCommandRow& row : commands) {
        if (!text.empty())
            text += '\n';
        // A row without words shows its line as written instead.
        text += std::to_string(row.number) + ". " + row.entry + ": "
            + (row.words.empty() ? visibleCommandLine(row.written) : shownCommand(row.words));
        if (row.writtenDiffers)
            text += "    (written as: " + visibleCommandLine(row.written) + ")";
    }
    return text;
}

OVPrompter::~OVPrompter() = default;

std::ostream& OVPrompter::dump(std::ostream& os, int indent) const
{
    OVDump d("OVPrompter", os, indent);
    return os;
}

int OVPrompter::prompt(const std::string&, const std::string&, int, int, int)
{
    return NoChoice;
}

int OVPrompter::promptList(
    const std::string& title, const OVQuestionText& text, int first, int second, int third)
{
    return prompt(title, text.joined(), first, second, third);
}

void OVPrompter::tell(const std::string& title, const OVQuestionText& text)
{
    if (showsWindow()) {
        inform(title, text);
        return;
    }
    std::cerr << title << ":\n" << text.joined() << std::endl;
}

void OVPrompter::inform(const std::string& title, const OVQuestionText& text)
{
    // With Ok as the only button there is nothing to decide, so the answer is dropped.
    promptList(title, text, Ok, NoChoice, NoChoice);
}

bool OVPrompter::showsWindow() const
{
    return false;
}

} // namespace Omvari
