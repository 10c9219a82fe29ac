// OVCachedSizeDelegateQt: the item delegate of the toolkit's trees, which keeps the cell sizes it
// has measured.
#pragma once

#include <QStyledItemDelegate>

#include <memory>

namespace Omvari {

// Measuring a cell lays its text out, and a tree measures every cell it shows for the rows'
// heights and again for each column's width whenever a fill changed its rows: most cells of a
// plan (dates, durations, names) look like many others.  A cell that looks like one measured
// before (text, font, decoration, check mark, state, position, direction, style) gets that size;
// anything else is measured as the standard delegate measures it.  Painting is the standard one.
class OVCachedSizeDelegateQt : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // Watches the view for style changes, which may change every size.
    explicit OVCachedSizeDelegateQt(QWidget* view);
    ~OVCachedSizeDelegateQt() override;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Forgets every size kept so far.
    void forgetSizes();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
