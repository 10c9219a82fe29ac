// What the two message boxes share: filling their widgets and answering a press.
#include "LibGui/qt/kernel/ovmessagepartsqt.h"

#include "LibCore/textstr/ovtextstr.h"
#include "LibGui/qt/kernel/ovmessageboxqt.h"
#include "LibGui/qt/kernel/ovplaintextqt.h"

#include <QDialog>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>

namespace Omvari {

void OVMessagePartsQt::setSpecs(const std::string& spec1, const std::string& spec2,
    const std::string& spec3, const std::string& spec4)
{
    m_spec[0] = spec1;
    m_spec[1] = spec2;
    m_spec[2] = spec3;
    m_spec[3] = spec4;
}

void OVMessagePartsQt::fill(QWidget* box, const std::string& title, const std::string& text,
    const std::string& details, const QIcon& icon)
{
    m_answer = m_spec[0];
    box->setWindowTitle(toQString(title));
    // The message and the details carry file names, titles and values: they
    // show as written, and a long word wraps instead of widening the box.
    setPlainText(m_messageField, wrappableText(toQString(text)));
    m_detailsField->setPlainText(toQString(details));
    m_detailsField->hide();
    for (int i = 0; i < 4; ++i)
        setupMessageButton(m_button[i], m_group[i], m_spec[i], m_answer);
    m_iconLabel->setPixmap(
        icon.pixmap(m_iconLabel->width(), m_iconLabel->height(), QIcon::Normal, QIcon::Off));
}

bool OVMessagePartsQt::pressTogglesDetails(int index)
{
    m_answer = m_spec[index];
    return m_button[index]->text() == QString::fromStdString(msgBoxDetails);
}

bool OVMessagePartsQt::closeOnPress(QDialog* box, int index)
{
    if (pressTogglesDetails(index))
        return false;
    box->done(1);
    return true;
}

} // namespace Omvari
