// The choice list and the completion chooser.
#include "LibGui/qt/dialogs/ovselectboxqt.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibGui/qt/kernel/ovplaintextqt.h"
#include "LibGui/qt/kernel/ovwidgetmgrqt.h"
#include "LibGui/qt/widgets/ovbuttonboxqt.h"
#include "LibGui/qt/widgets/ovcompleterqt.h"
#include "LibGui/qt/widgets/ovdialogframeqt.h"
#include "LibGui/qt/widgets/ovlabelqt.h"
#include "LibGui/qt/widgets/ovlineeditqt.h"
#include "LibGui/qt/widgets/ovtreewidgetqt.h"

#include <QLabel>
#include <QVBoxLayout>

namespace Omvari {

namespace {

// Builds two dialogs that each end in one text, sent through the selected signal. In both, a list
// item's id is the index of its text in a vector, and choiceAt() turns the selected id back into
// that text, so list and vector must be filled from the same source in the same order. The select
// box fills its list from fixed choices, while the completer box filters again on each edit of its
// field. The answering slots emit selected first and then close with OVErrC_ok or OVErrC_okCancel,
// the status run() tests.
void showPrompt(QLabel* label, const std::string& prompt)
{
    if (prompt.empty())
        label->hide();
    else
        setWrappedText(label, toQString(prompt));
}

// The text at the list's first selected id, or false when it names none.
bool choiceAt(const OVTreeWidgetQt* list, const std::vector<std::string>& texts, std::string& text)
{
    // With three texts only the ids 0 to 2 name one; any other leaves text untouched. The negative
    // test has to come before the cast, which would turn -1 into a huge index.
    const int index = list->m_selected.getFirstId();
    if (index < 0 || index >= static_cast<int>(texts.size()))
        return false;
    text = texts[static_cast<std::size_t>(index)];
    return true;
}

} // namespace

struct OVSelectBoxQt::Impl
{
    QLabel* titleLabel = nullptr;
    OVTreeWidgetQt* selectList = nullptr;
    std::vector<std::string> m_choiceList; // the choices in the order given
};

OVSelectBoxQt::OVSelectBoxQt(const std::string& prompt, const std::vector<std::string>& choices,
    const std::string& slot, QWidget* parent)
    : OVDialogQt(parent)
    , impl(std::make_unique<Impl>())
{
    // Kept as a copy because load() and list_selected() read the choices after the constructor has
    // returned.
    impl->m_choiceList = choices;
    if (objectName().isEmpty())
        setObjectName("OVSelectBoxQt");
    resize(345, 420);
    setWindowTitle("Dialog");
    OVDialogFrameQt frame = newDialogFrame(this, "verticalLayout");
    impl->titleLabel = new QLabel("TextLabel", this);
    impl->titleLabel->setObjectName("titleLabel");
    impl->titleLabel->setMargin(5);
    frame.column->addWidget(impl->titleLabel);
    impl->selectList = newPickerList(this, "selectList", "1");
    frame.column->addWidget(impl->selectList);
    OVButtonBoxQt* bar = frame.addBottomBar();

    bar->setTouchBox(frame.touchBar);
    bar->addCloseButton(this, &OVSelectBoxQt::close_pressed, "Close this dialog.", true);
    connect(impl->selectList, &OVTreeWidgetQt::idSelected, this, &OVSelectBoxQt::list_selected);
    showPrompt(impl->titleLabel, prompt);
    // The slot is known only as text, so the connection uses Qt's string form, resolved at run
    // time; Qt normalises the signal's const std::string& to std::string, which is why the two
    // signatures match. Without a parent there is no receiver.
    if (!slot.empty() && parent)
        connect(this, SIGNAL(selected(std::string)), parent, slot.c_str());
    finishSetup();
}

OVSelectBoxQt::~OVSelectBoxQt() = default;

std::ostream& OVSelectBoxQt::dump(std::ostream& os, int indent) const
{
    OVDump d("OVSelectBoxQt", os, indent);
    d.base<OVDialogQt>(*this);
    return os;
}

int OVSelectBoxQt::load()
{
    // The id is the index in m_choiceList, so the third choice gets id 2 and choiceAt() finds it
    // there again.
    for (std::size_t i = 0; i < impl->m_choiceList.size(); ++i)
        impl->selectList->addItem(static_cast<int>(i), -1, false, impl->m_choiceList[i]);
    return OVErrC_ok;
}

// Waits for the answer and reads it from the list's selection instead of the signal, hence the
// empty slot text. The status is OVErrC_ok even when the user closes the list, so a caller has to
// look at chosen.
int OVSelectBoxQt::run(const std::string& prompt, const std::vector<std::string>& choices,
    std::string& chosen, QWidget* parent)
{
    chosen.clear();
    OVSelectBoxQt box(prompt, choices, std::string(), parent);
    // The box is a local variable, destroyed at the end of this function; it must not also delete
    // itself when it closes, and its list is still read afterwards.
    box.setDeleteOnClose(false);
    if (execDialog(&box) == OVErrC_ok) {
        std::string choice;
        if (choiceAt(box.selectList(), choices, choice))
            chosen = choice;
    }
    return OVErrC_ok;
}

OVTreeWidgetQt* OVSelectBoxQt::selectList() const
{
    return impl->selectList;
}

// A selection that names no choice counts as Close, so the receiver still gets an answer, the
// empty text.
void OVSelectBoxQt::list_selected()
{
    std::string choice;
    if (!choiceAt(impl->selectList, impl->m_choiceList, choice)) {
        close_pressed();
        return;
    }
    emit selected(choice);
    OV_SLOT({ return closeDialog(OVErrC_ok, false); });
}

void OVSelectBoxQt::close_pressed()
{
    emit selected(std::string());
    OV_SLOT({ return closeDialog(OVErrC_okCancel, false); });
}

struct OVCompleterBoxQt::Impl
{
    OVLabelQt* titleLabel = nullptr;
    OVLineEditQt* textField = nullptr;
    OVTreeWidgetQt* list = nullptr;
    std::string m_initialText; // the text given
    OVCompleterQt m_completer; // the caller's choices and show-all flag
    std::vector<std::string> m_matches; // the choices listed; item id = index
};

// The dialog's parent is the dialog found for widget, but the answer goes to widget itself, which
// is where slot is looked up.
OVCompleterBoxQt::OVCompleterBoxQt(const std::string& prompt, const std::string& initial,
    const OVCompleterQt& completer, const std::string& slot, QWidget* widget)
    : OVDialogQt(findParentDialog(widget))
    , impl(std::make_unique<Impl>())
{
    impl->m_initialText = initial;
    impl->m_completer = completer;
    if (objectName().isEmpty())
        setObjectName("OVCompleterBoxQt");
    resize(400, 420);
    setWindowTitle("Dialog");
    OVDialogFrameQt frame = newDialogFrame(this, "verticalLayout_2");
    QFrame* mainFrame = frame.addMainFrame();
    auto* inner = new QVBoxLayout(mainFrame);
    inner->setObjectName("verticalLayout");
    impl->titleLabel = new OVLabelQt(mainFrame);
    impl->titleLabel->setObjectName("titleLabel");
    impl->titleLabel->setText("TextLabel");
    inner->addWidget(impl->titleLabel);
    impl->textField = new OVLineEditQt(mainFrame);
    impl->textField->setObjectName("textField");
    inner->addWidget(impl->textField);
    impl->list = newPickerList(mainFrame, "list", "1");
    inner->addWidget(impl->list);
    frame.addBottomBar();

    frame.addOkCancel(this, &OVCompleterBoxQt::ok_pressed, &OVCompleterBoxQt::cancel_pressed);
    connect(impl->list, &OVTreeWidgetQt::idSelected, this, &OVCompleterBoxQt::list_selected);
    connect(impl->textField, &QLineEdit::textChanged, this, &OVCompleterBoxQt::text_changed);
    showPrompt(impl->titleLabel, prompt);
    if (!slot.empty() && widget)
        connect(this, SIGNAL(selected(std::string)), widget, slot.c_str());
    // An empty initial text is shown as one space, which load() treats like an empty field: unless
    // the completer shows all, nothing is listed for it.
    setLineEditText(impl->textField, initial.empty() ? std::string(" ") : initial);
    impl->textField->setFocus(Qt::OtherFocusReason);
    finishSetup();
}

OVCompleterBoxQt::~OVCompleterBoxQt() = default;

std::ostream& OVCompleterBoxQt::dump(std::ostream& os, int indent) const
{
    OVDump d("OVCompleterBoxQt", os, indent);
    d.base<OVDialogQt>(*this);
    return os;
}

// Refills m_matches and the list together, since the ids start again at 0 with each filter.
// Show-all wins over the field: it filters by the empty text, so typing does not narrow the list.
int OVCompleterBoxQt::load()
{
    const std::string text = getLineEditText(impl->textField);
    if (impl->m_completer.showAll())
        impl->m_matches = impl->m_completer.matchingChoices(std::string());
    else if (text.empty() || text == " ")
        impl->m_matches.clear();
    else
        impl->m_matches = impl->m_completer.matchingChoices(text);
    OV_CHECK(impl->list->beginFill());
    for (std::size_t i = 0; i < impl->m_matches.size(); ++i)
        impl->list->addItem(static_cast<int>(i), -1, false, impl->m_matches[i]);
    return impl->list->endFill();
}

// The status tells only whether the dialog could be shown. The user's text is not returned here;
// it reaches widget through slot.
int OVCompleterBoxQt::openChooser(const std::string& prompt, const std::string& initial,
    const OVCompleterQt& completer, const std::string& slot, QWidget* widget)
{
    try {
        OV_CHECK(showDialog(new OVCompleterBoxQt(prompt, initial, completer, slot, widget)));
        return OVErrC_ok;
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
}

OVLineEditQt* OVCompleterBoxQt::textField() const
{
    return impl->textField;
}

OVTreeWidgetQt* OVCompleterBoxQt::list() const
{
    return impl->list;
}

// Unlike the select box, a selection that names no match here counts as OK and answers the typed
// text.
void OVCompleterBoxQt::list_selected()
{
    std::string match;
    if (!choiceAt(impl->list, impl->m_matches, match)) {
        ok_pressed();
        return;
    }
    emit selected(match);
    OV_SLOT({ return closeDialog(OVErrC_ok, false); });
}

// The typed text need not be one of the choices; it is sent without a check against them.
void OVCompleterBoxQt::ok_pressed()
{
    emit selected(getLineEditText(impl->textField));
    OV_SLOT({ return closeDialog(OVErrC_ok, false); });
}

// Cancel also emits, with the initial text, so a receiver that stores each answer ends up with the
// value it started from.
void OVCompleterBoxQt::cancel_pressed()
{
    emit selected(impl->m_initialText);
    OV_SLOT({ return closeDialog(OVErrC_okCancel, false); });
}

// The argument is ignored because load() reads the field itself.
void OVCompleterBoxQt::text_changed(const QString&)
{
    OV_SLOT({ return load(); });
}

} // namespace Omvari
