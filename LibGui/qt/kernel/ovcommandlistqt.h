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
class QKeyEvent;
class QPaintEvent;
class QResizeEvent;

namespace Omvari {

// The commands of a question, drawn so that no character of them can stand
// for structure: each command is a row of its own, its number, its entry and
// whether it runs now in cells of their own, each word in a box of its own
// (its own shade, a gap and a border between boxes), and the line as
// written, where it reads otherwise, in a cell of its own drawn apart.  Each
// cell's text is painted clipped to the cell, so no glyph reaches another
// word, another row or the question around the view.  A row breaks only
// between boxes; a word too wide for the row shows its head and its length
// in characters, and the whole of it on request (its tooltip).  A word shows
// as shownCommandWord writes it, each character that draws nothing in the
// view's font by its code.  Copy gives the commands' lines as written, one a
// line.  What is laid out is what shows: a word's head, never a long word
// whole.
class OVCommandListQt : public QWidget
{
    Q_OBJECT

public:
    // A cell or a word box as the view lays it out.
    struct Cell
    {
        QRect rect; // where it stands in the view; empty for a cell not shown
        QString text; // what is drawn in it, shortened or not
        bool shortened = false; // whether text is a head of the whole
        QString note; // for a shortened one, the length drawn beside the head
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
    // The whole of word of row as its box shows it, as its tooltip holds it.
    QString wholeWord(std::size_t row, std::size_t word) const;
    // What Copy puts on the clipboard: each command's line as written, one a line.
    QByteArray copiedBytes() const;

    // As wide as its widest row unbroken, up to the screen's available width.
    QSize sizeHint() const override;
    // A few characters wide and one row high.
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // Puts what Copy gives on the clipboard.
    void copy() const;

    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
