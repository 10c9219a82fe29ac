// OVQtApp: the program's Qt application object.
#pragma once

#include <QApplication>

namespace Omvari {

class OVApplicationQt;

// Registers the swipe gesture the toolkit's widgets grab, hands file-open
// requests of the operating system to the application object once one is
// set, and keeps anything thrown by an event handler from crossing the
// event loop.
class OVQtApp : public QApplication
{
    Q_OBJECT

public:
    OVQtApp(int& argc, char** argv);
    ~OVQtApp() override;

    // Not owned; file-open requests before this call are accepted and dropped.
    void setApplication(OVApplicationQt* application);

    bool event(QEvent* event) override;
    // The last net: an error thrown out of a handler is traced and ends by
    // the slot rule, so the loop goes on or ends with the error's status.
    bool notify(QObject* receiver, QEvent* event) override;

private:
    OVApplicationQt* m_application; // not owned; null until set
};

} // namespace Omvari
