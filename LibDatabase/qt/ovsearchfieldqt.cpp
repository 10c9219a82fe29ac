// The search bar: a stored query built for the phrase, and stepping through its result.
#include "LibDatabase/qt/ovsearchfieldqt.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibDatabase/db/spec/ovquery.h"
#include "LibDatabase/db/spec/ovquerycond.h"
#include "LibDatabase/db/spec/ovqueryfield.h"
#include "LibDatabase/db/spec/ovqueryid.h"
#include "LibDatabase/db/spec/ovqueryresult.h"
#include "LibGui/qt/kernel/ovdialogqt.h"
#include "LibGui/qt/kernel/ovslotrule.h"
#include "LibGui/qt/widgets/ovlineeditqt.h"

#include <QCheckBox>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace Omvari {

// Searches a database for a typed phrase and walks through the matches one press at a time.
// openSearch sets what is searched; the search button or Return then runs runSearch if the phrase
// is new, and otherwise moves on to the next row of the kept result. m_newSearch and m_selected
// decide between the two, and an edit of the phrase resets both. A match goes out as select_id;
// with the check box on, search_done is emitted instead and a receiver can fetch the whole result
// with getResult.
struct OVSearchFieldQt::Impl
{
    QFrame* mainFrame = nullptr;
    QLineEdit* searchField = nullptr; // the phrase
    QPushButton* searchButton = nullptr;
    QCheckBox* tabCheckBox = nullptr; // show the result on a page instead of stepping
    QPushButton* closeButton = nullptr;
    OVDatabase* m_database = nullptr; // searched; not owned; null until opened
    std::string m_objectType; // container tag of the objects searched
    std::string m_showField; // the field shown per match, also the column title
    OVQueryResult m_result; // the latest search's result
    bool m_newSearch = true; // the next press searches afresh
    int m_selected = 0; // the match selected last
};

namespace {

// The name given here is what ties the button to its on_..._pressed slot, through
// connectSlotsByName at the end of buildForm.
QPushButton* flatIconButton(QWidget* parent, const char* name, const char* icon, const char* tip)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFlat(true);
    button->setMaximumSize(24, 24);
    button->setIcon(QIcon(QString::fromLatin1(icon)));
    button->setToolTip(QString::fromLatin1(tip));
    return button;
}

} // namespace

OVSearchFieldQt::OVSearchFieldQt(QWidget* parent)
    : QWidget(parent)
    , impl(std::make_unique<Impl>())
{
    buildForm();
}

OVSearchFieldQt::~OVSearchFieldQt() = default;

void OVSearchFieldQt::buildForm()
{
    setObjectName(QStringLiteral("OVSearchFieldQt"));
    setWindowTitle(QStringLiteral("Form"));
    resize(943, 33);
    setStyleSheet(QStringLiteral("background: white;"));
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    impl->mainFrame = newMainFrame(this);
    outer->addWidget(impl->mainFrame);

    auto* row = new QHBoxLayout(impl->mainFrame);
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(5);
    row->setContentsMargins(5, 5, 5, 5);
    impl->searchField = new QLineEdit(impl->mainFrame);
    impl->searchField->setObjectName(QStringLiteral("searchField"));
    pasteAsOneLine(impl->searchField);
    impl->searchField->setToolTip(QStringLiteral("The phrase to search for"));
    row->addWidget(impl->searchField, 1);
    // The application's own Find picture when it has one, else the toolkit's.
    const char* findIcon = QFile::exists(QStringLiteral(":/images/32/Find.png"))
        ? ":/images/32/Find.png"
        : ":/LibGui/images/32/Find.png";
    impl->searchButton = flatIconButton(
        impl->mainFrame, "searchButton", findIcon, "Search for the entered phrase");
    row->addWidget(impl->searchButton);
    impl->tabCheckBox = new QCheckBox(QStringLiteral("results page"), impl->mainFrame);
    impl->tabCheckBox->setObjectName(QStringLiteral("tabCheckBox"));
    impl->tabCheckBox->setToolTip(QStringLiteral("Display the results in a separate tab"));
    row->addWidget(impl->tabCheckBox);
    row->addSpacerItem(new QSpacerItem(20, 18, QSizePolicy::Expanding, QSizePolicy::Minimum));
    impl->closeButton = flatIconButton(
        impl->mainFrame, "closeButton", ":/LibGui/images/32/Close.png", "Close the search bar.");
    row->addWidget(impl->closeButton);
    // Has to follow the creation of the field and both buttons, as it connects only children that
    // exist. tabCheckBox has no slot; its state is read at each press.
    QMetaObject::connectSlotsByName(this);
}

int OVSearchFieldQt::openSearch(OVDatabase* database, const std::string& objectType,
    const std::string& field, const std::string& phrase)
{
    show();
    impl->searchField->setFocus();
    // With an empty phrase the old text stays and is selected, so that typing replaces it.
    impl->searchField->selectAll();
    impl->m_database = database;
    impl->m_objectType = objectType;
    impl->m_showField = field;
    // Set here as well as in the text slot: setText emits no textChanged when the phrase equals
    // the present text, yet the database, type or field may have changed. The search below reads
    // all of these, so they are stored first.
    impl->m_newSearch = true;
    impl->m_selected = 0;
    if (!phrase.empty()) {
        impl->searchField->setText(QString::fromStdString(phrase));
        on_searchButton_pressed();
    }
    return OVErrC_ok;
}

std::string OVSearchFieldQt::getPhrase() const
{
    return impl->searchField->text().toStdString();
}

// m_result is filled before search_done is emitted, so a receiver may call this from its slot.
void OVSearchFieldQt::getResult(OVQueryResult& result) const
{
    result.copyFrom(impl->m_result);
}

QLineEdit* OVSearchFieldQt::searchField() const
{
    return impl->searchField;
}
QPushButton* OVSearchFieldQt::searchButton() const
{
    return impl->searchButton;
}
QCheckBox* OVSearchFieldQt::tabCheckBox() const
{
    return impl->tabCheckBox;
}
QPushButton* OVSearchFieldQt::closeButton() const
{
    return impl->closeButton;
}

// Runs for typing and also for the setText in openSearch.
void OVSearchFieldQt::on_searchField_textChanged(const QString&)
{
    impl->m_newSearch = true;
    impl->m_selected = 0;
}

// Sharing the button's path means that repeated Return steps through the matches as well.
void OVSearchFieldQt::on_searchField_returnPressed()
{
    on_searchButton_pressed();
}

// Builds a query for this one search and fills m_result in place. The phrase pump becomes the
// pattern .*pump.* and an empty phrase becomes .*.*. After an error short of fatal m_newSearch
// stays true, so the next press searches again instead of stepping through the result of a failed
// search.
bool OVSearchFieldQt::runSearch()
{
    // The phrase is a pattern of its own: its special characters act as such.
    const std::string pattern = ".*" + getPhrase() + ".*";
    OVQuery query;
    // The first failing step skips the ones after it, and its status is the one reported below.
    int status = query.addCondition(new OVQueryCondRegex(impl->m_objectType, "*", pattern, ""));
    if (status == OVErrC_ok) {
        status = query.addField(
            new OVQueryField(impl->m_showField, impl->m_objectType, impl->m_showField, ""));
    }
    if (status == OVErrC_ok) {
        impl->m_result.setUseRowHeaders(false);
        status = query.fillResult(impl->m_database, impl->m_result);
    }
    if (isError(status)) {
        OV_TRACE();
        endSlot(status);
        // A fatal status has asked the loop to end; the press finishes as a search.
        if (severityOf(status) <= OVSeverityWarning)
            return false;
    }
    impl->m_newSearch = false;
    impl->m_selected = 0;
    return true;
}

// With three rows, the first press searches and selects row 0, and the next two select rows 1 and
// 2. The fourth raises m_selected to 3, which is past the end and goes back to 0.
void OVSearchFieldQt::on_searchButton_pressed()
{
    if (!impl->m_database)
        return;
    if (impl->m_newSearch) {
        if (!runSearch())
            return;
    } else {
        ++impl->m_selected;
    }
    // Comes before the range test, so presses with the box on may count past the last row. The
    // test below brings the position back once the box is off.
    if (impl->tabCheckBox->isChecked()) {
        emit search_done();
        return;
    }
    const int rows = impl->m_result.getRowCount();
    if (impl->m_selected >= rows)
        impl->m_selected = 0;
    // Keeps getRowIds from being asked for a row of an empty result.
    if (rows < 1)
        return;
    // A row without ids emits nothing but still takes up one press.
    const OVQueryId* ids = impl->m_result.getRowIds(impl->m_selected);
    if (ids && ids->getCount() > 0)
        emit select_id(ids->getId(0));
}

// The phrase and the result outlive the hiding; openSearch resets the position but keeps the text
// unless it is given a phrase.
void OVSearchFieldQt::on_closeButton_pressed()
{
    hide();
}

std::ostream& OVSearchFieldQt::dump(std::ostream& os, int indent) const
{
    OVDump d("OVSearchFieldQt", os, indent);
    OV_DUMP(d, impl->m_objectType);
    OV_DUMP(d, impl->m_showField);
    d.addObject("impl->m_result", impl->m_result);
    OV_DUMP(d, impl->m_newSearch);
    OV_DUMP(d, impl->m_selected);
    return os;
}

} // namespace Omvari
