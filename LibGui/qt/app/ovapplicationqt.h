// OVApplicationQt: the application class of the GUI program and its deferred start.
#pragma once

#include "LibCore/application/ovapplication.h"

#include <QObject>

#include <memory>
#include <string>

namespace Omvari {

class OVQtApp;

// Runs the start-up steps inside the event loop, 100 ms after it starts, so
// that every prompt and window of the start works in a running loop.  At
// construction it installs the desktop and the scripts' prompter that show
// on this desktop; tests install their own afterwards.
class OVApplicationQt : public QObject, public OVApplication
{
    Q_OBJECT

public:
    // The identity texts follow OVApplication's constructor.
    OVApplicationQt(int argc, char** argv, OVQtApp* qtApp, const std::string& application,
        const std::string& title, const std::string& extension, const std::string& release,
        const std::string& tag, const std::string& date, const std::string& description,
        const std::string& company, const std::string& domain, const std::string& copyright,
        const std::string& authors, const std::string& logo, const std::string& email,
        const std::string& web);
    ~OVApplicationQt() override;

    std::ostream& dump(std::ostream& os, int indent) const override;
    // The base's handlers, then the message-box handler, which is asked first.
    int initErrors() override;
    // Schedules the deferred start and runs the event loop; the loop's code
    // read as a status.
    int run() override;

    // Opens a file the operating system hands to the program.
    virtual int openFile(const std::string& path) = 0;
    // Ends the program as its Quit does, without a question, for a request
    // to end (SIGTERM, SIGHUP at a logout): runs once every dialog open has
    // closed (OVQuestionsQt::endQuestions), and must end the event loop
    // whatever fails.  The base only ends the loop.
    virtual void quitWithoutQuestions();
    // A request to end: closes what is open without an answer, then runs
    // quitWithoutQuestions on the event loop of the program.  A second
    // request, while the first still runs, ends the loop at once.
    void endOnRequest();

    OVQtApp* qtApp() const;

    // The application singleton when it is an OVApplicationQt; otherwise
    // raises "Missing OVApplicationQt" and answers null.
    static OVApplicationQt* instance();
    // Creates a plain application singleton when none exists.
    static bool hasInstance();

public slots:
    void app_started();

private:
    // Runs quitWithoutQuestions once no dialog's loop runs inside the program's.
    void quitOnceUnwound();

    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
