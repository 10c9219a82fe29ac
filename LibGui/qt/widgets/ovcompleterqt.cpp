// Completion choices: the pop-up's model and the chooser's matching.
#include "LibGui/qt/widgets/ovcompleterqt.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibGui/qt/touch/ovtouchmode.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QStringListModel>
#include <QWindow>

namespace Omvari {

struct OVCompleterQt::Impl
{
    std::vector<std::string> m_choices; // in the order given, UTF-8
    bool m_showAll = false; // the chooser lists every choice; travels with copies
};

OVCompleterQt::OVCompleterQt(QObject* parent)
    : QCompleter(QStringList(), parent)
    , impl(std::make_unique<Impl>())
{
    applyMatching();
}

OVCompleterQt::OVCompleterQt(const OVCompleterQt& other)
    : QCompleter(static_cast<QObject*>(nullptr))
    , impl(std::make_unique<Impl>(*other.impl))
{
    applyMatching();
    updateModel();
}

OVCompleterQt& OVCompleterQt::operator=(const OVCompleterQt& other)
{
    if (&other != this)
        *impl = *other.impl;
    updateModel();
    return *this;
}

OVCompleterQt::~OVCompleterQt() = default;

void OVCompleterQt::applyMatching()
{
    setCaseSensitivity(Qt::CaseInsensitive);
    setFilterMode(Qt::MatchContains);
    if (isTouchMode())
        setMaxVisibleItems(2);
}

std::ostream& OVCompleterQt::dump(std::ostream& os, int indent) const
{
    OVDump d("OVCompleterQt", os, indent);
    d.addArray("m_choices", impl->m_choices);
    d.add("m_showAll", impl->m_showAll);
    return os;
}

void OVCompleterQt::setChoices(const std::vector<std::string>& choices)
{
    if (&choices != &impl->m_choices)
        impl->m_choices = choices;
    updateModel();
}

const std::vector<std::string>& OVCompleterQt::choices() const
{
    return impl->m_choices;
}

void OVCompleterQt::reset()
{
    impl->m_choices.clear();
    applyMatching();
    impl->m_showAll = false;
    // The pop-up must not go on offering the choices just dropped.
    updateModel();
}

int OVCompleterQt::count() const
{
    return static_cast<int>(impl->m_choices.size());
}

bool OVCompleterQt::showAll() const
{
    return impl->m_showAll;
}

std::vector<std::string> OVCompleterQt::matchingChoices(const std::string& text) const
{
    if (text.empty())
        return impl->m_choices;
    std::vector<std::string> found;
    for (const std::string& choice : impl->m_choices) {
        if (findTextNoCase(text, choice) != std::string::npos)
            found.push_back(choice);
    }
    return found;
}

namespace {

// The press that closed the list, posted to the field's window as the window system would have
// sent it there: the window picks the widget under the pointer, which takes the focus as on any
// click.  The window is asked, not the window system, which may still show the list there.  A
// press outside the field's window stays what closed the list.
void passPressOn(const QMouseEvent& press, const QWidget* field)
{
    const QWidget* window = field ? field->window() : nullptr;
    QWindow* handle = window ? window->windowHandle() : nullptr;
    if (!handle)
        return;
    const QPoint local = window->mapFromGlobal(press.globalPos());
    if (!window->rect().contains(local))
        return;
    QCoreApplication::postEvent(handle,
        new QMouseEvent(QEvent::MouseButtonPress, local, local, press.screenPos(), press.button(),
            press.buttons(), press.modifiers(), press.source()));
}

} // namespace

bool OVCompleterQt::eventFilter(QObject* watched, QEvent* event)
{
    // Besides its field the completer watches only its list: asked for, the list would be made.
    auto* list = qobject_cast<QAbstractItemView*>(watched);
    if (watched == widget() || !list)
        return QCompleter::eventFilter(watched, event);
    // The list stands for its field while it shows: keys and the focus go to the field.
    if (event->type() == QEvent::Show)
        list->setFocusProxy(widget());
    if (event->type() != QEvent::MouseButtonPress)
        return QCompleter::eventFilter(watched, event);
    const auto* press = static_cast<QMouseEvent*>(event);
    if (list->rect().contains(press->pos()))
        return QCompleter::eventFilter(watched, event);
    // The toolkit passes such a press on only when the list had grabbed the pointer, which
    // the window system may refuse: it is passed on here, once, whichever way it came.  A
    // window system that tells late that the list had the focus must not give the focus
    // back to the field through it.
    list->setAttribute(Qt::WA_NoMouseReplay);
    list->setFocusProxy(nullptr);
    list->hide();
    if (QWidget* field = widget())
        field->window()->activateWindow();
    passPressOn(*press, widget());
    return true;
}

void OVCompleterQt::updateModel()
{
    auto* list = qobject_cast<QStringListModel*>(model());
    if (!list)
        return;
    QStringList texts;
    for (const std::string& choice : impl->m_choices)
        texts << toQString(choice);
    list->setStringList(texts);
}

} // namespace Omvari
