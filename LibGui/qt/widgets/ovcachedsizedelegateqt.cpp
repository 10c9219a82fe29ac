// OVCachedSizeDelegateQt: the item delegate of the toolkit's trees, which keeps the cell sizes it
// has measured.
#include "LibGui/qt/widgets/ovcachedsizedelegateqt.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QStyle>
#include <QWidget>

namespace Omvari {

namespace {

constexpr int keptSizes = 50000; // more distinct looks than this start the memory afresh

// What the style measures a cell from (the rectangle only matters to wrapped text, which is
// never kept).
struct CellLook
{
    QString text;
    QFont font;
    QSize decoration;
    int features = 0;
    int decorationPosition = 0;
    int alignment = 0;
    int checkState = 0;
    int state = 0;
    int position = 0;
    int direction = 0;
    const QStyle* style = nullptr;

    bool operator==(const CellLook& other) const
    {
        return text == other.text && font == other.font && decoration == other.decoration
            && features == other.features && decorationPosition == other.decorationPosition
            && alignment == other.alignment && checkState == other.checkState
            && state == other.state && position == other.position && direction == other.direction
            && style == other.style;
    }
};

uint qHash(const CellLook& look, uint seed = 0)
{
    uint hash = ::qHash(look.text, seed) ^ ::qHash(look.font, seed);
    for (const int part :
        { look.decoration.width(), look.decoration.height(), look.features, look.decorationPosition,
            look.alignment, look.checkState, look.state, look.position, look.direction })
        hash = hash * 31 + static_cast<uint>(part);
    return hash ^ ::qHash(look.style, seed);
}

} // namespace

struct OVCachedSizeDelegateQt::Impl
{
    QHash<CellLook, QSize> m_sizes; // measured sizes by the cell's look
};

OVCachedSizeDelegateQt::OVCachedSizeDelegateQt(QWidget* view)
    : QStyledItemDelegate(view)
    , impl(std::make_unique<Impl>())
{
    if (view)
        view->installEventFilter(this);
}

OVCachedSizeDelegateQt::~OVCachedSizeDelegateQt() = default;

QSize OVCachedSizeDelegateQt::sizeHint(
    const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // As the standard delegate measures, with its one style option made once.
    const QVariant given = index.data(Qt::SizeHintRole);
    if (given.isValid())
        return qvariant_cast<QSize>(given);
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    const QWidget* widget = option.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    if (cell.features & QStyleOptionViewItem::WrapText)
        return style->sizeFromContents(QStyle::CT_ItemViewItem, &cell, QSize(), widget);
    CellLook look;
    look.text = cell.text;
    look.font = cell.font;
    look.decoration = cell.decorationSize;
    look.features = static_cast<int>(cell.features);
    look.decorationPosition = static_cast<int>(cell.decorationPosition);
    look.alignment = static_cast<int>(cell.displayAlignment);
    look.checkState = static_cast<int>(cell.checkState);
    look.state = static_cast<int>(cell.state);
    look.position = static_cast<int>(cell.viewItemPosition);
    look.direction = static_cast<int>(cell.direction);
    look.style = style;
    const auto kept = impl->m_sizes.constFind(look);
    if (kept != impl->m_sizes.constEnd())
        return *kept;
    const QSize size = style->sizeFromContents(QStyle::CT_ItemViewItem, &cell, QSize(), widget);
    if (impl->m_sizes.size() >= keptSizes)
        impl->m_sizes.clear();
    impl->m_sizes.insert(look, size);
    return size;
}

void OVCachedSizeDelegateQt::forgetSizes()
{
    impl->m_sizes.clear();
}

bool OVCachedSizeDelegateQt::eventFilter(QObject* watched, QEvent* event)
{
    // The view itself is watched for style changes only (a style sheet set on it or above it
    // changes the style's measures without another style object); the standard filter is the
    // editors' and would take the view's own keys.
    if (watched != parent())
        return QStyledItemDelegate::eventFilter(watched, event);
    if (event->type() == QEvent::StyleChange)
        forgetSizes();
    return false;
}

} // namespace Omvari
