// OVQuestionsQt: the one way the program puts a modal question to the user.
#pragma once

#include "LibGui/base/ovprompter.h"

#include <QIcon>
#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <string>
#include <utility>
#include <vector>

class QWidget;

namespace Omvari {

// Message boxes, file and folder choices and input dialogs all go through
// the installed instance.  The default shows the real dialogs; a test
// installs one that answers at once, so that nothing blocks on a window.
class OVQuestionsQt
{
public:
    OVQuestionsQt() = default;
    virtual ~OVQuestionsQt();
    OVQuestionsQt(const OVQuestionsQt&) = delete;
    OVQuestionsQt& operator=(const OVQuestionsQt&) = delete;

    // The installed instance; the real dialogs when none is installed.
    static OVQuestionsQt* instance();
    // Installs questions (not owned) until it is uninstalled with null;
    // answers the one installed before (null for none).
    static OVQuestionsQt* install(OVQuestionsQt* questions);

    // The spec of the button pressed in a message box (showMessageBox).
    virtual std::string messageBox(const std::string& title, const OVQuestionText& text,
        const std::string& details, const std::string& spec1, const std::string& spec2,
        const std::string& spec3, const std::string& spec4, const QIcon& icon, QWidget* parent);

    // A file to open, a file to save, an existing folder; empty when cancelled.
    virtual QString openFileName(
        QWidget* parent, const QString& caption, const QString& folder, const QString& filter);
    virtual QString saveFileName(
        QWidget* parent, const QString& caption, const QString& folder, const QString& filter);
    virtual QString existingDirectory(
        QWidget* parent, const QString& caption, const QString& folder);

    // A line of text, or one of the items; ok tells whether it was given.
    virtual QString inputText(
        QWidget* parent, const QString& title, const QString& label, const QString& text, bool* ok);
    virtual QString inputItem(QWidget* parent, const QString& title, const QString& label,
        const QStringList& items, int current, bool editable, bool* ok);
    // A whole number from min to max, offered as value; ok tells whether it
    // was given.
    virtual int inputInt(QWidget* parent, const QString& title, const QString& label, int value,
        int min, int max, int step, bool* ok);

    // A question with up to four buttons of the given captions ("&Save"),
    // left to right in the order given (the roles do not change it), in the
    // message box; answers the index of the button pressed, -1 when the
    // program ended the question (endQuestions).  defaultIndex is
    // the button Enter presses; escapeIndex the answer of Escape and of
    // closing the box by its frame, the last button when it names none (-1),
    // so that no box stays open without an answer.
    using Buttons = std::vector<std::pair<QString, QMessageBox::ButtonRole>>;
    virtual int choose(QWidget* parent, QMessageBox::Icon icon, const QString& title,
        const QString& text, const Buttons& buttons, int defaultIndex, int escapeIndex);

    // Whether a dialog of the program's own titled title, which waits for its
    // user, may be run now; the real dialogs say yes.  One that says no has
    // told why where it tells its questions: the dialog answers as cancelled.
    virtual bool mayRunDialog(const QString& title);

    // The button that answers Escape: escapeIndex when it names one of count
    // buttons, else the last; -1 without buttons.
    static int escapeAnswer(int escapeIndex, int count);

    // Once the program is to end without questions (a logout): every dialog
    // open is closed as cancelled, a question with no answer, and every
    // question asked from now on answers at once with none: messageBox an
    // empty spec, choose -1, the file and input dialogs nothing given.  What
    // asked stores no answer the user did not give.
    static void endQuestions();
    static bool questionsEnded();
    // Questions are asked again: for a process that goes on after
    // endQuestions (a test of what the end does).
    static void resumeQuestions();
};

} // namespace Omvari
