// The quick tour: its form, heading, tips in object-tree order, manual and undo buttons.
#include "LibGui/qt/help/ovpageintroqt.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/help/ovhelp.h"
#include "LibGui/base/ovundohistory.h"
#include "LibGui/qt/kernel/ovdialogqt.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSpacerItem>
#include <QToolTip>
#include <QVBoxLayout>

#include <vector>

namespace Omvari {

namespace {

OVUndoHistory* s_history = nullptr; // the changes the tour offers to undo

constexpr int tipShowTime = 100000; // ms

QString qt(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

// The page and its descendants, each parent before its children.
void collectTree(QObject* object, std::vector<QObject*>& out)
{
    out.push_back(object);
    for (QObject* child : object->children())
        collectTree(child, out);
}

QPushButton* addButton(QWidget* parent, QVBoxLayout* layout, const char* name, const char* text)
{
    auto* button = new QPushButton(QString::fromLatin1(text), parent);
    button->setObjectName(QString::fromLatin1(name));
    layout->addWidget(button);
    return button;
}

} // namespace

struct OVPageIntroQt::Impl
{
    QPointer<QWidget> m_currentWidget; // whose tip shows now; null before the first
    QPointer<QWidget> m_page; // the widget whose tree is toured
    std::string m_manual; // help page of the page's window
    std::string m_description; // one-line description of the page's window
    QPushButton* m_undoButton = nullptr;
    QPushButton* m_redoButton = nullptr;
    QLabel* m_tourLabel = nullptr;
    QPushButton* m_nextButton = nullptr;
    QPushButton* m_manualButton = nullptr;
    QPushButton* m_closeButton = nullptr;
};

OVPageIntroQt::OVPageIntroQt(QWidget* parent, QWidget* page)
    : QWidget(parent)
    , impl(std::make_unique<Impl>())
{
    setupForm();
    setAttribute(Qt::WA_DeleteOnClose);
    impl->m_page = page;
    takeHelpOf(parent, page);
    impl->m_manualButton->setVisible(!impl->m_manual.empty());
    setHeading(parent, page);
    setUndoButtons();
}

OVPageIntroQt::~OVPageIntroQt() = default;

std::ostream& OVPageIntroQt::dump(std::ostream& os, int indent) const
{
    OVDump d("OVPageIntroQt", os, indent);
    return os;
}

void OVPageIntroQt::setupForm()
{
    setObjectName("OVPageIntroQt");
    setWindowTitle("Dialog");
    resize(400, 232);
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName("verticalLayout_3");
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = new QFrame(this);
    frame->setObjectName("frame");
    frame->setStyleSheet("QFrame\n{\n  background: rgba(255,255,255,120)\n}");
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    outer->addWidget(frame);

    auto* middle = new QVBoxLayout(frame);
    middle->setObjectName("verticalLayout_2");
    middle->setSpacing(0);
    middle->setContentsMargins(0, 0, 0, 0);
    middle->addItem(new QSpacerItem(20, 87, QSizePolicy::Minimum, QSizePolicy::Expanding));
    auto* row = new QHBoxLayout;
    row->setObjectName("horizontalLayout");
    row->setSpacing(0);
    middle->addLayout(row);
    middle->addItem(new QSpacerItem(20, 86, QSizePolicy::Minimum, QSizePolicy::Expanding));
    middle->setStretch(0, 1);
    middle->setStretch(2, 1);

    auto* column = new QVBoxLayout;
    column->setObjectName("verticalLayout");
    column->setSpacing(5);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    row->addLayout(column);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    row->setStretch(0, 1);
    row->setStretch(2, 1);

    impl->m_undoButton = addButton(frame, column, "undoButton", "Undo");
    impl->m_redoButton = addButton(frame, column, "redoButton", "Redo");
    column->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Fixed));
    impl->m_tourLabel = new QLabel("Quick Tour", frame);
    impl->m_tourLabel->setObjectName("tourLabel");
    impl->m_tourLabel->setStyleSheet("QLabel\n{\n  background: white\n}");
    impl->m_tourLabel->setFrameShape(QFrame::Box);
    impl->m_tourLabel->setWordWrap(true);
    impl->m_tourLabel->setAutoFillBackground(false);
    // Wide enough that a one-line description reads as a heading, not a column.
    impl->m_tourLabel->setMinimumWidth(240);
    impl->m_tourLabel->setMargin(4);
    column->addWidget(impl->m_tourLabel);
    impl->m_nextButton = addButton(frame, column, "nextButton", "Next Tip");
    impl->m_manualButton = addButton(frame, column, "manualButton", "User Manual");
    impl->m_closeButton = addButton(frame, column, "closeButton", "Done");

    // They act when the button goes down, not when it is released.
    connect(impl->m_undoButton, &QPushButton::pressed, this, &OVPageIntroQt::on_undoButton_pressed);
    connect(impl->m_redoButton, &QPushButton::pressed, this, &OVPageIntroQt::on_redoButton_pressed);
    connect(impl->m_nextButton, &QPushButton::pressed, this, &OVPageIntroQt::on_nextButton_pressed);
    connect(
        impl->m_manualButton, &QPushButton::pressed, this, &OVPageIntroQt::on_manualButton_pressed);
    connect(
        impl->m_closeButton, &QPushButton::pressed, this, &OVPageIntroQt::on_closeButton_pressed);
}

void OVPageIntroQt::takeHelpOf(QWidget* parent, QWidget* page)
{
    const OVWindow* window = findParentDialog(parent);
    if (!window)
        window = dynamic_cast<const OVWindowQt*>(page);
    if (!window)
        window = dynamic_cast<const OVWindowQt*>(parent);
    if (!window)
        return;
    impl->m_manual = window->getManual();
    impl->m_description = window->getDescription();
}

void OVPageIntroQt::setHeading(QWidget* parent, QWidget* page)
{
    QString heading = qt(impl->m_description);
    if (heading.isEmpty()) {
        const QString pageTitle = page ? page->window()->windowTitle() : QString();
        const QString parentTitle = parent ? parent->windowTitle() : QString();
        if (!pageTitle.isEmpty())
            heading = "A quick tour of " + pageTitle;
        else if (!parentTitle.isEmpty())
            heading = "A quick tour of " + parentTitle;
        else
            heading = "A quick tour.";
    }
    impl->m_tourLabel->setText(heading);
}

void OVPageIntroQt::setUndoButtons()
{
    OVUndoHistory* history = s_history;
    const bool undo = history && history->canUndo();
    const bool redo = history && history->canRedo();
    if (undo)
        impl->m_undoButton->setText("Undo " + qt(history->undoText()));
    if (redo)
        impl->m_redoButton->setText("Redo " + qt(history->redoText()));
    impl->m_undoButton->setVisible(undo);
    impl->m_redoButton->setVisible(redo);
}

int OVPageIntroQt::showIntro(QWidget* page, const std::string& slot)
{
    OV_ASSERT(page);
    QWidget* window = page->window();
    auto* intro = new OVPageIntroQt(window, page);
    intro->show();
    intro->setGeometry(QRect(QPoint(0, 0), window->geometry().size()));
    intro->raise();
    if (!slot.empty()) {
        QObject* receiver = findParentDialog(page);
        if (!receiver)
            receiver = window;
        QObject::connect(intro, SIGNAL(do_parent_update()), receiver, slot.c_str());
    }
    return OVErrC_ok;
}

void OVPageIntroQt::setHistory(OVUndoHistory* history)
{
    s_history = history;
}

OVUndoHistory* OVPageIntroQt::history()
{
    return s_history;
}

QWidget* OVPageIntroQt::currentWidget() const
{
    return impl->m_currentWidget;
}

void OVPageIntroQt::on_closeButton_pressed()
{
    close();
}

void OVPageIntroQt::on_nextButton_pressed()
{
    if (QToolTip::isVisible())
        QToolTip::hideText();
    std::vector<QObject*> tree;
    if (impl->m_page)
        collectTree(impl->m_page, tree);
    auto from = tree.begin();
    if (impl->m_currentWidget) {
        auto at = std::find(tree.begin(), tree.end(), impl->m_currentWidget.data());
        if (at != tree.end())
            from = at + 1;
    }
    impl->m_currentWidget = nullptr;
    for (auto it = from; it != tree.end(); ++it) {
        auto* widget = qobject_cast<QWidget*>(*it);
        if (widget && widget->isVisible() && !widget->toolTip().isEmpty()) {
            impl->m_currentWidget = widget;
            break;
        }
    }
    QWidget* widget = impl->m_currentWidget;
    if (!widget) {
        close();
        return;
    }
    const QPoint at = widget->parentWidget() ? widget->parentWidget()->mapToGlobal(widget->pos())
                                             : widget->mapToGlobal(QPoint(0, 0));
    const QRect area = parentWidget() ? parentWidget()->geometry() : QRect();
    QToolTip::showText(at, widget->toolTip(), widget, area, tipShowTime);
}

void OVPageIntroQt::on_manualButton_pressed()
{
    if (impl->m_manual.empty())
        return;
    QWidget* parent = parentWidget();
    const std::string manual = impl->m_manual;
    close();
    OVHelp::instance()->showHelp(manual, parent);
}

void OVPageIntroQt::on_undoButton_pressed()
{
    runUndo(false);
}

void OVPageIntroQt::on_redoButton_pressed()
{
    runUndo(true);
}

void OVPageIntroQt::runUndo(bool redo)
{
    OVUndoHistory* history = s_history;
    if (!history || !(redo ? history->canRedo() : history->canUndo()))
        return;
    int status = OVErrC_ok;
    try {
        status = redo ? history->redo() : history->undo();
        if (isError(status))
            status = OV_TRACE();
    } catch (const OVErrDetails&) {
        status = OV_TRACE();
    }
    if (isError(status) && !isFatalError(status)) {
        // The tour stays open: the user sees the error and may try again.
        if (isFatalError(OVError::instance()->notifyDelayedHandlers(false)))
            exitOnFatal(-1);
        else
            OVError::instance()->popPendingError();
        return;
    }
    if (isFatalError(status))
        exitOnFatal(-1);
    close();
    emit do_parent_update();
}

void OVPageIntroQt::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->pos();
    // The buttons sit in the frame; their rectangles are in its coordinates.
    auto inside = [&](QWidget* button) {
        return button->isVisible()
            && QRect(button->mapTo(this, QPoint(0, 0)), button->size()).contains(at);
    };
    if (!inside(impl->m_closeButton) && !inside(impl->m_nextButton)
        && !inside(impl->m_manualButton))
        close();
    QWidget::mousePressEvent(event);
}

int OVPageIntroTourQt::showIntro(QWidget* widget, const std::string& slot)
{
    return OVPageIntroQt::showIntro(widget, slot);
}

} // namespace Omvari
