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
// A word shows whole: one too wide for the row wraps inside its one box,
// which grows in height.  Only a text longer than wholeCharacters shows its
// head and its tail, with how many characters are left out between them.
// Each character is placed by the view, one cluster after another in the
// order the text holds them, so that no run of right-to-left letters, digit
// or mark moves another on the screen; each space is marked where it
// stands, its edges included.  A word shows as shownCommandWord writes it,
// each character that draws nothing in the view's font by its code.  Each
// cluster is measured once for the view's font; a layout at any width only
// places the widths kept, and only the rows in view are painted.
class OVCommandListQt : public QWidget
{
    Q_OBJECT

public:
    // Characters a text's box shows whole at most (as it is shown, a code as
    // the characters it is written with): about a screenful at a reading
    // width.  A longer one shows its first and its last endCharacters.
    static constexpr int wholeCharacters = 4000;
    static constexpr int endCharacters = 2000;

    // A cell or a word box as the view lays it out.
    struct Cell
    {
        QRect rect; // where it stands in the view; empty for a cell not shown
        QString text; // what is drawn in it: the whole, or the head of a shortened one
        bool shortened = false; // whether text is a head, then note and tail
        QString note; // for a shortened one, how many characters it leaves out
        QString tail; // for a shortened one, the end of the text
        // Where in text, then in tail, each line but the first of each
        // starts, in UTF-16 units: the box's lines are the text's lines, the
        // note's, then the tail's.
        std::vector<int> breaks;
        std::vector<int> tailBreaks;
        int lines() const;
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
    // A sentence for the question's lead naming the commands that hold a
    // word or a line too long to show whole, so that the reader knows the
    // question shows less than runs; empty when every text shows whole.
    QString cutNote() const;
    // Characters the views have handed the toolkit to measure or to draw,
    // for tests that check that the cost follows what shows.
    static qint64 charactersHandedToQt();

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
