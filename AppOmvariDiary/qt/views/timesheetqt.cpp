// The weekly timesheet page: the grid, its totals, the week and user choice, Submit and the leave
// question.
#include "AppOmvariDiary/qt/views/timesheetqt.h"

#include "AppOmvariDiary/diary/exchange/timesheet.h"
#include "AppOmvariDiary/diary/exchange/timesheetrow.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/diary/plan/diaryfunctions.h"
#include "AppOmvariDiary/diary/worktime/resource.h"
#include "AppOmvariDiary/qt/base/diaryqtdata.h"
#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/textstr/ovfieldtext.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdatedetails.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/date/ovduration.h"
#include "LibDate/date/ovtimezone.h"
#include "LibGui/qt/kernel/ovmessageboxqt.h"
#include "LibGui/qt/kernel/ovplaintextqt.h"
#include "LibGui/qt/kernel/ovquestionsqt.h"
#include "LibGui/qt/kernel/ovslotrule.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <map>
#include <utility>

namespace Omvari {

namespace {

const QColor noWorkDay(240, 240, 240);
const QColor refusedDay(255, 220, 220); // a cell whose text is refused
const QColor workDay(255, 255, 255);
const QColor totalText(50, 50, 255);
const QColor totalBackground(240, 240, 150);
constexpr int userRole = 256;

// Delete's answer that empties a cell; no key of its own, as Cancel is the default.
const char* const removeHours
    = "Remove#Tooltip:Empty the cell; Submit then removes its hours from the plan.";

// The day as the column heads show it.
std::string dayDate(const Timesheet& sheet, int day)
{
    const OVDateSlot* slot = sheet.getDay(day);
    return slot ? slot->getStart().format("%D") : std::string();
}

// Empty for nothing, so that untouched days and zero totals stay blank.
QString durationText(const OVDuration& value)
{
    return value > 0 ? toQString(value.toText(true)) : QString();
}

QPushButton* newIconButton(QWidget* parent, const char* name, const char* icon, const char* tip,
    int maxWidth, int maxHeight)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setFlat(true);
    button->setIcon(QIcon(icon));
    button->setIconSize(QSize(24, 24));
    button->setMaximumSize(maxWidth, maxHeight);
    button->setToolTip(QString::fromUtf8(tip));
    return button;
}

QSpacerItem* newSpacer(int width)
{
    return new QSpacerItem(width, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

// The grid.  Hours still being typed in a cell are the user's too: a
// shortcut or a menu command leaves the cell as it is, so the page hands
// them over itself before it reads the grid to leave.  Writing a cell's item
// also writes its open editor, so the page refreshes nothing while a cell is
// typed in: `typingEnded` tells it when no cell is any more.
class SheetTable : public QTableWidget
{
public:
    using QTableWidget::QTableWidget;
    bool isTyping() const { return state() == EditingState; }
    void finishTyping()
    {
        QWidget* editor = isTyping() ? indexWidget(currentIndex()) : nullptr;
        if (!editor)
            return;
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
    std::function<void()> typingEnded;

private:
    // Whether key, pressed on the grid, opens the current cell's editor with
    // its text, as any printable key does on a cell that can be typed in.
    bool startsTyping(const QKeyEvent& key) const
    {
        const Qt::KeyboardModifiers typing = Qt::ShiftModifier | Qt::KeypadModifier;
        if ((key.modifiers() & ~typing) != 0 || key.text().isEmpty() || !key.text().at(0).isPrint())
            return false;
        return editTriggers().testFlag(AnyKeyPressed)
            && currentIndex().flags().testFlag(Qt::ItemIsEditable);
    }

protected:
    // A key that starts typing in the current cell is the cell's: the
    // window's shortcuts ("A, T" and the like) must not take the first
    // letter of the hours, nor act on the ones after it.  The cell's editor
    // keeps its own keys once it is open.
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::ShortcutOverride
            && startsTyping(*static_cast<QKeyEvent*>(event))) {
            event->accept();
            return true;
        }
        return QTableWidget::event(event);
    }
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override
    {
        // Tab and Backtab open the next cell's editor before this returns.
        QTableWidget::closeEditor(editor, hint);
        if (!isTyping() && typingEnded)
            typingEnded();
    }
};

// Why a day's cell refuses text, or empty when value now holds what it gives:
// a length of one day, at most 24 hours.  What the cell holds already (a
// parent's row sums its children) is no refusal.
std::string cellRefusal(const std::string& text, const OVDuration& held, OVDuration& value)
{
    std::string why;
    const std::string shown = refusedValueText(text);
    if (!OVDuration::readTyped(text, value, &why))
        return why.empty() ? "Invalid duration value: " + shown : shown + " is no duration: " + why;
    if (value > OVDuration(1, 0, 0) && value != held)
        return shown + " is more than a day: a day holds at most 24:00";
    return std::string();
}

} // namespace

struct TimesheetQt::Impl
{
    Diary* plan = nullptr; // not owned
    DiaryQtData* data = nullptr; // not owned; the first user and the submit hook
    std::unique_ptr<Timesheet> m_timesheet; // the rows, as loaded and as edited
    // The week moved without a redraw; the next refresh rebuilds the headers
    // and the user list as well.
    bool periodMoved = false;
    // A refresh came while a cell was typed in; it runs when the typing ends.
    bool refreshWaiting = false;

    QComboBox* userCombo = nullptr;
    QPushButton* lastWeekButton = nullptr;
    QPushButton* nextWeekButton = nullptr;
    QPushButton* submitButton = nullptr;
    QPushButton* closeButton = nullptr;
    SheetTable* table = nullptr;
    // Why typed cells were refused; hidden while every cell reads.
    QLabel* warningLabel = nullptr;
    // The cells whose typed text is refused (row, day), each with its task, day and reason.
    // Such a cell keeps its text on every fill, and holds the sheet back from Submit, so that
    // nothing typed is dropped without a word.
    std::map<std::pair<int, int>, std::string> m_refused;

    DiaryQtData* windowData() const { return data ? data : DiaryQtData::instance(); }
    int dayCount() const { return m_timesheet->getDayCount(); }
    int rowCount() const { return m_timesheet->getRowCount(); }
};

TimesheetQt::TimesheetQt(QWidget* parent)
    : OVDialogQt(parent)
    , impl(std::make_unique<Impl>())
{
    impl->m_timesheet = std::make_unique<Timesheet>();
    setupForm();
    connect(impl->closeButton, &QPushButton::pressed, this, &TimesheetQt::close_pressed);
    connect(impl->nextWeekButton, &QPushButton::pressed, this, &TimesheetQt::next_week_pressed);
    connect(impl->lastWeekButton, &QPushButton::pressed, this, &TimesheetQt::last_week_pressed);
    connect(impl->submitButton, &QPushButton::pressed, this, &TimesheetQt::submit_pressed);
}

TimesheetQt::~TimesheetQt() = default;

void TimesheetQt::setupForm()
{
    setObjectName("TimesheetQt");
    resize(605, 600);
    setWindowTitle("User Timesheet");
    setWindowIcon(QIcon(":/images/16/TimeSpent.png"));
    auto* column = new QVBoxLayout(this);
    column->setObjectName("verticalLayout");
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);

    auto* bar = new QFrame(this);
    bar->setObjectName("buttonBox");
    bar->setFrameShape(QFrame::StyledPanel);
    bar->setFrameShadow(QFrame::Raised);
    bar->setStyleSheet("background: white");
    bar->setMinimumHeight(50);
    // A maximum below the minimum would let the grid overlap the bar.
    bar->setMaximumHeight(50);
    auto* row = new QHBoxLayout(bar);
    row->setObjectName("horizontalLayout");
    row->setSpacing(3);
    row->setContentsMargins(5, 5, 5, 0);
    impl->userCombo = new QComboBox(bar);
    impl->userCombo->setObjectName("userCombo");
    impl->userCombo->setMinimumWidth(120);
    // The bar's white sheet reaches the open list, whose own rows would draw
    // the chosen user white on white; the plain rows draw it highlighted.
    impl->userCombo->setItemDelegate(new QStyledItemDelegate(impl->userCombo));
    row->addWidget(impl->userCombo, 4);
    row->addItem(newSpacer(62));
    row->setStretch(1, 1);
    impl->lastWeekButton = newIconButton(bar, "lastWeekButton", ":/LibGui/images/32/Previous.png",
        "Go to the previous week.", 30, QWIDGETSIZE_MAX);
    row->addWidget(impl->lastWeekButton);
    impl->nextWeekButton = newIconButton(bar, "nextWeekButton", ":/LibGui/images/32/Next.png",
        "Go to the next week.", 30, QWIDGETSIZE_MAX);
    row->addWidget(impl->nextWeekButton);
    row->addItem(newSpacer(61));
    row->setStretch(4, 1);
    impl->submitButton = newIconButton(bar, "submitButton", ":/LibGui/images/32/Tick.png",
        "Approve and submit the timesheet.", 30, 32);
    row->addWidget(impl->submitButton);
    row->addItem(newSpacer(62));
    row->setStretch(6, 1);
    impl->closeButton = newIconButton(
        bar, "closeButton", ":/LibGui/images/32/Close.png", "Close this dialog.", 30, 32);
    row->addWidget(impl->closeButton);
    column->addWidget(bar);

    impl->table = new SheetTable(this);
    impl->table->setObjectName("table");
    impl->table->typingEnded = [this] {
        if (impl->refreshWaiting)
            OV_SLOT({ return refreshTimesheet(); });
    };
    column->addWidget(impl->table);
    impl->warningLabel = new QLabel(this);
    impl->warningLabel->setObjectName("warningLabel");
    impl->warningLabel->setIndent(6);
    impl->warningLabel->setStyleSheet("background: rgb(255,255,150);\ncolor: rgb(255,0,0);");
    impl->warningLabel->hide();
    column->addWidget(impl->warningLabel);
    impl->submitButton->setEnabled(false);
    QMetaObject::connectSlotsByName(this);
}

std::ostream& TimesheetQt::dump(std::ostream& os, int indent) const
{
    OVDump d("TimesheetQt", os, indent);
    d.addObject("m_timesheet", *impl->m_timesheet);
    d.base<OVDialogQt>(*this);
    return os;
}

void TimesheetQt::setDiary(Diary* plan, DiaryQtData* data)
{
    impl->plan = plan;
    impl->data = data;
}

int TimesheetQt::load()
{
    if (!impl->plan)
        return OVErrC_ok;
    impl->periodMoved = false;
    impl->m_refused.clear();
    OV_CHECK(fillUsers());
    setHeaders();
    OV_CHECK(impl->m_timesheet->load(*impl->plan));
    fillGrid(true);
    emit edited();
    return OVErrC_ok;
}

int TimesheetQt::fillUsers()
{
    Timesheet& sheet = *impl->m_timesheet;
    const OVDate first = sheet.getStartDate();
    const OVDate end = first + OVDuration(sheet.getDayCount(), 0, 0);
    QComboBox* combo = impl->userCombo;
    const QSignalBlocker blocker(combo);
    combo->clear();
    if (sheet.getUser() == -1 && impl->windowData())
        sheet.setUser(impl->windowData()->getUser());
    for (int i = 0; i < impl->plan->getResourceCount(); ++i) {
        const Resource* resource = impl->plan->getResourceAt(i);
        if (!resource || !resource->isStartedAt(end, OVDuration())
            || !resource->isActiveAt(first, OVDuration()))
            continue;
        combo->addItem(toQString(resource->getName()), resource->getId());
    }
    combo->model()->sort(0);
    showSheetUser();
    return OVErrC_ok;
}

void TimesheetQt::showSheetUser()
{
    const QSignalBlocker blocker(impl->userCombo);
    impl->userCombo->setCurrentIndex(impl->userCombo->findData(impl->m_timesheet->getUser()));
}

void TimesheetQt::setHeaders()
{
    const Timesheet& sheet = *impl->m_timesheet;
    const QSignalBlocker blocker(impl->table);
    impl->table->clear();
    impl->table->setColumnCount(sheet.getDayCount() + 1);
    QStringList headers;
    for (int d = 0; d < sheet.getDayCount(); ++d)
        headers << toQString(dayDate(sheet, d));
    headers << "Total";
    impl->table->setHorizontalHeaderLabels(headers);
}

void TimesheetQt::fillGrid(bool full)
{
    const Timesheet& sheet = *impl->m_timesheet;
    QTableWidget* table = impl->table;
    const QSignalBlocker blocker(table);
    const int rows = impl->rowCount();
    const int days = impl->dayCount();
    if (full) {
        table->setRowCount(rows + 1);
        for (int r = 0; r < rows; ++r)
            table->setVerticalHeaderItem(
                r, new QTableWidgetItem(toQString(sheet.getRow(r)->getTitle())));
    }
    for (int r = 0; r < rows; ++r) {
        const TimesheetRow* row = sheet.getRow(r);
        for (int d = 0; d < days; ++d) {
            if (!full && r == table->currentRow() && d == table->currentColumn())
                continue;
            if (impl->m_refused.count({ r, d }) != 0)
                continue;
            auto* item = new QTableWidgetItem(durationText(row->getUpdated(d)));
            // A parent's row shows its children's time too: saving an edit
            // there would record that time again as the parent's own.
            if (row->isReadOnly())
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            table->setItem(r, d, item);
        }
    }
    table->verticalHeader()->setMaximumWidth(width() / 2);
    for (int r = 0; r < rows; ++r) {
        for (int d = 0; d < days; ++d) {
            if (QTableWidgetItem* item = table->item(r, d))
                item->setBackground(impl->m_refused.count({ r, d }) != 0 ? refusedDay
                        : sheet.getAvailable(d) > 0                      ? workDay
                                                                         : noWorkDay);
        }
    }
    if (full)
        table->setVerticalHeaderItem(rows, new QTableWidgetItem("Total"));
    fillTotals();
    impl->submitButton->setEnabled(hasEdits());
}

void TimesheetQt::fillTotals()
{
    const Timesheet& sheet = *impl->m_timesheet;
    const int rows = impl->rowCount();
    const int days = impl->dayCount();
    auto place = [this](int r, int c, const OVDuration& value) {
        auto* item = new QTableWidgetItem(durationText(value));
        item->setFlags(Qt::NoItemFlags);
        item->setForeground(totalText);
        item->setBackground(totalBackground);
        impl->table->setItem(r, c, item);
    };
    OVDuration all;
    for (int d = 0; d < days; ++d) {
        OVDuration day;
        for (int r = 0; r < rows; ++r)
            day += sheet.getRow(r)->getUpdated(d);
        place(rows, d, day);
    }
    for (int r = 0; r < rows; ++r) {
        OVDuration sum;
        for (int d = 0; d < days; ++d)
            sum += sheet.getRow(r)->getUpdated(d);
        place(r, days, sum);
        all += sum;
    }
    place(rows, days, all);
}

void TimesheetQt::readGrid()
{
    const Timesheet& sheet = *impl->m_timesheet;
    impl->m_refused.clear();
    for (int r = 0; r < impl->rowCount(); ++r) {
        TimesheetRow* row = sheet.getRow(r);
        for (int d = 0; d < impl->dayCount(); ++d) {
            const QTableWidgetItem* item = impl->table->item(r, d);
            if (!item)
                continue;
            const std::string text = fromQString(item->text());
            OVDuration value;
            // A text refused would empty the day or overfill it: the day keeps its hours.
            const std::string refusal = cellRefusal(text, row->getUpdated(d), value);
            if (!refusal.empty()) {
                impl->m_refused[{ r, d }] = dayName(r, d) + ": " + refusal;
                continue;
            }
            row->setUpdated(d, value);
        }
    }
    const std::string refused = refusedCells();
    setWrappedText(impl->warningLabel, toQString(refused));
    impl->warningLabel->setVisible(!refused.empty());
}

bool TimesheetQt::hasEdits() const
{
    return impl->m_timesheet->isChanged() || !impl->m_refused.empty();
}

std::string TimesheetQt::refusedCells() const
{
    std::string cells;
    for (const auto& [cell, why] : impl->m_refused)
        cells += (cells.empty() ? "" : "; ") + why;
    return cells;
}

void TimesheetQt::showRefusedCell()
{
    if (impl->m_refused.empty())
        return;
    const auto [row, day] = impl->m_refused.begin()->first;
    const QSignalBlocker blocker(impl->table);
    impl->table->setCurrentCell(row, day);
    impl->table->setFocus(Qt::OtherFocusReason);
}

std::string TimesheetQt::dayName(int row, int day) const
{
    const Timesheet& sheet = *impl->m_timesheet;
    return sheet.getRow(row)->getTitle() + ", " + dayDate(sheet, day);
}

const QLabel* TimesheetQt::warningLabel() const
{
    return impl->warningLabel;
}

int TimesheetQt::confirmChanges()
{
    impl->table->finishTyping();
    readGrid();
    if (!hasEdits())
        return OVErrC_ok;
    // The program ends without a question (a logout): the hours typed are
    // kept, submitted, where the sheet can be; a refused cell keeps it from that.
    const bool ended = OVQuestionsQt::questionsEnded();
    if (ended && !impl->m_refused.empty())
        return OVErrC_ok;
    if (!impl->m_refused.empty())
        return confirmRefusedChanges();
    const std::string answer = ended
        ? std::string("Submit")
        : askQuestion("Submit Timesheet",
            "The timesheet has been changed.   Do you want to:", "Submit", "Discard", msgBoxCancel,
            this);
    if (answer == "Submit") {
        OV_CHECK(impl->m_timesheet->save(*impl->plan));
        OV_CHECK(load());
        sayUnrecorded();
        return OVErrC_ok;
    }
    if (answer == "Discard") {
        OV_CHECK(impl->m_timesheet->clearChanges());
        OV_CHECK(load());
        return OVErrC_ok;
    }
    return OVErrC_okCancel;
}

// A refused cell cannot be submitted: the question names it and offers only to discard the
// sheet's changes or to stay and mend it.
int TimesheetQt::confirmRefusedChanges()
{
    const std::string answer = askQuestion("Submit Timesheet",
        "The timesheet cannot be submitted until these cells are mended or cleared: "
            + refusedCells() + ".   Do you want to:",
        "Discard", msgBoxCancel, this);
    if (answer == "Discard") {
        OV_CHECK(impl->m_timesheet->clearChanges());
        OV_CHECK(load());
        return OVErrC_ok;
    }
    showRefusedCell();
    return OVErrC_okCancel;
}

void TimesheetQt::sayUnrecorded()
{
    const std::string& unrecorded = impl->m_timesheet->getUnrecorded();
    if (unrecorded.empty())
        return;
    showInformation("Submit Timesheet",
        "These hours were not recorded, as the plan no longer holds the entry they were typed "
        "for: "
            + unrecorded + ".   Type them again on the entry they belong to.",
        this);
}

int TimesheetQt::refreshTimesheet()
{
    if (!impl->plan)
        return OVErrC_ok;
    impl->refreshWaiting = impl->table->isTyping();
    if (impl->refreshWaiting)
        return OVErrC_ok;
    if (impl->periodMoved)
        return load();
    readGrid();
    if (hasEdits()) {
        fillGrid(false);
        return OVErrC_ok;
    }
    OV_CHECK(impl->m_timesheet->load(*impl->plan));
    fillGrid(true);
    return OVErrC_ok;
}

int TimesheetQt::showCurrentWeek()
{
    if (impl->plan) {
        const int status = confirmChanges();
        if (status != OVErrC_ok)
            return status;
    }
    OV_CHECK(impl->m_timesheet->setThisWeek());
    impl->periodMoved = true;
    return OVErrC_ok;
}

int TimesheetQt::userId() const
{
    return impl->m_timesheet->getUser();
}

// The highlighted day cells that show hours, in the grid's order; the current cell when none is
// highlighted.
std::vector<TimesheetQt::HeldHours> TimesheetQt::highlightedHours() const
{
    QModelIndexList cells = impl->table->selectionModel()->selectedIndexes();
    if (cells.isEmpty() && impl->table->currentIndex().isValid())
        cells.push_back(impl->table->currentIndex());
    std::sort(cells.begin(), cells.end(), [](const QModelIndex& a, const QModelIndex& b) {
        return std::make_pair(a.row(), a.column()) < std::make_pair(b.row(), b.column());
    });
    std::vector<HeldHours> held;
    for (const QModelIndex& cell : cells) {
        const TimesheetRow* row = impl->m_timesheet->getRow(cell.row());
        const QTableWidgetItem* item = row && cell.column() < impl->dayCount()
            ? impl->table->item(cell.row(), cell.column())
            : nullptr;
        const std::string shown = item ? fromQString(item->text()) : std::string();
        if (!shown.empty())
            held.push_back({ cell.row(), cell.column(), row->getId(), shown, row->isReadOnly() });
    }
    return held;
}

int TimesheetQt::removeCurrentHours()
{
    impl->table->finishTyping();
    readGrid();
    std::vector<HeldHours> cells = highlightedHours();
    if (cells.empty())
        return OVErrC_ok;
    const Timesheet& sheet = *impl->m_timesheet;
    const auto onParent = [](const HeldHours& cell) { return cell.onParent; };
    if (std::all_of(cells.begin(), cells.end(), onParent)) {
        showInformation("Remove Hours",
            "\"" + sheet.getRow(cells.front().row)->getTitle()
                + "\" shows the hours of the tasks under it: remove them on those tasks' rows.",
            this);
        return OVErrC_ok;
    }
    // A parent's row sums its children: its cells are left as they show.
    cells.erase(std::remove_if(cells.begin(), cells.end(), onParent), cells.end());
    const auto named = [&](const HeldHours& cell) {
        return cell.shown + " from \"" + sheet.getRow(cell.row)->getTitle() + "\" on "
            + dayDate(sheet, cell.day);
    };
    std::string question;
    if (cells.size() == 1) {
        question = "Remove " + named(cells.front())
            + " in the timesheet?   Submit then removes these hours from the plan; the task and "
              "its other hours stay.";
    } else {
        std::string list;
        for (const HeldHours& cell : cells)
            list += (list.empty() ? "" : "; ") + named(cell);
        question = "Remove these hours in the timesheet: " + list
            + "?   Submit then removes these hours from the plan; the tasks and their other "
              "hours stay.";
    }
    if (askQuestion("Remove Hours", question, removeHours, "Cancel#Default#Escape", this)
        != removeHours)
        return OVErrC_okCancel;
    // A refresh while the question was open fills the grid anew: each cell is taken again, and
    // emptied only while it still shows what the question named.
    {
        const QSignalBlocker blocker(impl->table);
        for (const HeldHours& cell : cells) {
            const TimesheetRow* still = sheet.getRow(cell.row);
            QTableWidgetItem* item = still && still->getId() == cell.id
                ? impl->table->item(cell.row, cell.day)
                : nullptr;
            if (item && fromQString(item->text()) == cell.shown)
                item->setText(QString());
        }
    }
    readGrid();
    fillGrid(true);
    emit edited();
    return OVErrC_ok;
}

Timesheet& TimesheetQt::timesheet() const
{
    return *impl->m_timesheet;
}

QTableWidget* TimesheetQt::table() const
{
    return impl->table;
}

QComboBox* TimesheetQt::userCombo() const
{
    return impl->userCombo;
}

QPushButton* TimesheetQt::submitButton() const
{
    return impl->submitButton;
}

int TimesheetQt::moveWeek(int days)
{
    const int status = confirmChanges();
    if (status != OVErrC_ok)
        return isError(status) ? status : OVErrC_ok;
    OVDateDetails fields(impl->m_timesheet->getStartDate(), OVZoneKeep);
    fields.m_dayMonth += days;
    fields.normalise();
    OV_CHECK(impl->m_timesheet->setPeriod(fields.toDate(OVZoneKeep), 7));
    return load();
}

void TimesheetQt::reject()
{
    close_pressed();
}

int TimesheetQt::closePage()
{
    const int status = confirmChanges();
    if (status == OVErrC_ok)
        emit closed();
    return status;
}

void TimesheetQt::close_pressed()
{
    OV_SLOT({
        const int status = closePage();
        return isError(status) ? status : OVErrC_ok;
    });
}

void TimesheetQt::last_week_pressed()
{
    OV_SLOT({ return moveWeek(-7); });
}

void TimesheetQt::next_week_pressed()
{
    OV_SLOT({ return moveWeek(7); });
}

void TimesheetQt::on_userCombo_currentIndexChanged(int index)
{
    OV_SLOT({
        const int status = confirmChanges();
        if (status != OVErrC_ok) {
            showSheetUser();
            return isError(status) ? status : OVErrC_ok;
        }
        impl->m_timesheet->setUser(impl->userCombo->itemData(index, userRole).toInt());
        return load();
    });
}

void TimesheetQt::submit_pressed()
{
    OV_SLOT({
        impl->table->finishTyping();
        readGrid();
        if (!impl->m_refused.empty()) {
            showRefusedCell();
            return raiseUserError(OVErrC_InvalidValue, OV_HERE,
                "The timesheet is not submitted: mend or clear these cells first: %s",
                refusedCells().c_str());
        }
        if (askQuestion("Submit Timesheet", "Are you sure you want to submit this timesheet?",
                msgBoxOk, msgBoxCancel, this)
            != msgBoxOk)
            return OVErrC_ok;
        DiaryQtData* data = impl->windowData();
        DiaryFunctions* hooks = data ? data->getFunctions() : nullptr;
        if (!hooks || !impl->plan)
            return raiseUserError(OVErrC_Error, OV_HERE, "%s", "Timesheets not available.");
        const int saved = hooks->saveTimesheet(impl->m_timesheet.get(), *impl->plan);
        // Hours the plan took, whose record waits for the disk, are no edits of the sheet's
        // any more; hours refused before any change stay as typed.
        if (isError(saved) && impl->m_timesheet->isChanged())
            return OV_TRACE();
        OV_CHECK(load());
        sayUnrecorded();
        return isError(saved) ? OV_TRACE() : OVErrC_ok;
    });
}

void TimesheetQt::on_table_cellChanged(int, int)
{
    readGrid();
    fillGrid(false);
    emit edited();
}

void TimesheetQt::on_table_currentCellChanged(int, int, int, int)
{
    readGrid();
    fillGrid(true);
}

void TimesheetQt::on_table_itemSelectionChanged()
{
    const QList<QTableWidgetItem*> selected = impl->table->selectedItems();
    if (selected.isEmpty())
        return;
    const TimesheetRow* row = impl->m_timesheet->getRow(selected.first()->row());
    if (row)
        emit idSelected(row->getId());
}

} // namespace Omvari
