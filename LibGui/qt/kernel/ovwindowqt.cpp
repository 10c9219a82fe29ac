// Window geometry and tab memory, touch themes and the dialog lookup.
#include "LibGui/qt/kernel/ovwindowqt.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/param/ovparam.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibGui/qt/kernel/ovdialogqt.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QImage>
#include <QMutex>
#include <QScreen>
#include <QScrollArea>
#include <QTabWidget>
#include <QTextEdit>
#include <QTreeWidget>

#include <cstdlib>
#include <map>

namespace Omvari {

struct OVWindowQt::Impl
{
    OVWidgetMgrQt* m_widgetMgr = nullptr; // shows this window's pages; not owned
};

namespace {

std::string objectName(const QObject* object)
{
    return fromQString(object->objectName());
}

// A stored integer; -1 when the key is absent or empty.
int storedInt(const std::string& key)
{
    const std::string text = OVParam::instance()->systemValue(key);
    return text.empty() ? -1 : std::atoi(text.c_str());
}

// Writes value under key unless it is stored already.
int writeWhenChanged(const std::string& key, int value)
{
    if (storedInt(key) == value)
        return OVErrC_ok;
    OV_CHECK(OVParam::instance()->setSystemValue(key, std::to_string(value)));
    return OVErrC_ok;
}

// The size of each background image, measured once per path.
struct ImageSize
{
    int width = 0;
    int height = 0;
};

QSize backgroundImageSize(const std::string& path)
{
    static QMutex lock;
    static std::map<std::string, ImageSize> cache;
    QMutexLocker locker(&lock);
    auto found = cache.find(path);
    if (found == cache.end()) {
        const QImage image(toQString(path));
        found = cache.emplace(path, ImageSize { image.width(), image.height() }).first;
    }
    return QSize(found->second.width, found->second.height);
}

QString styleHead(const QWidget* widget)
{
    return QStringLiteral("#") + widget->objectName() + QStringLiteral("\n{\n");
}

} // namespace

OVWindowQt::OVWindowQt()
    : impl(std::make_unique<Impl>())
{
}

OVWindowQt::~OVWindowQt() = default;

std::ostream& OVWindowQt::dump(std::ostream& os, int indent) const
{
    OVDump d("OVWindowQt", os, indent);
    return os;
}

int OVWindowQt::refreshWindow()
{
    return OVErrC_ok;
}

bool OVWindowQt::isActionShown(QAction*)
{
    return true;
}

OVWidgetMgrQt* OVWindowQt::widgetMgr() const
{
    return impl->m_widgetMgr;
}

void OVWindowQt::setWidgetMgr(OVWidgetMgrQt* manager)
{
    impl->m_widgetMgr = manager;
}

QRect OVWindowQt::fitToArea(const QRect& stored, const QSize& area)
{
    int x = stored.x();
    int y = stored.y();
    int width = stored.width();
    int height = stored.height();
    if (x < 0 || x + width > area.width())
        x = 0;
    if (y < 0 || y + height > area.height())
        y = 0;
    width = std::min(width, area.width());
    height = std::min(height, area.height());
    return QRect(x, y, width, height);
}

QSize OVWindowQt::firstSize(const QSize& designed, const QSize& area)
{
    // A tenth of the area is left for the frame and for what lies beside.
    return designed.boundedTo(area * 9 / 10);
}

QRect OVWindowQt::withinArea(const QRect& frame, const QRect& area)
{
    const QSize size = frame.size().boundedTo(area.size());
    const int x = std::max(area.left(), std::min(frame.x(), area.right() + 1 - size.width()));
    const int y = std::max(area.top(), std::min(frame.y(), area.bottom() + 1 - size.height()));
    return QRect(QPoint(x, y), size);
}

namespace {

// What the window manager's frame adds to a window's size: the window's
// own once it has been shown, else its owner's, as the frames of one
// program are alike.
QSize frameExtra(const QWidget* window)
{
    QSize extra = window->frameGeometry().size() - window->size();
    const QWidget* owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    if (extra.isNull() && owner && owner->isVisible())
        extra = owner->frameGeometry().size() - owner->size();
    return extra.expandedTo(QSize(0, 0));
}

} // namespace

void OVWindowQt::keepWithinScreen(QWidget* window)
{
    if (!window->isWindow()
        || (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    const QRect area = QApplication::desktop()->availableGeometry(window);
    const QSize extra = frameExtra(window);
    const QSize room = (area.size() - extra).expandedTo(QSize(1, 1));
    const QSize least = window->minimumSize();
    // A layout asking more than the screen gives is squeezed rather than
    // left to push the buttons past its edge.
    if (least.boundedTo(room) != least)
        window->setMinimumSize(least.boundedTo(room));
    const QSize size = window->size().boundedTo(room);
    if (size != window->size())
        window->resize(size);
    const QRect placed = withinArea(QRect(window->pos(), size + extra), area);
    if (placed.topLeft() != window->pos())
        window->move(placed.topLeft());
}

int OVWindowQt::frameCorrection(const QRect& frame, const QRect& client)
{
    const int dx = frame.width() - client.width();
    const int dy = frame.height() - client.height();
    return dx > dy ? dx - dy : 0;
}

int OVWindowQt::restoreWindowGeometry(QWidget* window)
{
    const std::string name = objectName(window);
    const QRect area = QApplication::desktop()->availableGeometry(window);
    const bool maximised = storedInt(name + ".max") == 1;
    const int width = storedInt(name + ".width");
    const int height = storedInt(name + ".height");
    QRect normal;
    if (width < 0 || height < 0) {
        normal = QRect(window->pos(), firstSize(window->size(), area.size()));
    } else {
        // Where the area does not begin at the screen's corner (a panel above),
        // the fitted place is moved into it.
        normal = withinArea(
            fitToArea(
                QRect(storedInt(name + ".x"), storedInt(name + ".y"), width, height), area.size()),
            area);
    }
    // The geometry set here is the normal one that a maximised window is
    // restored to: cut as a first show's, so that it comes back within the
    // screen with its frame, never at the designed size or the whole area.
    if (maximised)
        normal = withinArea(QRect(normal.topLeft(), firstSize(normal.size(), area.size())), area);
    window->resize(normal.size());
    if ((width >= 0 && height >= 0) || maximised)
        window->move(normal.topLeft());
    if (maximised)
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
    return OVErrC_ok;
}

int OVWindowQt::saveWindowGeometry(QWidget* window)
{
    const std::string name = objectName(window);
    const bool maximised = window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
    const int correction = frameCorrection(window->frameGeometry(), window->geometry());
    // A maximised window keeps the place it is restored to; its frame lies
    // where the client's offset from the frame puts it.
    QRect normal = maximised ? window->normalGeometry() : window->geometry();
    if (!normal.isValid())
        normal = window->geometry();
    const QPoint position = normal.topLeft() - (window->geometry().topLeft() - window->pos());
    OV_CHECK(writeWhenChanged(name + ".x", position.x()));
    OV_CHECK(writeWhenChanged(name + ".y", position.y() - correction));
    OV_CHECK(writeWhenChanged(name + ".width", normal.width()));
    OV_CHECK(writeWhenChanged(name + ".height", normal.height()));

    const std::string maxText = OVParam::instance()->systemValue(name + ".max");
    const bool storedMax = !maxText.empty() && std::atoi(maxText.c_str()) != 0;
    if (storedMax != maximised)
        OV_CHECK(OVParam::instance()->setSystemValue(name + ".max", maximised ? "1" : "0"));
    return OVErrC_ok;
}

namespace {

std::string selectedTabKey(QTabWidget* tabs)
{
    return objectName(tabs->window()) + "." + objectName(tabs) + ".selectedTab";
}

} // namespace

int OVWindowQt::restoreSelectedTab(QTabWidget* tabs)
{
    const QString stored = toQString(OVParam::instance()->systemValue(selectedTabKey(tabs)));
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->widget(i)->objectName() == stored) {
            tabs->setCurrentIndex(i);
            return OVErrC_ok;
        }
    }
    return OVErrC_okCancel;
}

int OVWindowQt::saveSelectedTab(QTabWidget* tabs)
{
    const QWidget* page = tabs->currentWidget();
    OV_ASSERT(page != nullptr);
    OV_CHECK(OVParam::instance()->setSystemValue(selectedTabKey(tabs), objectName(page)));
    return OVErrC_ok;
}

void OVWindowQt::setBackgroundColour(QWidget* widget, const std::string& colour)
{
    widget->setStyleSheet(styleHead(widget) + QStringLiteral("background-color: ")
        + toQString(colour) + QStringLiteral(";\n}\n"));
}

void OVWindowQt::setBackgroundImage(QWidget* widget, const std::string& path)
{
    const QSize image = backgroundImageSize(path);
    const QSize window = widget->window()->size();
    const QString quoted = QStringLiteral("\"") + toQString(path) + "\"";
    QString sheet = styleHead(widget);
    if (image.width() < window.width() || image.height() < window.height())
        sheet += QStringLiteral("border-image: url(") + quoted
            + QStringLiteral(") 0 0 0 0 stretch stretch;\n");
    else
        sheet += QStringLiteral("background-image: url(") + quoted + QStringLiteral(");\n");
    widget->setStyleSheet(sheet + QStringLiteral("}\n"));
}

void OVWindowQt::applyTheme(QObject* parent, const std::string& image, const std::string& colour)
{
    for (QObject* child : parent->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget)
            continue;
        applyTheme(widget, image, colour);
        if (qobject_cast<QTreeWidget*>(widget) || qobject_cast<QTextEdit*>(widget)
            || widget->inherits("Omvari::OVButtonBoxQt"))
            setBackgroundColour(widget, colour);
        else if (auto* scroll = qobject_cast<QScrollArea*>(widget)) {
            if (scroll->widget())
                setBackgroundImage(scroll->widget(), image);
        }
    }
}

OVDialogQt* findParentDialog(QWidget* widget)
{
    for (; widget; widget = widget->parentWidget()) {
        if (auto* dialog = qobject_cast<OVDialogQt*>(widget))
            return dialog;
    }
    return nullptr;
}

} // namespace Omvari
