// The real dialogs behind the question interface, and its installed instance.
#include "LibGui/qt/kernel/ovquestionsqt.h"

#include "LibCore/textstr/ovtextstr.h"
#include "LibGui/qt/kernel/ovdialogqt.h"
#include "LibGui/qt/kernel/ovmessageboxmqt.h"
#include "LibGui/qt/kernel/ovmessageboxqt.h"
#include "LibGui/qt/kernel/ovplaintextqt.h"
#include "LibGui/qt/touch/ovtouchmode.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLayout>
#include <QScreen>

#include <utility>

namespace Omvari {

namespace {
OVQuestionsQt* s_installed = nullptr;
// Set once the program is to end without questions.
bool s_ended = false;
} // namespace

void OVQuestionsQt::endQuestions()
{
    s_ended = true;
    // Each closes as cancelled; a question among them reads as unanswered,
    // as s_ended says once its loop returns.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(widget);
        if (dialog && dialog->isVisible())
            dialog->reject();
    }
}

bool OVQuestionsQt::questionsEnded()
{
    return s_ended;
}

void OVQuestionsQt::resumeQuestions()
{
    s_ended = false;
}

OVQuestionsQt::~OVQuestionsQt()
{
    if (s_installed == this)
        s_installed = nullptr;
}

OVQuestionsQt* OVQuestionsQt::instance()
{
    static OVQuestionsQt realDialogs;
    return s_installed ? s_installed : &realDialogs;
}

OVQuestionsQt* OVQuestionsQt::install(OVQuestionsQt* questions)
{
    return std::exchange(s_installed, questions);
}

std::string OVQuestionsQt::messageBox(const std::string& title, const OVQuestionText& text,
    const std::string& details, const std::string& spec1, const std::string& spec2,
    const std::string& spec3, const std::string& spec4, const QIcon& icon, QWidget* parent)
{
    if (s_ended)
        return std::string();
    std::string answer;
    if (isTouchMode()) {
        answer
            = OVMessageBoxMQt::run(title, text, details, spec1, spec2, spec3, spec4, icon, parent);
    } else {
        OVMessageBoxQt box(title, text, details, spec1, spec2, spec3, spec4, icon, parent);
        box.exec();
        returnActivation(parent);
        answer = box.answer();
    }
    // Closed by the end of the program: nobody answered.
    return s_ended ? std::string() : answer;
}

QString OVQuestionsQt::openFileName(
    QWidget* parent, const QString& caption, const QString& folder, const QString& filter)
{
    const QString chosen
        = s_ended ? QString() : QFileDialog::getOpenFileName(parent, caption, folder, filter);
    return s_ended ? QString() : chosen;
}

QString OVQuestionsQt::saveFileName(
    QWidget* parent, const QString& caption, const QString& folder, const QString& filter)
{
    const QString chosen
        = s_ended ? QString() : QFileDialog::getSaveFileName(parent, caption, folder, filter);
    return s_ended ? QString() : chosen;
}

QString OVQuestionsQt::existingDirectory(
    QWidget* parent, const QString& caption, const QString& folder)
{
    const QString chosen
        = s_ended ? QString() : QFileDialog::getExistingDirectory(parent, caption, folder);
    return s_ended ? QString() : chosen;
}

namespace {

// An input dialog that shows what a script or a plan asks as written.
struct InputDialog
{
    QInputDialog dialog;

    InputDialog(QWidget* parent, const QString& title, const QString& label)
        : dialog(parent)
    {
        setElidedWindowTitle(&dialog, title);
        // Qt's own label wraps only at blanks: a long word would widen the
        // dialog past the screen.  The question shows where that label was,
        // in a text that wraps anywhere and scrolls past half the screen.
        dialog.minimumSizeHint(); // lays the dialog out, with Qt's label first
        auto* shown = new OVWrappedTextQt(&dialog);
        shown->setObjectName(QStringLiteral("labelField"));
        shown->setText(label);
        shown->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            shown->setMaximumHeight(screen->availableGeometry().height() / 2);
        for (QLabel* own : dialog.findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
            delete dialog.layout()->replaceWidget(own, shown);
            own->hide();
        }
    }
    // Runs the dialog; ok tells whether its value was given.
    bool run(bool* ok)
    {
        const bool given = !OVQuestionsQt::questionsEnded() && dialog.exec() == QDialog::Accepted
            && !OVQuestionsQt::questionsEnded();
        if (ok)
            *ok = given;
        return given;
    }
};

} // namespace

QString OVQuestionsQt::inputText(
    QWidget* parent, const QString& title, const QString& label, const QString& text, bool* ok)
{
    InputDialog input(parent, title, label);
    input.dialog.setTextValue(text);
    return input.run(ok) ? input.dialog.textValue() : QString();
}

QString OVQuestionsQt::inputItem(QWidget* parent, const QString& title, const QString& label,
    const QStringList& items, int current, bool editable, bool* ok)
{
    // Each item shows as written, a character that would hide or turn the
    // text around it by its code; the answer is the item as given, or the
    // text typed in place of one.
    InputDialog input(parent, title, label);
    // The list takes the dialog's font.
    QStringList shown;
    for (const QString& item : items)
        shown << visibleLine(item, input.dialog.font());
    const QString offered = items.value(current);
    input.dialog.setComboBoxItems(shown);
    input.dialog.setTextValue(shown.value(current));
    input.dialog.setComboBoxEditable(editable);
    if (!input.run(ok))
        return offered;
    const QString answer = input.dialog.textValue();
    const auto* choices = input.dialog.findChild<const QComboBox*>();
    const int chosen = choices ? choices->currentIndex() : -1;
    return chosen >= 0 && chosen < items.size() && shown.at(chosen) == answer ? items.at(chosen)
                                                                              : answer;
}

int OVQuestionsQt::inputInt(QWidget* parent, const QString& title, const QString& label, int value,
    int min, int max, int step, bool* ok)
{
    InputDialog input(parent, title, label);
    input.dialog.setIntRange(min, max);
    input.dialog.setIntValue(value);
    input.dialog.setIntStep(step);
    return input.run(ok) ? input.dialog.intValue() : value;
}

bool OVQuestionsQt::mayRunDialog(const QString&)
{
    return !s_ended;
}

int OVQuestionsQt::escapeAnswer(int escapeIndex, int count)
{
    return escapeIndex >= 0 && escapeIndex < count ? escapeIndex : count - 1;
}

int OVQuestionsQt::choose(QWidget* parent, QMessageBox::Icon icon, const QString& title,
    const QString& text, const Buttons& buttons, int defaultIndex, int escapeIndex)
{
    // Asked in the message box of every other question, which keeps to the
    // screen with its buttons in reach; button1 is the rightmost.
    const int count = std::min(static_cast<int>(buttons.size()), 4);
    const int escape = escapeAnswer(escapeIndex, count);
    std::string specs[4];
    const auto specOf
        = [&specs, count](int index) -> std::string& { return specs[count - 1 - index]; };
    for (int i = 0; i < count; ++i) {
        std::string& spec = specOf(i);
        spec = fromQString(buttons[static_cast<size_t>(i)].first);
        if (i == defaultIndex)
            spec += "#" + msgBoxDefault;
        if (i == escape)
            spec += "#" + msgBoxEscape;
    }
    const std::string answer = OVQuestionsQt::messageBox(fromQString(title), fromQString(text), "",
        specs[0], specs[1], specs[2], specs[3], QIcon(QMessageBox::standardIcon(icon)), parent);
    if (answer.empty() && s_ended)
        return -1;
    for (int i = 0; i < count; ++i) {
        if (answer == specOf(i))
            return i;
    }
    return escape;
}

} // namespace Omvari
