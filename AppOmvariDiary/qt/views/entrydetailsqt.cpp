// The details panel: the entry's page, its links, the button rows and the command strip.
#include "AppOmvariDiary/qt/views/entrydetailsqt.h"

#include "AppOmvariDiary/diary/actions/commandconsent.h"
#include "AppOmvariDiary/diary/display/diarydisplay.h"
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/qt/base/diaryqtdata.h"
#include "AppOmvariDiary/qt/base/entrycommandqt.h"
#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibGui/base/ovprompter.h"
#include "LibGui/qt/kernel/ovcommandlistqt.h"
#include "LibGui/qt/kernel/ovslotrule.h"
#include "LibGui/qt/widgets/ovbuttonboxqt.h"
#include "LibGui/qt/widgets/ovtextbrowserqt.h"
#include "LibMarkup/html/ovhtmlrenderer.h"
#include "LibMarkup/markup/ovmarkuppage.h"
#include "LibObject/object/ovidlist.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace Omvari {

namespace {

const char* const growIcon = ":/LibGui/images/32/Grow.png";
const char* const collapseIcon = ":/LibGui/images/32/Collapse.png";
const char* const showDetailsLink = "Show Details";
const char* const hideDetailsLink = "Hide Details";

OVButtonBoxQt* addBar(QWidget* parent, QLayout* layout, const char* name)
{
    OVButtonBoxQt* bar = newFramedBar(parent, name);
    layout->addWidget(bar);
    return bar;
}

// A link's entry id; false for a text that is not a whole decimal number.
bool linkId(const QString& link, int& id)
{
    bool ok = false;
    id = link.trimmed().toInt(&ok, 10);
    return ok;
}

const char* const runHeldBackCaption = "Run All Commands";
const char* const skipHeldBackCaption = "Skip Without Running";
// The held-back commands' list scrolls past this height, so that the page stays in view.
constexpr int heldBackListHeight = 160;

// The characters of a failed program's error output that the note quotes.
constexpr std::size_t shownErrorCharacters = 200;

// "The command below" or "Command 2 below", and the like for several, for
// the rows from first (numbered from 1) on; others: whether the note names
// other rows too, which the numbers then tell apart.
std::string whichRows(std::size_t first, std::size_t count, bool others)
{
    if (!others)
        return count == 1 ? "The command below"
                          : "The " + std::to_string(count) + " commands below";
    if (count == 1)
        return "Command " + std::to_string(first);
    return "Commands " + std::to_string(first) + (count == 2 ? " and " : " to ")
        + std::to_string(first + count - 1);
}

// Why commands held back when they were to run did not run, as their notes
// tell; one: whether it is one command.
std::string heldReason(CommandNote::Held why, bool one)
{
    const std::string was = one ? "it was" : "they were";
    switch (why) {
    case CommandNote::Refused:
        return was + " held back when " + was
            + " to run, as you answered No when asked whether this plan's commands may run";
    case CommandNote::RanOut:
        return std::string(one ? "it" : "they") + " did not run when " + was
            + " to run, as a word of " + (one ? "it" : "each")
            + " is computed by a script that ran out of time or memory before it gave its value";
    case CommandNote::AfterUnrun:
        return std::string(one ? "it starts" : "they start")
            + " after a command of this task that did not run, and " + (one ? "was" : "were")
            + " not run";
    case CommandNote::InDoubt:
        return was + " held back when " + was + " to run, as " + (one ? "it" : "they")
            + " may have run already (the record of what ran names a run that cannot be told "
              "apart from another command's, or was last kept with "
            + (one ? "it" : "them") + " about to start), and nobody was there to ask";
    case CommandNote::NotAllowed:
        break;
    }
    return was + " held back when " + was
        + " to run, as this plan's commands or scripts were not allowed then";
}

// Of commands held back when they were to run: which, why, each reason
// apart, and how to run them.
std::string heldBeforeMessage(const HeldBackCommands& held, bool others)
{
    std::string text;
    std::size_t first = 0;
    while (first < held.why.size()) {
        std::size_t end = first;
        while (end < held.why.size() && held.why[end] == held.why[first])
            ++end;
        const std::size_t count = end - first;
        const bool apart = others || count < held.why.size();
        text += (text.empty() ? "" : " ") + whichRows(first + 1, count, apart)
            + (count == 1 ? " has" : " have")
            + " not run: " + heldReason(held.why[first], count == 1) + ".";
        first = end;
    }
    const std::string it = held.heldBack == 1 ? "it" : "them";
    return text + " To run " + it + ", press " + runHeldBackCaption
        + (held.allowedNow ? " (this plan's commands are allowed now)." : "; you are asked first.");
}

// What the note says of the commands held back: that they have not run,
// why, how to run them and how to drop one.
std::string heldBackMessage(const HeldBackCommands& held, bool others)
{
    const std::size_t count = held.heldBack;
    const bool one = count == 1;
    const std::string which = whichRows(1, count, others) + (one ? " has" : " have") + " not run";
    const std::string it = one ? "it" : "them";
    switch (held.reason) {
    case HeldBackCommands::ScriptsRefused:
        return which
            + ", and no command of this plan runs: you answered No when asked whether this "
              "plan's scripts may run. You are asked again when you open the plan after starting "
              "the program again.";
    case HeldBackCommands::CommandsRefused:
        return which + ", and " + (one ? "it does" : "they do")
            + " not run when you complete the task or start a session on it: you answered No "
              "when asked whether this plan's commands may run. To run "
            + it + ", press " + runHeldBackCaption + "; you are asked again first.";
    case HeldBackCommands::HeldBefore:
        return heldBeforeMessage(held, others);
    case HeldBackCommands::None:
        break;
    }
    return std::string();
}

// What the note says of one command whose program failed: how it ended and
// the head of its error output, shown by code where it does not read as itself.
std::string failureMessage(const CommandNote& failure, std::size_t number, bool others)
{
    std::string text = whichRows(number, 1, others) + " failed: " + failure.outcome + ".";
    // The line break that ends most error output is no part of what it says.
    std::string head = failure.errorHead;
    while (!head.empty() && (head.back() == '\n' || head.back() == '\r'))
        head.pop_back();
    if (!head.empty()) {
        std::size_t leftOut = 0;
        text += " Its error output begins: \""
            + visibleHead(head, true, shownErrorCharacters, leftOut) + "\""
            + (leftOut ? " ..." : "") + ".";
    }
    return text;
}

// The whole note: the commands held back, then each that failed, how to
// run them and how to drop one.
QString noteMessage(const HeldBackCommands& held)
{
    const std::size_t failed = held.failures.size();
    const bool others = held.heldBack > 0 && failed > 0;
    std::string text = held.heldBack > 0 ? heldBackMessage(held, others) : std::string();
    for (std::size_t i = 0; i < failed; ++i) {
        const bool alone = failed == 1 && !others;
        text += (text.empty() ? "" : "\n")
            + failureMessage(held.failures[i], held.heldBack + i + 1, !alone);
    }
    if (failed > 0 && held.reason != HeldBackCommands::ScriptsRefused)
        text += std::string("\nTo run ") + (failed == 1 ? "it" : "them") + " again, press "
            + runHeldBackCaption + ".";
    // Skipping records a command as done without running it: nothing names it any more.
    text += std::string(" To drop ") + (held.commands.size() == 1 ? "it" : "them")
        + " without running, press " + skipHeldBackCaption + ".";
    return QString::fromStdString(text);
}

} // namespace

struct EntryDetailsQt::Impl
{
    OVButtonBoxQt* buttonBox = nullptr; // the panel's own buttons
    OVButtonBoxQt* macroBox = nullptr; // hidden while empty
    OVButtonBoxQt* buttonBox2 = nullptr; // first extended row
    OVButtonBoxQt* buttonBox3 = nullptr; // second extended row, overflow of the first
    OVTextBrowserQt* detailsField = nullptr; // the rendered page
    EntryCommandQt* commands = nullptr; // the entry's command strip
    Diary* m_diary = nullptr; // the plan shown; null until the first setEntry
    int m_entryId = -1; // the entry shown; -1 none
    bool m_showDetails = false; // the full page rather than the short one
    bool m_keepScroll = false; // the next load keeps the scroll position
    QPushButton* m_growButton = nullptr; // opens and closes the extended rows
    QWidget* heldBackNote = nullptr; // shown while commands of the entry are held back
    QLabel* heldBackText = nullptr; // which commands, why, and how to run them
    OVCommandListQt* heldBackList = nullptr; // the commands held back, as rows of words
    QPushButton* heldBackRun = nullptr; // asks to run them
    QPushButton* heldBackSkip = nullptr; // asks to skip them
    std::vector<int> heldBackIndices; // the commands the note names, by index in the entry
};

EntryDetailsQt::EntryDetailsQt(QWidget* parent)
    : OVWidgetQt(parent)
    , impl(std::make_unique<Impl>())
{
    buildForm();
    impl->buttonBox->addHelpButton(
        this, "itemview.html", "This view shows the full details of a diary entry.");
    impl->m_growButton = impl->buttonBox->addButton(growIcon, "Open extended toolbars.",
        OVButtonBoxQt::AtEnd, this, &EntryDetailsQt::open_toolbars, "");
    impl->buttonBox->addButton("Close", "Close the entry details.",
        OVButtonBoxQt::AtEnd | OVButtonBoxQt::Spaced, this, &EntryDetailsQt::close_pressed, "Esc");

    connect(
        impl->detailsField, &QTextBrowser::anchorClicked, this, &EntryDetailsQt::anchor_clicked);
    connect(impl->commands, &EntryCommandQt::update_display_needed, this,
        &EntryDetailsQt::update_display_needed);
    connect(impl->commands, &EntryCommandQt::update_toolbar_needed, this,
        &EntryDetailsQt::update_toolbar_needed);
    close_toolbars();
    impl->macroBox->setOptions(OVButtonBoxQt::HideWhenEmpty | OVButtonBoxQt::ShowWhenFull);
}

EntryDetailsQt::~EntryDetailsQt() = default;

void EntryDetailsQt::buildForm()
{
    setObjectName("EntryDetailsQt");
    resize(400, 493);
    setWindowTitle("Form");
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName("verticalLayout_2");
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = new QFrame(this);
    frame->setObjectName("mainFrame");
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    outer->addWidget(frame);
    auto* layout = new QVBoxLayout(frame);
    layout->setObjectName("verticalLayout");
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    impl->buttonBox = addBar(frame, layout, "buttonBox");
    impl->macroBox = addBar(frame, layout, "macroBox");
    impl->buttonBox2 = addBar(frame, layout, "buttonBox2");
    impl->buttonBox3 = addBar(frame, layout, "buttonBox3");
    impl->buttonBox2->addBox(impl->buttonBox3, OVButtonBoxQt::AtEnd | OVButtonBoxQt::Spaced);
    impl->detailsField = new OVTextBrowserQt(frame);
    impl->detailsField->setObjectName("detailsField");
    impl->detailsField->setToolTip("The details of this entry.");
    // The window answers every link; a followed link would show an empty page.
    impl->detailsField->setOpenLinks(false);
    layout->addWidget(impl->detailsField, 1);
    buildHeldBackNote(frame, layout);
    impl->commands = new EntryCommandQt(frame);
    impl->commands->setObjectName("commands");
    layout->addWidget(impl->commands);
}

void EntryDetailsQt::buildHeldBackNote(QWidget* parent, QLayout* layout)
{
    impl->heldBackNote = new QFrame(parent);
    impl->heldBackNote->setObjectName("heldBackNote");
    auto* note = new QVBoxLayout(impl->heldBackNote);
    impl->heldBackText = new QLabel(impl->heldBackNote);
    impl->heldBackText->setObjectName("heldBackText");
    impl->heldBackText->setTextFormat(Qt::PlainText);
    impl->heldBackText->setWordWrap(true);
    note->addWidget(impl->heldBackText);
    auto* area = new QScrollArea(impl->heldBackNote);
    area->setWidgetResizable(true);
    area->setMaximumHeight(heldBackListHeight);
    impl->heldBackList = new OVCommandListQt(area);
    impl->heldBackList->setObjectName("heldBackList");
    area->setWidget(impl->heldBackList);
    note->addWidget(area);
    auto* buttons = new QHBoxLayout();
    impl->heldBackRun = new QPushButton(runHeldBackCaption, impl->heldBackNote);
    impl->heldBackRun->setObjectName("heldBackRun");
    buttons->addWidget(impl->heldBackRun);
    impl->heldBackSkip = new QPushButton(skipHeldBackCaption, impl->heldBackNote);
    impl->heldBackSkip->setObjectName("heldBackSkip");
    buttons->addWidget(impl->heldBackSkip);
    buttons->addStretch(1);
    note->addLayout(buttons);
    layout->addWidget(impl->heldBackNote);
    connect(
        impl->heldBackRun, &QPushButton::clicked, this, &EntryDetailsQt::run_commands_requested);
    connect(
        impl->heldBackSkip, &QPushButton::clicked, this, &EntryDetailsQt::skip_commands_requested);
    impl->heldBackNote->hide();
}

std::ostream& EntryDetailsQt::dump(std::ostream& os, int indent) const
{
    OVDump d("EntryDetailsQt", os, indent);
    return d.base<OVWidgetQt>(*this);
}

void EntryDetailsQt::setEntry(Diary* plan, int entryId)
{
    impl->m_diary = plan;
    if (entryId == impl->m_entryId)
        return;
    impl->m_entryId = entryId;
    impl->m_keepScroll = false;
    impl->commands->setEntry(plan, entryId);
}

int EntryDetailsQt::load()
{
    QScrollBar* scroll = impl->detailsField->verticalScrollBar();
    const int position = scroll->value();
    loadHeldBackNote();
    if (impl->m_entryId < 0 || !impl->m_diary) {
        impl->detailsField->setHtml(QString());
        scroll->setValue(position);
        return OVErrC_ok;
    }
    const DiaryQtData* data = DiaryQtData::instance();
    const DiaryDisplay* display = DiaryDisplay::instance();
    const OVMarkupPage page = display ? display->getEntryDetails(
                                  impl->m_entryId, data ? data->getUser() : -1, impl->m_showDetails)
                                      : OVMarkupPage();
    impl->detailsField->setHtml(QString::fromUtf8(OVHtmlRenderer::toHtml(page).c_str()));
    scroll->setValue(impl->m_keepScroll ? position : 0);
    impl->m_keepScroll = true;

    impl->buttonBox->show();
    impl->macroBox->show();
    for (OVButtonBoxQt* bar :
        { impl->buttonBox, impl->macroBox, impl->buttonBox2, impl->buttonBox3 })
        bar->updateButtons();
    OV_CHECK(impl->commands->load());
    return OVErrC_ok;
}

void EntryDetailsQt::loadHeldBackNote()
{
    DiaryEntry* entry = impl->m_diary ? impl->m_diary->getEntry(impl->m_entryId) : nullptr;
    const HeldBackCommands held
        = entry ? heldBackCommands(*impl->m_diary, *entry) : HeldBackCommands();
    impl->heldBackNote->setVisible(!held.commands.empty());
    impl->heldBackIndices = held.indices;
    if (held.commands.empty())
        return;
    impl->heldBackText->setText(noteMessage(held));
    impl->heldBackList->setCommands(held.commands);
    // With the plan's scripts refused, no run could start them.
    impl->heldBackRun->setVisible(held.reason != HeldBackCommands::ScriptsRefused);
}

OVButtonBoxQt* EntryDetailsQt::getButtonBox(int index) const
{
    switch (index) {
    case 0:
        return impl->buttonBox;
    case 1:
        return impl->buttonBox2;
    case 2:
        return impl->buttonBox3;
    default:
        return nullptr;
    }
}

OVButtonBoxQt* EntryDetailsQt::getCommandBox() const
{
    return impl->commands->buttonBox();
}

const OVIdList& EntryDetailsQt::selectedCommands() const
{
    return impl->commands->selectedCommands();
}

int EntryDetailsQt::entryId() const
{
    return impl->m_entryId;
}

bool EntryDetailsQt::isShowingDetails() const
{
    return impl->m_showDetails;
}

OVTextBrowserQt* EntryDetailsQt::detailsField() const
{
    return impl->detailsField;
}

EntryCommandQt* EntryDetailsQt::commands() const
{
    return impl->commands;
}

QPushButton* EntryDetailsQt::growButton() const
{
    return impl->m_growButton;
}

QWidget* EntryDetailsQt::heldBackNote() const
{
    return impl->heldBackNote;
}

QLabel* EntryDetailsQt::heldBackText() const
{
    return impl->heldBackText;
}

OVCommandListQt* EntryDetailsQt::heldBackList() const
{
    return impl->heldBackList;
}

QPushButton* EntryDetailsQt::heldBackRunButton() const
{
    return impl->heldBackRun;
}

QPushButton* EntryDetailsQt::heldBackSkipButton() const
{
    return impl->heldBackSkip;
}

const std::vector<int>& EntryDetailsQt::heldBackIndices() const
{
    return impl->heldBackIndices;
}

void EntryDetailsQt::anchor_clicked(const QUrl& link)
{
    OV_SLOT({ return followLink(link.toString()); });
}

int EntryDetailsQt::followLink(const QString& link)
{
    int id = -1;
    if (link == QLatin1String(showDetailsLink)) {
        impl->m_showDetails = true;
    } else if (link == QLatin1String(hideDetailsLink)) {
        impl->m_showDetails = false;
    } else if (!linkId(link, id)) {
        // Not an entry: selecting id 0 would select an object nobody clicked.
        return OVErrC_ok;
    } else if (id >= 0) {
        // The owner's answer to the selection comes last: what it shows wins.
        setEntry(impl->m_diary, id);
        OVIdList selected;
        selected.add(id, -1);
        emit id_selected(selected);
    }
    OV_CHECK(load());
    return OVErrC_ok;
}

void EntryDetailsQt::close_pressed()
{
    emit close_details();
}

void EntryDetailsQt::open_toolbars()
{
    if (impl->buttonBox2->isVisibleTo(this)) {
        close_toolbars();
        return;
    }
    impl->m_growButton->setIcon(QIcon(collapseIcon));
    impl->buttonBox2->show();
    impl->buttonBox3->show();
    impl->buttonBox2->updateButtons();
    impl->buttonBox3->updateButtons();
}

void EntryDetailsQt::close_toolbars()
{
    impl->m_growButton->setIcon(QIcon(growIcon));
    impl->buttonBox2->hide();
    impl->buttonBox3->hide();
}

} // namespace Omvari
