// The real dialogs behind the question interface, and its installed instance.
#include "LibGui/qt/kernel/ovquestionsqt.h"

#include "LibGui/qt/kernel/ovdialogqt.h"
#include "LibGui/qt/kernel/ovmessageboxmqt.h"
#include "LibGui/qt/kernel/ovmessageboxqt.h"
#include "LibGui/qt/kernel/ovplaintextqt.h"
#include "LibGui/qt/touch/ovtouchmode.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>

namespace Omvari {

namespace {
OVQuestionsQt* s_installed = nullptr;
} // namespace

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

void OVQuestionsQt::install(OVQuestionsQt* questions)
{
    s_installed = questions;
}

std::string OVQuestionsQt::messageBox(const std::string& title, const std::string& text,
    const std::string& details, const std::string& spec1, const std::string& spec2,
    const std::string& spec3, const std::string& spec4, const QIcon& icon, QWidget* parent)
{
    if (isTouchMode())
        return OVMessageBoxMQt::run(title, text, details, spec1, spec2, spec3, spec4, icon, parent);
    OVMessageBoxQt box(title, text, details, spec1, spec2, spec3, spec4, icon, parent);
    box.exec();
    returnActivation(parent);
    return box.answer();
}

QString OVQuestionsQt::openFileName(
    QWidget* parent, const QString& caption, const QString& folder, const QString& filter)
{
    return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

QString OVQuestionsQt::saveFileName(
    QWidget* parent, const QString& caption, const QString& folder, const QString& filter)
{
    return QFileDialog::getSaveFileName(parent, caption, folder, filter);
}

QString OVQuestionsQt::existingDirectory(
    QWidget* parent, const QString& caption, const QString& folder)
{
    return QFileDialog::getExistingDirectory(parent, caption, folder);
}

namespace {

// An input dialog whose label shows what a script or a plan asks as written.
struct InputDialog
{
    QInputDialog dialog;

    InputDialog(QWidget* parent, const QString& title, const QString& label)
        : dialog(parent)
    {
        dialog.setWindowTitle(title);
        dialog.setLabelText(wrappableText(visibleLines(label)));
        makeLabelsPlain(&dialog);
        // A long question wraps instead of widening the dialog past the screen.
        for (QLabel* shown : dialog.findChildren<QLabel*>())
            shown->setWordWrap(true);
    }
    // Runs the dialog; ok tells whether its value was given.
    bool run(bool* ok)
    {
        const bool given = dialog.exec() == QDialog::Accepted;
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
    const QString offered = items.value(current);
    InputDialog input(parent, title, label);
    input.dialog.setComboBoxItems(items);
    input.dialog.setTextValue(offered);
    input.dialog.setComboBoxEditable(editable);
    return input.run(ok) ? input.dialog.textValue() : offered;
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

int OVQuestionsQt::escapeAnswer(int escapeIndex, int count)
{
    return escapeIndex >= 0 && escapeIndex < count ? escapeIndex : count - 1;
}

int OVQuestionsQt::choose(QWidget* parent, QMessageBox::Icon icon, const QString& title,
    const QString& text, const Buttons& buttons, int defaultIndex, int escapeIndex)
{
    QMessageBox box(icon, title, QString(), QMessageBox::NoButton, parent);
    box.setTextFormat(Qt::PlainText);
    box.setText(wrappableText(visibleLines(text)));
    std::vector<QPushButton*> added;
    for (const auto& [caption, role] : buttons)
        added.push_back(box.addButton(caption, role));
    if (defaultIndex >= 0 && defaultIndex < static_cast<int>(added.size()))
        box.setDefaultButton(added[static_cast<size_t>(defaultIndex)]);
    // Qt picks an escape button by itself only when exactly one button has
    // the reject role; without one, Escape and the frame's close do nothing.
    const int escape = escapeAnswer(escapeIndex, static_cast<int>(added.size()));
    if (escape >= 0)
        box.setEscapeButton(added[static_cast<size_t>(escape)]);
    box.exec();
    returnActivation(parent);
    for (size_t i = 0; i < added.size(); ++i) {
        if (box.clickedButton() == added[i])
            return static_cast<int>(i);
    }
    return escape;
}

} // namespace Omvari
