// The toolkit's line edit: completion, field button, focus and key handling.
#include "LibGui/qt/widgets/ovlineeditqt.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibGui/qt/touch/ovplatformmenuqt.h"
#include "LibGui/qt/touch/ovtouchmode.h"
#include "LibGui/qt/widgets/ovcompleterqt.h"

#include <QAbstractItemView>
#include <QAction>
#include <QClipboard>
#include <QCompleter>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDropEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>

namespace Omvari {

struct OVLineEditQt::Impl
{
    // The choices offered while typing; held apart so that the field can let it go first.
    std::unique_ptr<OVCompleterQt> m_completer = std::make_unique<OVCompleterQt>();
    QPointer<QWidget> m_fieldButton; // at the right end; a child of the field
    QPointer<QPushButton> m_completerButton; // touch: opens the completion chooser
    int m_lastCursorPos = -1; // the old position of the last cursor move
    bool m_selectOnFocus = false; // select all text when the field gains focus
};

namespace {

// Makes a button as tall as the inside of the field's frame, two pixels from its edges; a
// field laid out small at first and grown later must not leave its button a sliver.
void fitHeight(QWidget* button, const QWidget* field)
{
    if (field->height() <= 5)
        return;
    const int inside = field->height() - 4;
    button->setMaximumHeight(inside);
    button->resize(button->width(), inside);
}

// A list whose one choice is the text as typed offers nothing, yet while it is open it takes the
// next Esc, or the next click (on Cancel, say), for itself.
void hideIdleCompletion(const QLineEdit& field)
{
    const QCompleter* completer = field.completer();
    if (!completer || completer->completionCount() != 1
        || completer->currentCompletion() != field.text())
        return;
    if (completer->popup()->isVisible())
        completer->popup()->hide();
}

// A pasted text less the one line break that ends it ("\r\n" counts once).
QString withoutTrailingLineBreak(QString text)
{
    if (text.endsWith(QLatin1String("\r\n")))
        text.chop(2);
    else if (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    return text;
}

// Inserts the clipboard's text as a paste does, less one trailing line break.
void pasteOneLine(QLineEdit* field, QClipboard::Mode mode)
{
    if (field->isReadOnly())
        return;
    const QString text = QGuiApplication::clipboard()->text(mode);
    if (text.isEmpty() && !field->hasSelectedText())
        return;
    field->insert(withoutTrailingLineBreak(text));
}

// Takes every way a text is pasted or dropped into a line edit before the
// line edit does: keys, middle button, the context menu's Paste, a drop.
class OneLinePaste : public QObject
{
public:
    explicit OneLinePaste(QLineEdit* field)
        : QObject(field)
        , m_field(field)
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_field || m_passing)
            return false;
        switch (event->type()) {
        case QEvent::KeyPress:
            if (!static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste))
                return false;
            pasteOneLine(m_field, QClipboard::Clipboard);
            return true;
        case QEvent::MouseButtonRelease: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::MiddleButton
                || !QGuiApplication::clipboard()->supportsSelection()
                || !m_field->rect().contains(mouse->pos()))
                return false;
            pasteOneLine(m_field, QClipboard::Selection);
            return true;
        }
        case QEvent::ContextMenu:
            return showMenu(static_cast<QContextMenuEvent*>(event));
        case QEvent::Drop:
            return drop(static_cast<QDropEvent*>(event));
        default:
            return false;
        }
    }

private:
    // The field's own menu, whose Paste pastes as the keys do.
    bool showMenu(const QContextMenuEvent* event)
    {
        if (m_field->contextMenuPolicy() != Qt::DefaultContextMenu)
            return false;
        QMenu* menu = m_field->createStandardContextMenu();
        if (!menu)
            return false;
        menu->setAttribute(Qt::WA_DeleteOnClose);
        // The toolkit names the action by its text alone.
        const QString pasteText = QLineEdit::tr("&Paste");
        for (QAction* paste : menu->actions()) {
            if (!paste->text().startsWith(pasteText))
                continue;
            QObject::disconnect(paste, nullptr, m_field, nullptr);
            QLineEdit* field = m_field;
            connect(paste, &QAction::triggered, field,
                [field]() { pasteOneLine(field, QClipboard::Clipboard); });
        }
        menu->popup(event->globalPos());
        return true;
    }

    // The drop again, with the dropped text less its trailing line break.
    bool drop(QDropEvent* event)
    {
        const QMimeData* given = event->mimeData();
        if (!given || !given->hasText())
            return false;
        QMimeData oneLine;
        oneLine.setText(withoutTrailingLineBreak(given->text()));
        QDropEvent again(event->posF(), event->possibleActions(), &oneLine, event->mouseButtons(),
            event->keyboardModifiers(), event->type());
        again.setDropAction(event->dropAction());
        m_passing = true;
        QCoreApplication::sendEvent(m_field, &again);
        m_passing = false;
        event->setDropAction(again.dropAction());
        event->setAccepted(again.isAccepted());
        return true;
    }

    QLineEdit* m_field; // the field watched, the filter's parent
    bool m_passing = false; // the drop made again goes to the field
};

const char* const oneLinePasteMark = "ovOneLinePaste";

} // namespace

void pasteAsOneLine(QLineEdit* field)
{
    if (field->property(oneLinePasteMark).toBool())
        return;
    field->setProperty(oneLinePasteMark, true);
    field->installEventFilter(new OneLinePaste(field));
}

OVLineEditQt::OVLineEditQt(QWidget* parent)
    : QLineEdit(parent)
    , OVGestureHandlerQt(true, this)
    , impl(std::make_unique<Impl>())
{
    pasteAsOneLine(this);
    connect(this, &QLineEdit::textChanged, this, &OVLineEditQt::text_changed);
    connect(this, &QLineEdit::cursorPositionChanged, this, &OVLineEditQt::cursor_moved);
    setPopupMenu(false);
    if (isTouchMode())
        createCompleterButton();
    else
        setCompleter(impl->m_completer.get());
}

OVLineEditQt::~OVLineEditQt()
{
    // A field that goes reports nothing: the end of its completion list can take the focus
    // from it (the list may be the application's active window), and the focus-out would
    // report its text to a form or a dialog that is being torn down around it.
    blockSignals(true);
    // The field must not reach for its completer while it goes, and the list goes while the
    // field is still whole, so that the focus-out it brings finds a whole field.
    setCompleter(nullptr);
    impl->m_completer.reset();
}

std::ostream& OVLineEditQt::dump(std::ostream& os, int indent) const
{
    OVDump d("OVLineEditQt", os, indent);
    d.addObject("m_completer", *impl->m_completer);
    d.base<OVGestureHandlerQt>(*this);
    return os;
}

OVCompleterQt& OVLineEditQt::completer()
{
    return *impl->m_completer;
}

QPushButton* OVLineEditQt::setFieldButton(
    const std::string& iconPath, const std::string& slot, QObject* receiver)
{
    auto* button = new QPushButton(this);
    button->setIcon(QIcon(toQString(iconPath)));
    button->setMaximumWidth(24);
    button->setFlat(true);
    if (!isTouchMode())
        button->setFocusPolicy(Qt::NoFocus);
    setFieldWidget(button);
    if (!slot.empty() && receiver)
        connect(button, SIGNAL(pressed()), receiver, slot.c_str());
    return button;
}

void OVLineEditQt::setFieldWidget(QWidget* widget)
{
    delete impl->m_fieldButton.data();
    impl->m_fieldButton = widget;
}

QWidget* OVLineEditQt::fieldButton() const
{
    return impl->m_fieldButton.data();
}

void OVLineEditQt::setSelectOnFocus(bool on)
{
    impl->m_selectOnFocus = on;
}

void OVLineEditQt::setReadOnlyStyle(bool readOnly)
{
    setReadOnly(readOnly);
    setFrame(!readOnly);
    setStyleSheet(readOnly ? QStringLiteral("QLineEdit {background-color: transparent;}")
                           : QStringLiteral("QLineEdit {background-color: white;}"));
    if (impl->m_fieldButton)
        impl->m_fieldButton->setVisible(!readOnly);
}

void OVLineEditQt::placeButtons()
{
    int used = 0;
    if (QWidget* button = impl->m_fieldButton.data()) {
        fitHeight(button, this);
        button->move(width() - button->width() - 2, 2);
        button->show();
        used = button->width() + 4;
    }
    if (QPushButton* chooser = impl->m_completerButton.data()) {
        if (impl->m_completer->count() < 1) {
            chooser->hide();
        } else {
            fitHeight(chooser, this);
            chooser->move(width() - used - chooser->width() - 2, 2);
            chooser->show();
            used += chooser->width() + 4;
        }
    }
    setStyleSheet(QStringLiteral("QLineEdit { padding-right: %1px; } ").arg(used));
}

void OVLineEditQt::createCompleterButton()
{
    if (impl->m_completerButton)
        return;
    auto* button = new QPushButton(this);
    button->setIcon(QIcon(QStringLiteral(":/LibGui/images/16/Expand.png")));
    button->setMaximumWidth(24);
    button->setFocusPolicy(Qt::NoFocus);
    impl->m_completerButton = button;
}

bool OVLineEditQt::doubleTap(const QPoint& pos, bool hasSelection)
{
    if (!isPopupMenu())
        return false;
    if (cursorPositionAt(mapFromGlobal(pos)) == impl->m_lastCursorPos || hasSelectedText()) {
        if (OVPlatformMenuQt* menu = platformMenu())
            menu->popup(pos, hasSelection);
        return true;
    }
    impl->m_lastCursorPos = cursorPosition();
    return false;
}

void OVLineEditQt::text_changed(const QString&)
{
    placeButtons();
}

void OVLineEditQt::cut_pressed()
{
    cut();
}

void OVLineEditQt::copy_pressed()
{
    copy();
}

void OVLineEditQt::paste_pressed()
{
    pasteOneLine(this, QClipboard::Clipboard);
}

void OVLineEditQt::select_all_pressed()
{
    selectAll();
}

void OVLineEditQt::cursor_moved(int oldLoc, int)
{
    impl->m_lastCursorPos = oldLoc;
}

void OVLineEditQt::completer_chosen(const std::string& value)
{
    if (value.empty())
        return;
    setLineEditText(this, value);
    emit completer_was_chosen();
}

void OVLineEditQt::clear_pressed()
{
    setText(QString());
}

bool OVLineEditQt::event(QEvent* event)
{
    if (gestureEvent(event, pos(), hasFocus(), hasSelectedText()))
        return true;
    return QLineEdit::event(event);
}

void OVLineEditQt::mouseReleaseEvent(QMouseEvent* event)
{
    QLineEdit::mouseReleaseEvent(event);
    if (isTouchMode() && hasSelectedText() && isPopupMenu() && platformMenu())
        platformMenu()->popup(mapToGlobal(QPoint(0, 0)), true);
}

void OVLineEditQt::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    QLineEdit::keyPressEvent(event);
    hideIdleCompletion(*this);
    if (!enter || !(event->modifiers() & Qt::ControlModifier) || !parentWidget())
        return;
    // The surrounding dialog or form acts on Ctrl+Return after the field.
    event->ignore();
    QCoreApplication::sendEvent(parentWidget(), event);
    // Delivered once: Qt would otherwise pass the ignored event up again.
    event->accept();
}

void OVLineEditQt::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // Focus coming back from the completion list is no new visit.
    if (event->reason() == Qt::PopupFocusReason && !isTouchMode())
        return;
    if (impl->m_selectOnFocus)
        selectAll();
    emit focused();
}

void OVLineEditQt::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    placeButtons();
}

void OVLineEditQt::showEvent(QShowEvent* event)
{
    QLineEdit::showEvent(event);
    placeButtons();
}

std::string getLineEditText(const QLineEdit* field)
{
    return fromQString(field->text());
}

void setLineEditText(QLineEdit* field, const std::string& text)
{
    field->setText(toQString(text));
}

} // namespace Omvari
