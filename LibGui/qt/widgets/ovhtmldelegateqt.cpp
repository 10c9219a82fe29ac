// The delegate that shows rich item texts.
#include "LibGui/qt/widgets/ovhtmldelegateqt.h"

#include "LibCore/debug/ovdump.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPainter>
#include <QTextDocument>

namespace Omvari {

namespace {

// The display role as text; paint and sizeHint both test this same string, so a row is measured
// and drawn by the same branch.
QString itemText(const QModelIndex& index)
{
    return index.data(Qt::DisplayRole).toString();
}

} // namespace

OVHtmlDelegateQt::OVHtmlDelegateQt(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

OVHtmlDelegateQt::~OVHtmlDelegateQt() = default;

std::ostream& OVHtmlDelegateQt::dump(std::ostream& os, int indent) const
{
    OVDump d("OVHtmlDelegateQt", os, indent);
    return os;
}

void OVHtmlDelegateQt::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QString text = itemText(index);
    // A heuristic test on the text: plain rows keep the base class's drawing, and no document is
    // built for them.
    if (!Qt::mightBeRichText(text)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The item's frame, background and selection as for a plain row, without its text.
    QStyleOptionViewItem frame = option;
    initStyleOption(&frame, index);
    // Must follow initStyleOption, which fills the text from the index; left in, the style would
    // draw the raw markup beneath the document.
    frame.text.clear();
    QStyle* style = frame.widget ? frame.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &frame, painter, frame.widget);
    // Styles highlight only the text's rectangle, which is empty here: the
    // whole row shows the selection.
    const bool selected = option.state & QStyle::State_Selected;
    if (selected) {
        // Disabled wins over active: a selected, enabled row in a window that is not active takes
        // the Inactive colours.
        const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled)
            ? QPalette::Disabled
            : (option.state & QStyle::State_Active ? QPalette::Normal : QPalette::Inactive);
        painter->fillRect(option.rect, option.palette.brush(group, QPalette::Highlight));
    }

    QTextDocument document;
    document.setHtml(text);
    QAbstractTextDocumentLayout::PaintContext context;
    // The document takes its default text colour from this palette, not from the painter's pen;
    // colours set in the markup still win.
    context.palette.setColor(QPalette::Text,
        option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter->save();
    // The document draws from its own origin, so the painter moves to the row: with a row at (0,
    // 40) sized 200 by 20, the clip (0, 0, 200, 20) below covers just that row.
    painter->translate(option.rect.topLeft());
    painter->setBrush(option.backgroundBrush);
    context.clip = QRectF(0, 0, option.rect.width(), option.rect.height());
    painter->setClipRect(context.clip);
    document.documentLayout()->draw(painter, context);
    // Undoes the shift, brush and clip, which would otherwise carry over to the next row drawn
    // with this painter.
    painter->restore();
}

QSize OVHtmlDelegateQt::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QString text = itemText(index);
    if (!Qt::mightBeRichText(text))
        return QStyledItemDelegate::sizeHint(option, index);
    QTextDocument document;
    document.setHtml(text);
    // Set before the sizes are read, since wrapping at this width decides the height.
    document.setTextWidth(option.rect.width());
    return QSize(
        static_cast<int>(document.idealWidth()), static_cast<int>(document.size().height()));
}

} // namespace Omvari
