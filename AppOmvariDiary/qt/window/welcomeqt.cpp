// The first-run welcome: greeting, the owner's name and the way into the tutorial.
#include "AppOmvariDiary/qt/window/welcomeqt.h"

#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/diary/worktime/resource.h"
#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/help/ovhelp.h"
#include "LibGui/qt/kernel/ovslotrule.h"
#include "LibGui/qt/kernel/ovwidgetmgrqt.h"
#include "LibGui/qt/widgets/ovbuttonboxqt.h"
#include "LibGui/qt/widgets/ovlineeditqt.h"
#include "LibGui/qt/widgets/ovtextbrowserqt.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QVBoxLayout>

namespace Omvari {

namespace {

// The name a new plan gives its first resource; it shows as an empty field.
const char* const placeholderName = "Default";

// Read as UTF-8 both by buildForm() and by load(), which swaps the word "Diary" for "Project" in a
// project. The headline holds the one capitalised "Diary" here; a capitalised "Diary" added later,
// even inside an image path, would be swapped too.
const char* const welcomeHtml
    = R"(<html><head/><body style=" font-family:'.SF NS Text'; font-size:13pt;">
<p style=" margin:0px;"><span style=" font-family:'Lucida Grande'; font-size:20pt; font-weight:600; color:#8b1482;">Welcome to Omvari Diary.</span></p>
<p style=" margin:0px;"><br/></p>
<p style=" margin:0px;"><span style=" font-size:14pt;">To help you get started with this app, we have filled the diary with some sample data.   Feel free to explore this data or just delete it if you don't need it.   </span></p>
<p style=" margin:0px;"><br/></p>
<p style=" margin:0px;"><span style=" font-size:14pt;">To view the details of a diary entry, just click on the right-hand side of the entry in the list, or select the entry and press the <img src=":/LibGui/images/16/Forward.png"/> button.</span></p>
<p style=" margin:0px;"><br/></p>
<p style=" margin:0px;"><span style=" font-size:14pt;">Most screens have a help page - Just press the <img src=":/LibGui/images/16/Help.png"/>  button wherever you are.</span></p>
<p style=" margin:0px;"><br/></p>
<p style=" margin:0px;"><span style=" font-size:14pt;">There is also a tutorial section in the user manual.   Press the Tutorial button below to view that, or just press Start to go straight to the app.</span></p>
<p style=" margin:0px;"><br/></p>
</body></html>)";

// Stretches the picture to exactly 128 by 128, the fixed size buildForm() gives the label, so one
// that is not square loses its proportions. A path that cannot be loaded gives a null pixmap, and
// the label then shows no picture.
void showPicture(QLabel* label, const char* path)
{
    label->setPixmap(QPixmap(path).scaled(128, 128, Qt::IgnoreAspectRatio, Qt::FastTransformation));
}

} // namespace

// The widgets are held as plain pointers because their Qt parents delete them together with the
// dialog; Impl must not delete them.
struct WelcomeQt::Impl
{
    Diary* m_diary = nullptr; // whose first resource is named; not owned
    QLabel* iconLabel = nullptr;
    OVTextBrowserQt* welcomeLabel = nullptr;
    QLineEdit* nameField = nullptr;
};

// The order matters: buildForm() creates the name field and the button box that the lines after it
// use. The box is found by its object name, so the string here and the one buildForm() passes to
// newFramedBar() have to stay the same.
WelcomeQt::WelcomeQt(Diary* diary, QWidget* parent)
    : OVDialogQt(parent)
    , impl(std::make_unique<Impl>())
{
    impl->m_diary = diary;
    buildForm();
    auto* bar = findChild<OVButtonBoxQt*>("buttonBox");
    bar->addButton("Start", "Start the application.", OVButtonBoxQt::AtEnd, this,
        &WelcomeQt::start_pressed, std::string());
    // The name is the one thing typed here: Enter after it starts, as Start does.
    connect(impl->nameField, &QLineEdit::returnPressed, this, &WelcomeQt::start_pressed);
    bar->addButton("Tutorial", "Start the tutorial.",
        OVButtonBoxQt::AtStart | OVButtonBoxQt::Spaced, this, &WelcomeQt::tutorial_pressed,
        std::string());
    finishSetup();
}

// Defaulted here and not in the header, because unique_ptr can only delete an Impl whose full
// definition is known.
WelcomeQt::~WelcomeQt() = default;

void WelcomeQt::buildForm()
{
    setObjectName("WelcomeQt");
    setWindowTitle("Welcome");
    setWindowIcon(QIcon(":/images/128/OmvariDiary.png"));
    resize(546, 593);
    auto* column = new QVBoxLayout(this);
    column->setObjectName("verticalLayout_2");
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);

    auto* mainFrame = newMainFrame(this);
    auto* content = new QVBoxLayout(mainFrame);
    content->setObjectName("verticalLayout");

    auto* pictureRow = new QHBoxLayout();
    pictureRow->setObjectName("horizontalLayout");
    // An expanding spacer on either side of the icon shares the spare width equally and so keeps
    // the picture centred when the window is resized.
    pictureRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    impl->iconLabel = new QLabel(mainFrame);
    impl->iconLabel->setObjectName("iconLabel");
    impl->iconLabel->setFixedSize(128, 128);
    showPicture(impl->iconLabel, ":/images/128/OmvariDiary.png");
    pictureRow->addWidget(impl->iconLabel);
    pictureRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    content->addLayout(pictureRow);

    impl->welcomeLabel = new OVTextBrowserQt(mainFrame);
    impl->welcomeLabel->setObjectName("welcomeLabel");
    impl->welcomeLabel->setHtml(QString::fromUtf8(welcomeHtml));
    content->addWidget(impl->welcomeLabel);

    auto* nameRow = new QHBoxLayout();
    nameRow->setObjectName("horizontalLayout_2");
    auto* nameLabel = new QLabel("Your Name", mainFrame);
    nameLabel->setObjectName("label_2");
    nameRow->addWidget(nameLabel);
    impl->nameField = new QLineEdit(mainFrame);
    impl->nameField->setObjectName("nameField");
    pasteAsOneLine(impl->nameField);
    impl->nameField->setToolTip(
        "Enter your name here - This will mark you as the owner of this diary.");
    nameRow->addWidget(impl->nameField);
    content->addLayout(nameRow);
    column->addWidget(mainFrame);

    column->addWidget(newFramedBar(this, "buttonBox"));
    // Connects slots named on_object_signal to children by object name, so it has to follow the
    // naming above. start_pressed() and tutorial_pressed() do not have that form and are connected
    // in the constructor instead.
    QMetaObject::connectSlotsByName(this);
}

std::ostream& WelcomeQt::dump(std::ostream& os, int indent) const
{
    OVDump d("WelcomeQt", os, indent);
    d.base<OVDialogQt>(*this);
    return os;
}

// Fills the field from the plan's first resource. A plan without resources and one whose first
// resource is still called "Default" both show an empty field, so the user is not offered the
// placeholder as a name.
int WelcomeQt::load()
{
    Impl& m = *impl;
    OV_ASSERT(m.m_diary != nullptr);
    const Resource* owner
        = m.m_diary->getResourceCount() > 0 ? m.m_diary->getResourceAt(0) : nullptr;
    const std::string name = owner ? owner->getName() : std::string();
    setLineEditText(m.nameField, name == placeholderName ? std::string() : name);
    // takeName() takes the modified flag as the sign that the user typed something, so the flag
    // must be down once the field has been filled from here.
    m.nameField->setModified(false);
    // buildForm() has already set the text in its diary wording, so a diary needs no more than its
    // picture.
    if (!Diary::isProject()) {
        showPicture(m.iconLabel, ":/images/128/OmvariDiary.png");
        return OVErrC_ok;
    }
    // Only the capitalised kind name changes: "diary" in the sentences stays.
    QString html = QString::fromUtf8(welcomeHtml);
    html.replace("Diary", "Project", Qt::CaseSensitive);
    m.welcomeLabel->setHtml(html);
    showPicture(m.iconLabel, ":/images/128/OmvariProject.png");
    return OVErrC_ok;
}

int WelcomeQt::run(Diary* diary, QWidget* parent)
{
    // The pointer is kept without a further check by the constructor and used by load() and
    // takeName(), so a null diary has to stop here.
    OV_ASSERT(diary != nullptr);
    OV_CHECK(showDialog(new WelcomeQt(diary, parent)));
    return OVErrC_ok;
}

// Leaves the plan alone in four cases: the field was not edited, it is blank, the plan has no
// resource, or the name is the one already stored. In these cases it still returns OVErrC_ok, so
// the buttons go on to close the dialog.
int WelcomeQt::takeName()
{
    Impl& m = *impl;
    // Trimming serves only this test. If the resource is "Default" and the user types three
    // spaces, the field counts as modified but trims to nothing, and the resource stays "Default".
    if (!m.nameField->isModified() || m.nameField->text().trimmed().isEmpty())
        return OVErrC_ok;
    Resource* owner = m.m_diary->getResourceCount() > 0 ? m.m_diary->getResourceAt(0) : nullptr;
    const std::string name = getLineEditText(m.nameField);
    // The modified flag stays up when the user changes the name and then types the old one back,
    // so the names are compared as well; otherwise an unchanged name would be committed.
    if (!owner || owner->getName() == name)
        return OVErrC_ok;
    // Comes before the name is touched, so that a failure here leaves the resource with its old
    // name.
    OV_CHECK(m.m_diary->commitRefusedStep());
    owner->setName(name);
    owner->markModified();
    // A change in place, no undo step: undoing the user's first step must
    // not take the name back with it.
    OV_CHECK(m.m_diary->commitInPlace());
    return OVErrC_ok;
}

// Reached from the Start button and from Enter in the name field. The name is stored before the
// dialog closes, so a failed store ends the slot with the dialog still open.
void WelcomeQt::start_pressed()
{
    OV_SLOT({
        OV_CHECK(takeName());
        return closeDialog(OVErrC_ok, false);
    });
}

// Stores the name just as Start does, so choosing the tutorial does not lose what was typed. Help
// is opened on the parent widget, and only after the close has succeeded.
void WelcomeQt::tutorial_pressed()
{
    OV_SLOT({
        OV_CHECK(takeName());
        // Taken before closing: the dialog deletes itself once it has closed.
        QWidget* owner = parentWidget();
        OV_CHECK(closeDialog(OVErrC_ok, false));
        return OVHelp::instance()->showHelp(
            Diary::isProject() ? "project_intro.html" : "diary_intro.html", owner);
    });
}

QLineEdit* WelcomeQt::nameField() const
{
    return impl->nameField;
}

QLabel* WelcomeQt::iconLabel() const
{
    return impl->iconLabel;
}

QTextBrowser* WelcomeQt::welcomeLabel() const
{
    return impl->welcomeLabel;
}

} // namespace Omvari
