// OVHtmlDelegateQt: paints and sizes item texts that look like rich text as HTML.
#pragma once

#include <QStyledItemDelegate>

#include <iosfwd>

namespace Omvari {

// Plain texts go to the standard delegate.  A rich-text item shows its
// selection like a plain one.
class OVHtmlDelegateQt : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit OVHtmlDelegateQt(QObject* parent = nullptr);
    ~OVHtmlDelegateQt() override;

    virtual std::ostream& dump(std::ostream& os, int indent) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
        const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace Omvari
