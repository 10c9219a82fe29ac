// OVUnattendedQuestionsQt: the question interface of a run that no window shows, which asks nobody.
#pragma once

#include "LibGui/qt/kernel/ovquestionsqt.h"

#include <iosfwd>
#include <memory>
#include <string>

namespace Omvari {

// While it lives it is the installed question interface: nothing waits for
// a user who is not there (a plan compiled from the command line, a scripted
// open).  Every question takes the answer of its box closed without a button
// (its Escape answer: no program runs, no script is trusted, nothing is
// deleted), a choice of file, folder, text or item is not given, a dialog of
// the program's own is not run (it answers as cancelled), and what
// would have been shown goes to the stream given (standard error), with the
// answer taken.  The interface installed before comes back when it goes.
class OVUnattendedQuestionsQt : public OVQuestionsQt
{
public:
    explicit OVUnattendedQuestionsQt(std::ostream& said);
    ~OVUnattendedQuestionsQt() override;

    std::string messageBox(const std::string& title, const OVQuestionText& text,
        const std::string& details, const std::string& spec1, const std::string& spec2,
        const std::string& spec3, const std::string& spec4, const QIcon& icon,
        QWidget* parent) override;
    QString openFileName(QWidget* parent, const QString& caption, const QString& folder,
        const QString& filter) override;
    QString saveFileName(QWidget* parent, const QString& caption, const QString& folder,
        const QString& filter) override;
    QString existingDirectory(
        QWidget* parent, const QString& caption, const QString& folder) override;
    QString inputText(QWidget* parent, const QString& title, const QString& label,
        const QString& text, bool* ok) override;
    QString inputItem(QWidget* parent, const QString& title, const QString& label,
        const QStringList& items, int current, bool editable, bool* ok) override;
    int inputInt(QWidget* parent, const QString& title, const QString& label, int value, int min,
        int max, int step, bool* ok) override;
    int choose(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
        const Buttons& buttons, int defaultIndex, int escapeIndex) override;
    // No: the dialog is not shown, and answers as cancelled.
    bool mayRunDialog(const QString& title) override;

    // The answer of a box of these button specs closed without a button, as
    // the box gives it: the last spec with "Escape", else the first shown one
    // without "Default".
    static std::string closedAnswer(const std::string& spec1, const std::string& spec2,
        const std::string& spec3, const std::string& spec4);

private:
    // Writes what the question would have shown and the answer it took, unless it is the one
    // told just before (its details aside).
    void tell(const std::string& title, const std::string& text, const std::string& answer,
        const std::string& details = std::string());

    std::ostream& m_said; // where the questions go; outlives this
    OVQuestionsQt* m_before; // installed before; back when this goes
    // The title, text and answer told last, by this or by the one installed before it that
    // this one stands in for (a run unattended throughout, and an open within it).
    std::shared_ptr<std::string> m_lastTold;
};

} // namespace Omvari
