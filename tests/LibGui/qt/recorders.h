// Stand-ins for the desktop and the message boxes that record what they were asked.
#pragma once

#include "LibCore/application/ovdesktop.h"
#include "LibGui/qt/kernel/ovquestionsqt.h"

#include <QIcon>
#include <QUrl>

#include <string>
#include <vector>

namespace OvTest {

// One message box as it was asked for.
struct AskedBox
{
    std::string title;
    std::string text;
    std::string details;
    std::vector<std::string> specs; // the shown buttons' specs, in order
    QIcon icon; // the one beside the message
    Omvari::OVQuestionText question = std::string(); // what it says, in its parts
};

// Answers every box at once with the button whose caption is pressCaption,
// or with the first spec; installed for its lifetime.
class BoxRecorder : public Omvari::OVQuestionsQt
{
public:
    BoxRecorder() { install(this); }
    ~BoxRecorder() override { install(nullptr); }

    std::string messageBox(const std::string& title, const Omvari::OVQuestionText& text,
        const std::string& details, const std::string& spec1, const std::string& spec2,
        const std::string& spec3, const std::string& spec4, const QIcon& icon, QWidget*) override
    {
        AskedBox box { title, text.joined(), details, {}, icon, text };
        for (const std::string* spec : { &spec1, &spec2, &spec3, &spec4 }) {
            if (!spec->empty())
                box.specs.push_back(*spec);
        }
        boxes.push_back(box);
        for (const std::string& spec : box.specs) {
            if (!pressCaption.empty() && spec.rfind(pressCaption + "#", 0) == 0)
                return spec;
        }
        return spec1;
    }
    QString inputText(QWidget*, const QString& title, const QString& label, const QString& text,
        bool* ok) override
    {
        asked.push_back(title.toStdString() + "|" + label.toStdString() + "|" + text.toStdString());
        *ok = !cancel;
        return answer;
    }
    QString inputItem(QWidget*, const QString& title, const QString&, const QStringList& items,
        int current, bool, bool* ok) override
    {
        asked.push_back(title.toStdString() + "|" + items.join(',').toStdString() + "|"
            + std::to_string(current));
        *ok = !cancel;
        return answer;
    }

    int inputInt(QWidget*, const QString& title, const QString& label, int value, int min, int max,
        int, bool* ok) override
    {
        asked.push_back(title.toStdString() + "|" + label.toStdString() + "|"
            + std::to_string(value) + "|" + std::to_string(min) + ".." + std::to_string(max));
        *ok = !cancel;
        return intAnswer;
    }

    std::vector<AskedBox> boxes;
    // The input dialogs: title|label or items|text or current; numbers as
    // title|label|value|min..max.
    std::vector<std::string> asked;
    std::string pressCaption;
    QString answer; // what a text or item input dialog answers
    int intAnswer = 0; // what a number input dialog answers
    bool cancel = false; // input dialogs are cancelled
};

// Records every address handed to the desktop; installed for its lifetime.
class DesktopRecorder : public Omvari::OVDesktop
{
public:
    DesktopRecorder() { m_before = install(this); }
    ~DesktopRecorder() override { install(m_before); }

    bool openUrl(const QUrl& url) override
    {
        urls.push_back(url);
        return true;
    }
    bool canShowTrayMessages() override { return trayMessages; }

    std::vector<QUrl> urls;
    bool trayMessages = false;

private:
    Omvari::OVDesktop* m_before;
};

} // namespace OvTest
