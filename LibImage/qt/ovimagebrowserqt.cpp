// The image browser's selection: frames, a click's selection, and following the scene's selection.
#include "LibImage/qt/ovimagebrowserqt.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/ptrarray/ovptrarray.h"
#include "LibGui/qt/kernel/ovslotrule.h"

#include <QBrush>
#include <QGraphicsRectItem>
#include <QGraphicsView>
#include <QPen>

#include <cmath>

namespace Omvari {

namespace {

// Keeps the selected images of a scene as a list of names, draws a frame round each of them and
// announces a new current image. Two paths change that list: selected_changed turns the scene's
// selected items into names in browsing order, and selectAt takes the one item under a point. Both
// then call markSelected, which rebuilds the frames and selects the items with the scene's signals
// blocked. The stored press position joins the paths: when the scene's selection turns up empty
// after a press, selected_changed hands that point to selectAt.
QString itemName(const QGraphicsItem* item)
{
    return item->data(0).toString();
}

// Both coordinates must be near zero: (0, 5) is a press, (0, 0) is none.
bool isNone(const QPointF& point)
{
    return std::fabs(point.x()) <= 1e-12 && std::fabs(point.y()) <= 1e-12;
}

} // namespace

struct OVImageBrowserQt::Impl
{
    std::vector<std::string> m_imageNames; // browsing order
    QStringList m_selection; // browsing order; the first is the current image
    OVPtrArray<QGraphicsItem> m_highlights { false }; // the frames; the scene owns them
    QPointF m_pressPosition; // (0, 0): no press
};

OVImageBrowserQt::OVImageBrowserQt(QObject* parent)
    : QGraphicsScene(parent)
    , impl(std::make_unique<Impl>())
{
}

OVImageBrowserQt::~OVImageBrowserQt()
{
    // The items go while this is still a browser: the scene's own clean-up
    // would announce the lost selection to a half-destroyed object.
    blockSignals(true);
    // clear deletes the frames with the other items, so the list gives up its pointers first.
    impl->m_highlights.takeAll();
    clear();
}

std::ostream& OVImageBrowserQt::dump(std::ostream& os, int indent) const
{
    OVDump d("OVImageBrowserQt", os, indent);
    d.addArray("m_imageNames", impl->m_imageNames);
    for (int i = 0; i < impl->m_selection.size(); ++i)
        d.add("m_selection", impl->m_selection[i].toStdString(), i);
    return os;
}

void OVImageBrowserQt::setImageNames(const std::vector<std::string>& names)
{
    impl->m_imageNames = names;
}

const std::vector<std::string>& OVImageBrowserQt::imageNames() const
{
    return impl->m_imageNames;
}

const QStringList& OVImageBrowserQt::selection() const
{
    return impl->m_selection;
}

void OVImageBrowserQt::setPressPosition(const QPointF& position)
{
    impl->m_pressPosition = position;
}

QPointF OVImageBrowserQt::pressPosition() const
{
    return impl->m_pressPosition;
}

int OVImageBrowserQt::frameCount() const
{
    return impl->m_highlights.count();
}

QGraphicsItem* OVImageBrowserQt::frame(int index) const
{
    return impl->m_highlights.valueAt(index);
}

void OVImageBrowserQt::removeFrames()
{
    const QSignalBlocker block(this);
    for (QGraphicsItem* frame : impl->m_highlights.takeAll()) {
        // removeItem hands ownership back to the caller, so the delete must follow it.
        removeItem(frame);
        delete frame;
    }
}

int OVImageBrowserQt::markSelected()
{
    removeFrames();
    QPen pen(QColor(255, 0, 0, 255));
    pen.setWidth(4);
    // The scene's own selection signal must not re-enter selected_changed.
    const QSignalBlocker block(this);
    // Listed after the old frames went and before new ones come: a frame carries its image's name
    // too and would be found in its place. Topmost items come first, so of two with one name the
    // upper is taken.
    const QList<QGraphicsItem*> listed = items(Qt::DescendingOrder);
    for (const QString& name : impl->m_selection) {
        QGraphicsItem* image = nullptr;
        for (QGraphicsItem* item : listed) {
            if (itemName(item) == name) {
                image = item;
                break;
            }
        }
        // A name without an item stays in the selection but gets no frame, so frameCount can be
        // lower than the number of names.
        if (!image)
            continue;
        image->setSelected(true);
        // An image of 100 by 80 at (0, 0) gets a rectangle from (-1, -1) to (102, 82).
        const QRectF frame = image->boundingRect().adjusted(-1, -1, 2, 2);
        QGraphicsRectItem* highlight = addRect(frame, pen, Qt::NoBrush);
        // A hit on the frame instead of the image still yields the image's name in selectAt.
        highlight->setData(0, name);
        impl->m_highlights.add(highlight);
    }
    return OVErrC_ok;
}

int OVImageBrowserQt::selectAt(const QPointF& position)
{
    // The press is used up even when nothing is hit.
    impl->m_pressPosition = QPointF(0, 0);
    QGraphicsItem* item = itemAt(position, QTransform());
    if (!item)
        return OVErrC_ok;
    const QString name = itemName(item);
    // Hitting the only selected image again changes nothing and emits nothing. With several
    // selected, a hit on the first still reduces the list to it and emits.
    if (impl->m_selection.size() == 1 && impl->m_selection.first() == name)
        return OVErrC_ok;
    impl->m_selection = QStringList { name };
    try {
        if (isError(markSelected()))
            return addErrorTrace("ovimagebrowserqt", nullptr);
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    emit image_selected(impl->m_selection.first());
    return OVErrC_ok;
}

void OVImageBrowserQt::selected_changed()
{
    // Kept before the list is rebuilt, to tell at the end whether the current image changed.
    const QString current = impl->m_selection.isEmpty() ? QString() : impl->m_selection.first();
    const QList<QGraphicsItem*> chosen = selectedItems();
    if (chosen.isEmpty()) {
        // A press on an image never leaves the browser without a selection.
        const QPointF press = impl->m_pressPosition; // selectAt resets the member
        if (!isNone(press))
            OV_SLOT({ return selectAt(press); });
        // Without a press, an empty scene selection leaves the names and frames as they were.
        impl->m_pressPosition = QPointF(0, 0);
        return;
    }
    impl->m_selection.clear();
    // The outer loop sets the order: with a, b, c browsed and c, a chosen, the list becomes a, c.
    // A chosen item whose name is not browsed drops out.
    for (const std::string& name : impl->m_imageNames) {
        const QString text = QString::fromUtf8(name.c_str());
        for (const QGraphicsItem* item : chosen) {
            if (itemName(item) == text) {
                impl->m_selection.append(text);
                break;
            }
        }
    }
    if (isError(OV_SLOT({ return markSelected(); })))
        return;
    // Only a single frame is scrolled into sight; with several the views stay where they are.
    if (impl->m_highlights.count() == 1) {
        const QGraphicsItem* frame = impl->m_highlights[0];
        for (QGraphicsView* view : views())
            view->ensureVisible(frame, 50, 50);
    }
    // Going from a, c to a, b is silent because a stays first; going to b alone emits b.
    if (!impl->m_selection.isEmpty() && impl->m_selection.first() != current)
        emit image_selected(impl->m_selection.first());
}

} // namespace Omvari
