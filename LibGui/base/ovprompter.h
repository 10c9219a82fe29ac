// How code without widgets asks the user a question.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace Omvari {

// One command of a question about commands: what a view draws as cells and
// word boxes of its own, so that no character of a word can pass for where
// a word, a line or the list ends.
struct OVCommandRow
{
    int number = 0; // as the question counts its commands, from 1
    std::string entry; // the entry the command belongs to, as the question names it
    bool runsNow = false; // whether the action that asks runs it now
    std::vector<std::string> words; // the program and its arguments, each its raw bytes
    std::string written; // the line as the plan holds it
    bool writtenDiffers = false; // whether written reads otherwise than words: shown beside them
};

// What a question says.  A question about a list that may run past the
// screen puts the list in body, says in lead what the list is and how long
// it is, and asks in closing: lead and closing stay in view beside the
// buttons however long the list, so that nothing in the list can pass for
// either of them.  A list of commands is given as commands instead of a
// body, for the view to draw their structure.  A question of one text has
// only a body.
struct OVQuestionText
{
    OVQuestionText(std::string message); // NOLINT: a plain message is a question's body
    OVQuestionText(const char* message); // NOLINT
    OVQuestionText(std::string lead, std::string body, std::string closing);

    // lead, body (or the commands as text) and closing one under another,
    // leaving out the empty ones.
    std::string joined() const;
    // The commands as lines of text, for a prompter that shows one text
    // only: "number. entry: words", each word as shownCommand writes it,
    // and the line as written beside them where that reads otherwise.
    std::string commandsText() const;

    std::string lead;
    std::string body;
    std::string closing;
    std::vector<OVCommandRow> commands; // when not empty, the list the question is about
};

// Every modal question of GUI-free code goes through a prompter.  The base
// asks nobody and answers NoChoice, so code run without a user interface
// goes on as if nothing was chosen; the application shell installs one that
// shows a message box, and tests install one that answers for the user.
class OVPrompter
{
public:
    // Button kinds, and the answers: the kind of the button pressed, or
    // NoChoice.  A button place given any other kind shows no button.
    enum Button { Yes = 0, No = 1, Ok = 2, Cancel = 3, NoChoice = 4 };
    // Added to a button's kind, makes it the default (the one Enter presses) and leaves the
    // others no key of their own: a question whose Yes runs programs or trusts scripts passes
    // No | Default.  Answers never carry it.
    static constexpr int Default = 0x100;

    OVPrompter() = default;
    virtual ~OVPrompter();

    virtual std::ostream& dump(std::ostream& os, int indent) const;

    // Shows the question with up to three buttons, in the order given, and
    // waits for the answer.  A yes/no question passes Yes, No, NoChoice.
    virtual int prompt(
        const std::string& title, const std::string& text, int first, int second, int third);
    // Shows a question about a list (see OVQuestionText) as prompt does.  A
    // prompter that shows one text only gets the texts joined.
    virtual int promptList(
        const std::string& title, const OVQuestionText& text, int first, int second, int third);

    // Tells what the program says on its own (as a plan opens, as it starts), which asks
    // nothing: shown (inform) where a window is shown, and otherwise written to standard error,
    // so that a run without a window (compiling a plan, a scripted open) goes on.
    void tell(const std::string& title, const OVQuestionText& text);
    // Shows a message that asks nothing, with Ok alone.  The base asks it as promptList does.
    virtual void inform(const std::string& title, const OVQuestionText& text);
    // Whether a window is shown that a message can stand over.  The base shows none.
    virtual bool showsWindow() const;
};

} // namespace Omvari
