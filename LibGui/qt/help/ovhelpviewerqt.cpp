// The help viewer: its form, navigation, and the search through the manual.
#include "LibGui/qt/help/ovhelpviewerqt.h"

#include "LibCore/application/ovapplication.h"
#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibGui/qt/kernel/ovslotrule.h"
#include "LibGui/qt/widgets/ovbuttonboxqt.h"
#include "LibGui/qt/widgets/ovlineeditqt.h"
#include "LibGui/qt/widgets/ovtextbrowserqt.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTextCursor>
#include <QUrl>
#include <QVBoxLayout>

namespace Omvari {

namespace {

QString fromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.c_str());
}

QString fileUrl(const std::string& path)
{
    return QUrl::fromLocalFile(fromUtf8(path)).toString();
}

} // namespace

// Returns the link targets of one line in the order they stand, duplicates included. In <a
// href="a.html"> the marker is at 3, so the target starts at 9, the closing quote is at 15 and the
// six characters between are taken. The match is case-sensitive and needs double quotes.
std::vector<std::string> helpIndexLinks(const std::string& line)
{
    static const std::string marker = "href=\"";
    std::vector<std::string> links;
    std::string::size_type at = line.find(marker);
    while (at != std::string::npos) {
        const std::string::size_type start = at + marker.size();
        const std::string::size_type end = line.find('"', start);
        // A target with no closing quote on this line takes the rest of the line, and the scan
        // ends there.
        if (end == std::string::npos) {
            links.push_back(line.substr(start));
            break;
        }
        links.push_back(line.substr(start, end - start));
        // The scan goes on from the closing quote, so text inside a target is not taken for
        // another marker.
        at = line.find(marker, end);
    }
    return links;
}

// The widgets belong to Qt's parent tree; the pointers here only reach them. The URLs are kept as
// text and turned back into QUrl where the browser needs them.
struct OVHelpViewerQt::Impl
{
    std::string m_url; // the page first shown, as a file URL
    std::string m_home; // the index page as a file URL
    std::string m_homeFile; // the index page's path as given
    std::vector<std::string> m_helpFiles; // the search list; built by the first Find Next
    int m_searchIndex = -1; // search list position of the searched page; -1: the current page
    OVButtonBoxQt* buttonBox = nullptr;
    OVButtonBoxQt* searchBox = nullptr;
    QLabel* titleLabel = nullptr;
    OVTextBrowserQt* textBrowser = nullptr;
    QPushButton* backButton = nullptr;
    QPushButton* forwardButton = nullptr;
    QPushButton* homeButton = nullptr;
    QPushButton* nextButton = nullptr;
    OVLineEditQt* searchField = nullptr;
};

OVHelpViewerQt::OVHelpViewerQt(QWidget* parent)
    : OVDialogQt(parent)
    , impl(std::make_unique<Impl>())
{
    buildForm();
    finishSetup();
}

OVHelpViewerQt::~OVHelpViewerQt() = default;

// Builds the button bar, title, page and search bar from top to bottom, then wires them.
// Everything load() touches must exist before the browser gets its first page, because each
// history change runs load().
void OVHelpViewerQt::buildForm()
{
    setObjectName(QStringLiteral("OVHelpViewerQt"));
    resize(813, 802);
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_2"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralwidget"));
    outer->addWidget(central);
    auto* layout = new QVBoxLayout(central);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    impl->buttonBox = newFramedBar(central, "mButtonBox");
    layout->addWidget(impl->buttonBox);
    impl->titleLabel = new QLabel(central);
    impl->titleLabel->setObjectName(QStringLiteral("titleLabel"));
    QFont bold = impl->titleLabel->font();
    bold.setWeight(QFont::Bold);
    impl->titleLabel->setFont(bold);
    impl->titleLabel->setWordWrap(true);
    impl->titleLabel->setMargin(5);
    layout->addWidget(impl->titleLabel);
    impl->textBrowser = new OVTextBrowserQt(central);
    impl->textBrowser->setObjectName(QStringLiteral("textBrowser"));
    // The page takes no keyboard focus; selecting text and following links work by mouse.
    impl->textBrowser->setFocusPolicy(Qt::NoFocus);
    impl->textBrowser->setTextInteractionFlags(
        Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
    layout->addWidget(impl->textBrowser, 1);
    impl->searchBox = newFramedBar(central, "searchBox");
    layout->addWidget(impl->searchBox);

    const OVApplication* identity = OVApplication::instance();
    setWindowTitle(fromUtf8(identity->application() + " Help"));
    setWindowIcon(QIcon(fromUtf8(identity->logo())));

    OVButtonBoxQt* bar = impl->buttonBox;
    bar->addCloseButton(this, &OVHelpViewerQt::close_pressed, "Close the user manual", true);
    bar->addButton(":/LibGui/images/32/Find.png", "Search in the user manual.",
        OVButtonBoxQt::AtStart, this, &OVHelpViewerQt::search_pressed, "Ctrl+F");
    impl->homeButton = bar->addButton(":/LibGui/images/32/Home.png", "Go to the index page.",
        OVButtonBoxQt::AtStart, this, &OVHelpViewerQt::home_pressed, "Alt+Home");
    impl->forwardButton
        = bar->addButton(":/LibGui/images/32/Forward.png", "Go forward to before you pressed back.",
            OVButtonBoxQt::AtStart, this, &OVHelpViewerQt::forward_pressed, "Right");
    impl->backButton = bar->addButton(":/LibGui/images/32/Back.png", "Go back to the last page.",
        OVButtonBoxQt::AtStart, this, &OVHelpViewerQt::back_pressed, "Left");

    OVButtonBoxQt* search = impl->searchBox;
    impl->nextButton = search->addButton("Find Next", "Find the next instance.",
        OVButtonBoxQt::AtStart | OVButtonBoxQt::Spaced, this, &OVHelpViewerQt::next_pressed,
        "Down");
    // SLOT() names are matched as text at run time: renaming one of these slots, or changing its
    // parameters, still compiles but leaves the field unconnected.
    impl->searchField = search->addSearchField("The text to search for.", OVButtonBoxQt::AtStart,
        std::string(), SLOT(search_text_changed(QString)), SLOT(next_pressed()), this);
    search->addButton(":/LibGui/images/32/Close.png", "Close the search bar.", OVButtonBoxQt::AtEnd,
        this, &OVHelpViewerQt::search_closed, "Ctrl+Alt+F");
    // The search bar stays hidden until search_pressed() shows it.
    search->hide();

    connect(impl->textBrowser, &QTextBrowser::historyChanged, this,
        &OVHelpViewerQt::on_textBrowser_historyChanged);
}

std::ostream& OVHelpViewerQt::dump(std::ostream& os, int indent) const
{
    OVDump d("OVHelpViewerQt", os, indent);
    d.add("m_url", impl->m_url);
    d.add("m_home", impl->m_home);
    d.add("m_homeFile", impl->m_homeFile);
    d.addArray("m_helpFiles", impl->m_helpFiles);
    return d.base<OVDialogQt>(*this);
}

// Loads page and shows the window; homePage is both the target of the Home button and the file
// whose links the search follows. Both arguments are local paths, not URLs.
int OVHelpViewerQt::showPage(const std::string& page, const std::string& homePage)
{
    impl->m_url = fileUrl(page).toStdString();
    impl->m_home = fileUrl(homePage).toStdString();
    impl->m_homeFile = homePage;
    // The home URL must be set by now: setSource() signals a history change, which runs load(),
    // and that compares the new page with the home URL.
    impl->textBrowser->setSource(QUrl(fromUtf8(impl->m_url)));
    try {
        OV_CHECK(showWindow());
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

// Brings the title and the navigation buttons in line with the browser's current page. It runs on
// every history change, so it must not itself navigate.
int OVHelpViewerQt::load()
{
    std::string title = OVApplication::instance()->application() + " User Manual";
    // Entry 0 of the history is the current page; a page without a title leaves just the manual's
    // name.
    const QString pageTitle = impl->textBrowser->historyTitle(0);
    if (!pageTitle.isEmpty())
        title += ": " + pageTitle.toStdString();
    impl->titleLabel->setText(fromUtf8(title));
    impl->backButton->setEnabled(impl->textBrowser->isBackwardAvailable());
    impl->forwardButton->setEnabled(impl->textBrowser->isForwardAvailable());
    // Home is disabled while the index page is showing. Both sides are URL text, since a plain
    // path would never equal the browser's source.
    impl->homeButton->setEnabled(impl->textBrowser->source().toString() != fromUtf8(impl->m_home));
    return OVErrC_ok;
}

OVTextBrowserQt* OVHelpViewerQt::browser() const
{
    return impl->textBrowser;
}

OVButtonBoxQt* OVHelpViewerQt::searchBar() const
{
    return impl->searchBox;
}

OVLineEditQt* OVHelpViewerQt::searchField() const
{
    return impl->searchField;
}

QLabel* OVHelpViewerQt::titleLabel() const
{
    return impl->titleLabel;
}

QPushButton* OVHelpViewerQt::backButton() const
{
    return impl->backButton;
}

QPushButton* OVHelpViewerQt::forwardButton() const
{
    return impl->forwardButton;
}

QPushButton* OVHelpViewerQt::homeButton() const
{
    return impl->homeButton;
}

const std::vector<std::string>& OVHelpViewerQt::helpFiles() const
{
    return impl->m_helpFiles;
}

// Moving by hand ends a search through the manual: with the position back at -1, Find Next tries
// the page now showing and then starts again from the first entry of the list.
void OVHelpViewerQt::back_pressed()
{
    impl->m_searchIndex = -1;
    impl->textBrowser->backward();
}

void OVHelpViewerQt::forward_pressed()
{
    impl->m_searchIndex = -1;
    impl->textBrowser->forward();
}

void OVHelpViewerQt::home_pressed()
{
    impl->m_searchIndex = -1;
    // Skipped when the index page is already showing, so it is not loaded again.
    if (impl->textBrowser->source().toString() != fromUtf8(impl->m_home))
        impl->textBrowser->setSource(QUrl(fromUtf8(impl->m_home)));
}

void OVHelpViewerQt::close_pressed()
{
    closeDialog(1, false);
}

// Shows the bar and puts the cursor in its field; a search through the manual starts afresh, while
// the text typed earlier stays.
void OVHelpViewerQt::search_pressed()
{
    impl->m_searchIndex = -1;
    impl->searchBox->show();
    impl->searchField->setFocus();
}

// Searches the current page as the user types; only Find Next goes on to other pages.
void OVHelpViewerQt::search_text_changed(const QString& text)
{
    impl->m_searchIndex = -1;
    if (text.isEmpty())
        return;
    // Each change searches again from the top. Otherwise, typing "b" after "a" would look for "ab"
    // only after the match already selected for "a".
    impl->textBrowser->moveCursor(QTextCursor::Start);
    findOnPage(text);
}

// Steps to the next match on the current page, and when there is none, walks the search list until
// a page holds the text. The position stays at the page that matched, so later presses use up its
// matches before moving to the next entry.
void OVHelpViewerQt::next_pressed()
{
    const QString text = impl->searchField->text();
    if (text.isEmpty())
        return;
    if (impl->m_helpFiles.empty())
        buildSearchList();
    if (findOnPage(text))
        return;
    const QUrl home(fromUtf8(impl->m_home));
    // With three entries and the position at -1, the loop tries 0, 1 and 2, then ends at 3.
    while (++impl->m_searchIndex < static_cast<int>(impl->m_helpFiles.size())) {
        const std::string& entry = impl->m_helpFiles[impl->m_searchIndex];
        // The first entry is the index page's path, the others are links
        // relative to the index page.
        const QUrl page = impl->m_searchIndex == 0 ? QUrl(fromUtf8(impl->m_home))
                                                   : home.resolved(QUrl(fromUtf8(entry)));
        impl->textBrowser->setSource(page);
        // find() searches onwards from the cursor, so a new page has to be searched from its
        // start.
        impl->textBrowser->moveCursor(QTextCursor::Start);
        if (findOnPage(text))
            return;
        // A page without the text is left again, so that misses do not pile up in the back
        // history.
        impl->textBrowser->backward();
    }
    // Parks the position just past the list. Further presses then search only the current page,
    // and the position does not keep growing, until typing, navigating or reopening the search bar
    // resets it to -1.
    impl->m_searchIndex = static_cast<int>(impl->m_helpFiles.size());
}

void OVHelpViewerQt::search_enter_pressed()
{
    next_pressed();
}

void OVHelpViewerQt::search_closed()
{
    impl->searchBox->hide();
}

// Loading a page, going back and going forward all arrive here, including the pages the search
// tries, so the title and buttons follow without the callers updating them.
void OVHelpViewerQt::on_textBrowser_historyChanged()
{
    OV_SLOT({
        OV_CHECK(load());
        return OVErrC_ok;
    });
}

// Fills the list with the index page and then each link found in it, in reading order. Linked
// pages are not opened for links of their own, so the search reaches one level deep.
void OVHelpViewerQt::buildSearchList()
{
    impl->m_helpFiles.clear();
    impl->m_helpFiles.push_back(impl->m_homeFile);
    QFile index(fromUtf8(impl->m_homeFile));
    // An index that cannot be opened leaves the index page as the only entry; as the list is then
    // not empty, next_pressed() does not try to build it again.
    if (!index.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    while (!index.atEnd()) {
        std::string line = index.readLine().toStdString();
        // Line ends are removed because a target without a closing quote takes the rest of its
        // line, which would put the line break into the link.
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        for (std::string& link : helpIndexLinks(line))
            impl->m_helpFiles.push_back(std::move(link));
    }
}

// Searches forward from the cursor, ignoring case, and selects the match, so that calling it again
// finds the one after. It does not wrap round to the top.
bool OVHelpViewerQt::findOnPage(const QString& text)
{
    return impl->textBrowser->find(text);
}

// Opens a viewer that is set to delete itself when closed, so the caller gets no pointer to it.
int OVHelpViewerOpenerQt::openViewer(
    QWidget* parent, const std::string& page, const std::string& homePage)
{
    auto* viewer = new OVHelpViewerQt(parent);
    viewer->setDeleteOnClose(true);
    viewer->applyDeleteOnClose();
    try {
        // Failure can come back as a status or as an exception. Either way the viewer is discarded
        // here, as no closing by the user would do it; deleteLater() waits for the event loop, so
        // events still pending for it do no harm.
        if (isError(viewer->showPage(page, homePage))) {
            viewer->deleteLater();
            return OV_TRACE();
        }
    } catch (const OVErrDetails&) {
        viewer->deleteLater();
        OV_RETHROW();
    }
    return OVErrC_ok;
}

} // namespace Omvari
