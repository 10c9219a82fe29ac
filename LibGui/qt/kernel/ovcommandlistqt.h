// OVCommandListQt: a question's commands drawn as rows of cells, each word of a command in a box.
#pragma once

#include "LibGui/base/ovprompter.h"

#include <QRect>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class QByteArray;
class QContextMenuEvent;
class QEvent;
class QPaintEvent;

namespace Omvari {

// The commands of a question, drawn so that no character of them can stand
// for structure: each command is a row of its own, its number, its entry and
// whether it runs now in cells of their own, each word in a box of its own
// (its own shade, a gap and a border between boxes), and the line as
// written, where it reads otherwise, in a cell of its own drawn apart.  Each
// cell's text is painted clipped to the cell, so no glyph reaches another
// word, another row or the question around the view.
//
// Every character shows: a word too wide for the row wraps inside its one
// box, which grows in height, however long the word; a view taller than its
// place scrolls.  Each character is placed by the view, one cluster after
// another in the order the text holds them, so that no run of right-to-left
// letters, digit or mark moves another on the screen; each space is marked
// where it stands, its edges included.  A word shows as shownCommandWord
// writes it, each character that draws nothing in the view's font by its
// code.  Each cluster is measured once for the view's font; a layout at a
// width places the widths kept, once for each cluster, and keeps where each
// line of a box starts; a paint finds the lines in the exposed part from
// that and draws only them.
class OVCommandListQt : public QWidget
{
    Q_OBJECT

public:
    // A cell or a word box as the view lays it out.
    struct Cell
    {
        QRect rect; // where it stands in the view; empty for a cell not shown
        QString text; // what is drawn in it, whole
        // Where each line but the first starts in text, in UTF-16 units, in
        // order: a line never breaks inside a character or a code.
        std::vector<int> breaks;
        int lines() const;
        // The line that holds the UTF-16 unit of text, from 0.
        int lineOf(int unit) const;
        // The part of text on line.
        QString lineText(int line) const;
    };
    // A command as the view lays it out.
    struct Row
    {
        QRect rect; // all of the row
        Cell number;
        Cell entry;
        Cell runsNow; // empty rect when the command does not run now
        std::vector<Cell> words; // the boxes, in the order the words run
        Cell writtenLabel; // "written as", beside written; empty rect when not shown
        Cell written;
    };

    explicit OVCommandListQt(QWidget* parent);
    ~OVCommandListQt() override;

    void setCommands(const std::vector<OVCommandRow>& commands);
    // The rows laid out at width, or at the view's own width.
    std::vector<Row> rowsAt(int width) const;
    std::vector<Row> rows() const;
    // What Copy puts on the clipboard: each command's line as written, one a line.
    QByteArray copiedBytes() const;
    // Where line of cell, a cell of this view's rows, stands in the view.
    QRect lineRect(const Cell& cell, int line) const;
    // Characters the views have handed the toolkit to measure or to draw,
    // for tests that check that the cost follows what shows.
    static qint64 charactersHandedToQt();
    // Clusters the views have placed on lines while laying out, for tests
    // that check that a layout is linear and that only a new width lays out.
    static qint64 clustersPlaced();

    // As wide as its widest row unbroken, up to the screen's available width.
    QSize sizeHint() const override;
    // A few characters wide and one row high.
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

public slots:
    // Puts what Copy gives on the clipboard.
    void copy() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
