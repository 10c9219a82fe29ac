// The entry editor's form: every widget, layout, icon, text and tool tip of its seven tabs.
#include "AppOmvariDiary/qt/editor/ui_diaryentryqt.h"

#include "LibDatabase/qt/ovscriptlistqt.h"
#include "LibGui/qt/widgets/ovbuttonboxqt.h"
#include "LibGui/qt/widgets/ovcomboboxqt.h"
#include "LibGui/qt/widgets/ovformqt.h"
#include "LibGui/qt/widgets/ovscrollareaqt.h"
#include "LibGui/qt/widgets/ovtextbrowserqt.h"
#include "LibGui/qt/widgets/ovtexteditqt.h"
#include "LibGui/qt/widgets/ovtreewidgetqt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QSpacerItem>
#include <QTabWidget>
#include <QVBoxLayout>

namespace Omvari {

namespace {

// Builds the entry editor's dialog as a column: a button box, a framed tab widget with a warning
// label under it, and a second button box. Small helpers create or dress one item and hand it
// back, so that setupUi can name it, set it up and keep it in a member within one statement.
// setupUi fills each page before adding it to the tab widget, then calls retranslateUi, which
// writes texts into those members and so needs them to exist. Slots are connected last, by the
// object names given along the way. Qt's parent tree owns the widgets once they are placed.
constexpr int unlimited = QWIDGETSIZE_MAX;

// Looks the text up under the context DiaryEntryQt, which translation files must use too. The
// English text is itself the key, and it is what shows when no translation is found, so rewording
// a string here also drops its translations until they are updated.
QString tr(const char* text)
{
    return QCoreApplication::translate("DiaryEntryQt", text);
}

// Works for layouts as well as widgets, since both are QObjects, and returns the type it was given
// so that creation and naming fit in one assignment. The name is more than a label:
// connectSlotsByName matches slots by it, and findChild can look an item up by it.
template <class W> W* named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// A path starting with :/ is read from the resources built into the program, not from disk. The
// one picture is registered for the normal, off state, and Qt derives the others from it, such as
// the greyed look of a disabled button.
QIcon icon(const char* path)
{
    QIcon out;
    out.addFile(QString::fromLatin1(path), QSize(), QIcon::Normal, QIcon::Off);
    return out;
}

// The parent given here owns the frame, but it shows in a layout only after the caller adds it to
// one.
QFrame* panel(QWidget* parent, const char* name)
{
    auto* frame = named(new QFrame(parent), name);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    return frame;
}

// Sets the outer margins to zero on all four sides, where a plain layout would take the style's
// margins. The layout is returned with its own type, so grid and box layouts can both be used.
template <class L> L* tight(L* layout, const char* name, int spacing)
{
    named(layout, name);
    // A negative spacing means leave the style's default: 0 packs the items edge to edge, while -1
    // skips the call, as the Spent grid does before it sets its two directions separately.
    if (spacing >= 0)
        layout->setSpacing(spacing);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

// A flat list button that shows its icon only.
QPushButton* iconButton(QWidget* parent, const char* name, const char* path, int maxHeight)
{
    auto* button = named(new QPushButton(parent), name);
    button->setIcon(icon(path));
    button->setFlat(true);
    // The width is capped at 30 while the height cap is the caller's: 30 gives a square limit,
    // unlimited lifts the cap. Lifting it does not make a button tall, because a push button's
    // default vertical policy is Fixed.
    button->setMaximumSize(QSize(30, maxHeight));
    return button;
}

// The height is only a preferred one: Expanding lets the spacer shrink below it or take up spare
// room, which pushes the items above it to the top. The width is a floor, as Minimum does not
// shrink. The layout it is added to becomes its owner.
QSpacerItem* vSpacer(int width, int height)
{
    return new QSpacerItem(width, height, QSizePolicy::Minimum, QSizePolicy::Expanding);
}

// The same as vSpacer with the directions swapped: the width stretches and shrinks, the height is
// the floor. Placed last in a row, it keeps the buttons before it at the left.
QSpacerItem* hSpacer(int width, int height)
{
    return new QSpacerItem(width, height, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

} // namespace

// Meant to run once on a dialog that has no layout yet, since Qt refuses a second one on the same
// widget. The members hold nothing usable until it has run, and retranslateUi depends on them.
void Ui_DiaryEntryQt::setupUi(QDialog* dialog)
{
    // A name the caller has already given the dialog is kept.
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("DiaryEntryQt"));
    dialog->resize(536, 706);
    dialog->setWindowIcon(icon(":/images/32/Edit.png"));
    // Owns the dialog's outer arrangement. The order of the addWidget calls is the order on
    // screen: mButtonBox, mainFrame, buttonBox. Only mainFrame is added with a stretch, so extra
    // height goes to the tabs and not to the bars.
    verticalLayout_6 = tight(new QVBoxLayout(dialog), "verticalLayout_6", 0);
    mButtonBox = named(new OVButtonBoxQt(dialog), "mButtonBox");
    mButtonBox->setFrameShape(QFrame::StyledPanel);
    mButtonBox->setFrameShadow(QFrame::Raised);
    verticalLayout_6->addWidget(mButtonBox);

    mainFrame = panel(dialog, "mainFrame");
    verticalLayout_5 = named(new QVBoxLayout(mainFrame), "verticalLayout_5");
    verticalLayout_5->setSpacing(10);
    verticalLayout_5->setContentsMargins(0, 10, 0, 0);
    tabWidget = named(new QTabWidget(mainFrame), "tabWidget");
    // Keeps the tab widget out of the focus order, so that the Tab key goes between the fields of
    // a page and does not stop on the tabs.
    tabWidget->setFocusPolicy(Qt::NoFocus);

    // Details.
    detailsTab = named(new QWidget(), "detailsTab");
    // The page was created without a parent. It gets one, and with it an owner, when addTab takes
    // it at the end of its block; the other six pages follow the same pattern.
    verticalLayout_7 = tight(new QVBoxLayout(detailsTab), "verticalLayout_7", 0);
    detailsScroll = named(new OVScrollAreaQt(detailsTab), "detailsScroll");
    detailsScroll->setFocusPolicy(Qt::NoFocus);
    detailsScroll->setFrameShape(QFrame::NoFrame);
    detailsScroll->setFrameShadow(QFrame::Plain);
    detailsScroll->setLineWidth(0);
    detailsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    detailsScroll->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    // With this off, Qt's scroll area does not fit its content to the viewport but leaves it at
    // its own size, here the 529 by 609 given to detailsWidget below. Code that wants the page to
    // follow the dialog's size has to resize that widget.
    detailsScroll->setWidgetResizable(false);
    // Has no parent yet; setWidget hands it to the scroll area further down.
    detailsWidget = named(new QWidget(), "detailsWidget");
    detailsWidget->setGeometry(QRect(0, 0, 529, 609));
    verticalLayout_10 = tight(new QVBoxLayout(detailsWidget), "verticalLayout_10", 3);
    detailsFrame = panel(detailsWidget, "detailsFrame");
    verticalLayout_11 = named(new QVBoxLayout(detailsFrame), "verticalLayout_11");
    variableForm = named(new OVFormQt(detailsFrame), "variableForm");
    QSizePolicy formPolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    variableForm->setSizePolicy(formPolicy);
    variableForm->setMinimumSize(QSize(16, 41));
    verticalLayout_11->addWidget(variableForm);
    resourceLayout = named(new QHBoxLayout(), "resourceLayout");
    resourceLabel = named(new QLabel(detailsFrame), "resourceLabel");
    resourceLayout->addWidget(resourceLabel);
    resourceCombo = named(new OVComboBoxQt(detailsFrame), "resourceCombo");
    resourceLayout->addWidget(resourceCombo);
    verticalLayout_11->addLayout(resourceLayout);
    horizontalLayout_4 = named(new QHBoxLayout(), "horizontalLayout_4");
    horizontalLayout_4->setSpacing(0);
    entryDetails = named(new OVTextEditQt(detailsFrame), "entryDetails");
    QSizePolicy detailsPolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The policy's stretch applies inside horizontalLayout_4, and setSizePolicy copies the policy,
    // so the stretch has to be set before that call. The share of the page's height is decided
    // separately, by setStretch on verticalLayout_11.
    detailsPolicy.setVerticalStretch(1);
    entryDetails->setSizePolicy(detailsPolicy);
    entryDetails->setSizeIncrement(QSize(0, 0));
    // A default QFont is the application's font, so only the size differs from the rest of the
    // form.
    QFont detailsFont;
    detailsFont.setPointSize(10);
    entryDetails->setFont(detailsFont);
    entryDetails->setStyleSheet(QString());
    // Tab leaves the field and does not type a tab character. The tab stop distance below, in
    // pixels, therefore matters for tabs that are already in the text or are pasted into it.
    entryDetails->setTabChangesFocus(true);
    entryDetails->setTabStopDistance(75);
    horizontalLayout_4->addWidget(entryDetails);
    verticalLayout_11->addLayout(horizontalLayout_4);
    // Index 2 is the third item added: variableForm is 0, resourceLayout 1 and horizontalLayout_4,
    // which holds the details text, 2. An item inserted above it shifts the index, and the stretch
    // would then go to the wrong row.
    verticalLayout_11->setStretch(2, 1);
    verticalLayout_10->addWidget(detailsFrame);
    // Comes after detailsWidget has its layout: Qt asks for that order, as a layout added later
    // may leave the content invisible.
    detailsScroll->setWidget(detailsWidget);
    verticalLayout_7->addWidget(detailsScroll);
    tabWidget->addTab(detailsTab, icon(":/LibGui/images/32/Home.png"), QString());

    // Repeating.
    repeatingTab = named(new QWidget(), "repeatingTab");
    verticalLayout_4 = tight(new QVBoxLayout(repeatingTab), "verticalLayout_4", 0);
    repeatingFrame = panel(repeatingTab, "repeatingFrame");
    verticalLayout_2 = named(new QVBoxLayout(repeatingFrame), "verticalLayout_2");
    // Made without a parent, since it sits inside another layout; addLayout adopts it below. Its
    // button still needs repeatingFrame as parent, because a layout cannot be the parent of a
    // widget.
    makeRepeatLayout = named(new QHBoxLayout(), "makeRepeatLayout");
    makeRepeatLayout->setSpacing(0);
    makeRepeatButton = named(new QPushButton(repeatingFrame), "makeRepeatButton");
    makeRepeatLayout->addWidget(makeRepeatButton);
    horizontalSpacer = hSpacer(40, 20);
    makeRepeatLayout->addItem(horizontalSpacer);
    verticalLayout_2->addLayout(makeRepeatLayout);
    repeatingForm = named(new OVFormQt(repeatingFrame), "repeatingForm");
    verticalLayout_2->addWidget(repeatingForm);
    excludeFrame = named(new QFrame(repeatingFrame), "excludeFrame");
    excludeFrame->setFrameShape(QFrame::NoFrame);
    excludeFrame->setFrameShadow(QFrame::Raised);
    horizontalLayout_3 = named(new QHBoxLayout(excludeFrame), "horizontalLayout_3");
    horizontalLayout_3->setContentsMargins(0, 0, 0, 0);
    excludeDateButton = named(new QPushButton(excludeFrame), "excludeDateButton");
    horizontalLayout_3->addWidget(excludeDateButton);
    excludeRangeButton = named(new QPushButton(excludeFrame), "excludeRangeButton");
    horizontalLayout_3->addWidget(excludeRangeButton);
    horizontalSpacer_2 = hSpacer(250, 20);
    horizontalLayout_3->addItem(horizontalSpacer_2);
    verticalLayout_2->addWidget(excludeFrame);
    // Takes the height left under the form and the exclude buttons, so that they stay together at
    // the top of the page.
    verticalSpacer = vSpacer(20, 461);
    verticalLayout_2->addItem(verticalSpacer);
    verticalLayout_4->addWidget(repeatingFrame);
    tabWidget->addTab(repeatingTab, icon(":/LibGui/images/32/Clock.png"), QString());

    // Depend.
    dependTab = named(new QWidget(), "dependTab");
    verticalLayout_12 = tight(new QVBoxLayout(dependTab), "verticalLayout_12", 0);
    depFrame = panel(dependTab, "depFrame");
    verticalLayout_13 = tight(new QVBoxLayout(depFrame), "verticalLayout_13", 10);
    depEntryFrame = panel(depFrame, "depEntryFrame");
    gridLayout = tight(new QGridLayout(depEntryFrame), "gridLayout", 0);
    specificDependList = named(new OVTreeWidgetQt(depEntryFrame), "specificDependList");
    // The list covers rows 0 to 3 of column 0. Beside it column 1 holds three buttons in rows 0 to
    // 2 and a spacer in row 3, so another button needs its own row, the spacer moved down and the
    // span raised to 5.
    gridLayout->addWidget(specificDependList, 0, 0, 4, 1);
    addDependSpecButton
        = iconButton(depEntryFrame, "addDependSpecButton", ":/LibGui/images/32/Add.png", 30);
    gridLayout->addWidget(addDependSpecButton, 0, 1);
    removeDependSpecButton
        = iconButton(depEntryFrame, "removeDependSpecButton", ":/LibGui/images/32/Delete.png", 30);
    gridLayout->addWidget(removeDependSpecButton, 1, 1);
    dependencyDetailsButton
        = iconButton(depEntryFrame, "dependencyDetailsButton", ":/LibGui/images/32/Expand.png", 30);
    gridLayout->addWidget(dependencyDetailsButton, 2, 1);
    verticalSpacer_2 = vSpacer(20, 99);
    gridLayout->addItem(verticalSpacer_2, 3, 1);
    verticalLayout_13->addWidget(depEntryFrame);
    depNameFrame = panel(depFrame, "depNameFrame");
    gridLayout_2 = tight(new QGridLayout(depNameFrame), "gridLayout_2", 0);
    nameDependList = named(new OVTreeWidgetQt(depNameFrame), "nameDependList");
    // Spans three rows: two buttons and the spacer in row 2.
    gridLayout_2->addWidget(nameDependList, 0, 0, 3, 1);
    addDependNameButton
        = iconButton(depNameFrame, "addDependNameButton", ":/LibGui/images/32/Add.png", unlimited);
    // Replaces the push button's Fixed vertical policy, so this button may grow taller than its
    // size hint, which the unlimited height cap permits. Its width still stops at 30.
    addDependNameButton->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    gridLayout_2->addWidget(addDependNameButton, 0, 1);
    removeDependNameButton = iconButton(
        depNameFrame, "removeDependNameButton", ":/LibGui/images/32/Delete.png", unlimited);
    gridLayout_2->addWidget(removeDependNameButton, 1, 1);
    verticalSpacer_3 = vSpacer(20, 125);
    gridLayout_2->addItem(verticalSpacer_3, 2, 1);
    verticalLayout_13->addWidget(depNameFrame);
    preventOthersCheckbox = named(new QCheckBox(depFrame), "preventOthersCheckbox");
    verticalLayout_13->addWidget(preventOthersCheckbox);
    preventDependCheckbox = named(new QCheckBox(depFrame), "preventDependCheckbox");
    verticalLayout_13->addWidget(preventDependCheckbox);
    verticalLayout_12->addWidget(depFrame);
    tabWidget->addTab(dependTab, icon(":/images/32/Tree.png"), QString());

    // Spent.
    spentTab = named(new QWidget(), "spentTab");
    // Passes -1 because the two directions differ here: columns touch, rows are 3 apart. A spacing
    // given to tight would set both.
    gridLayout_4 = tight(new QGridLayout(spentTab), "gridLayout_4", -1);
    gridLayout_4->setHorizontalSpacing(0);
    gridLayout_4->setVerticalSpacing(3);
    baselineForm = named(new OVFormQt(spentTab), "baselineForm");
    gridLayout_4->addWidget(baselineForm, 0, 0, 1, 2);
    label_4 = named(new QLabel(spentTab), "label_4");
    gridLayout_4->addWidget(label_4, 1, 0);
    spentList = named(new OVTreeWidgetQt(spentTab), "spentList");
    // The records are a flat list, so the space for expand arrows at the left is not wanted.
    spentList->setRootIsDecorated(false);
    gridLayout_4->addWidget(spentList, 2, 0);
    // A layout only, not a widget, so the buttons put in it have spentTab as parent. It shares row
    // 2 with the list, which keeps the buttons beside the list and clear of its heading in row 1.
    spentGroup = tight(new QVBoxLayout(), "spentGroup", 0);
    addSpentButton
        = iconButton(spentTab, "addSpentButton", ":/LibGui/images/32/Add.png", unlimited);
    spentGroup->addWidget(addSpentButton);
    editSpentButton
        = iconButton(spentTab, "editSpentButton", ":/LibGui/images/32/Edit.png", unlimited);
    spentGroup->addWidget(editSpentButton);
    deleteSpentButton
        = iconButton(spentTab, "deleteSpentButton", ":/LibGui/images/32/Delete.png", unlimited);
    spentGroup->addWidget(deleteSpentButton);
    verticalSpacer_4 = vSpacer(20, 40);
    spentGroup->addItem(verticalSpacer_4);
    gridLayout_4->addLayout(spentGroup, 2, 1);
    horizontalLayout_2 = named(new QHBoxLayout(), "horizontalLayout_2");
    horizontalLayout_2->setSpacing(5);
    label_3 = named(new QLabel(spentTab), "label_3");
    QFont label3Font;
    label3Font.setPointSize(13);
    label_3->setFont(label3Font);
    horizontalLayout_2->addWidget(label_3);
    autoProgressCombo = named(new QComboBox(spentTab), "autoProgressCombo");
    QFont progressFont;
    progressFont.setPointSize(12);
    autoProgressCombo->setFont(progressFont);
    // The stretch of 1 gives the combo the width that the label does not need.
    horizontalLayout_2->addWidget(autoProgressCombo, 1);
    gridLayout_4->addLayout(horizontalLayout_2, 3, 0, 1, 2);
    tabWidget->addTab(spentTab, icon(":/images/32/TimeSpent.png"), QString());

    // Plan.
    planTab = named(new QWidget(), "planTab");
    // Does not go through tight, because it keeps a bottom margin of 10 and the style's vertical
    // spacing; only the gap between columns is closed.
    gridLayout_5 = named(new QGridLayout(planTab), "gridLayout_5");
    gridLayout_5->setHorizontalSpacing(0);
    gridLayout_5->setContentsMargins(0, 0, 0, 10);
    horizontalLayout = named(new QHBoxLayout(), "horizontalLayout");
    resourceLabel_2 = named(new QLabel(planTab), "resourceLabel_2");
    horizontalLayout->addWidget(resourceLabel_2);
    timeTypeCombo = named(new QComboBox(planTab), "timeTypeCombo");
    horizontalLayout->addWidget(timeTypeCombo);
    gridLayout_5->addLayout(horizontalLayout, 0, 0, 1, 2);
    label_5 = named(new QLabel(planTab), "label_5");
    gridLayout_5->addWidget(label_5, 1, 0);
    planList = named(new OVTreeWidgetQt(planTab), "planList");
    gridLayout_5->addWidget(planList, 2, 0);
    verticalLayout = tight(new QVBoxLayout(), "verticalLayout", 0);
    addPlanButton = iconButton(planTab, "addPlanButton", ":/LibGui/images/32/Add.png", unlimited);
    verticalLayout->addWidget(addPlanButton);
    editPlanButton
        = iconButton(planTab, "editPlanButton", ":/LibGui/images/32/Edit.png", unlimited);
    verticalLayout->addWidget(editPlanButton);
    deletePlanButton
        = iconButton(planTab, "deletePlanButton", ":/LibGui/images/32/Delete.png", unlimited);
    verticalLayout->addWidget(deletePlanButton);
    verticalSpacer_5 = vSpacer(20, 40);
    verticalLayout->addItem(verticalSpacer_5);
    gridLayout_5->addLayout(verticalLayout, 2, 1);
    tabWidget->addTab(planTab, icon(":/images/32/Plan.png"), QString());

    // Script.
    scriptTab = named(new QWidget(), "scriptTab");
    verticalLayout_8 = tight(new QVBoxLayout(scriptTab), "verticalLayout_8", 3);
    urlFrame = panel(scriptTab, "urlFrame");
    verticalLayout_3 = tight(new QVBoxLayout(urlFrame), "verticalLayout_3", 0);
    urlLabel = named(new QLabel(urlFrame), "urlLabel");
    verticalLayout_3->addWidget(urlLabel);
    urlField = named(new OVTextEditQt(urlFrame), "urlField");
    verticalLayout_3->addWidget(urlField);
    // The stretches 1 here and 2 for scriptForm share the height one to two: with 303 pixels and
    // the spacing of 3, the URLs get 100 and the scripts 200, as far as their minimum sizes allow.
    verticalLayout_8->addWidget(urlFrame, 1);
    scriptForm = named(new OVScriptListQt(scriptTab), "scriptForm");
    scriptForm->setSizeIncrement(QSize(0, 0));
    verticalLayout_8->addWidget(scriptForm, 2);
    tabWidget->addTab(scriptTab, icon(":/LibGui/images/32/Next.png"), QString());

    // Properties.
    propertiesTab = named(new QWidget(), "propertiesTab");
    verticalLayout_9 = tight(new QVBoxLayout(propertiesTab), "verticalLayout_9", 0);
    frame = panel(propertiesTab, "frame");
    gridLayout_6 = named(new QGridLayout(frame), "gridLayout_6");
    createdLabel = named(new QLabel(frame), "createdLabel");
    gridLayout_6->addWidget(createdLabel, 0, 0);
    createdField = named(new QLabel(frame), "createdField");
    gridLayout_6->addWidget(createdField, 0, 1);
    modifiedLabel = named(new QLabel(frame), "modifiedLabel");
    gridLayout_6->addWidget(modifiedLabel, 1, 0);
    modifiedField = named(new QLabel(frame), "modifiedField");
    gridLayout_6->addWidget(modifiedField, 1, 1);
    removeLabel = named(new QLabel(frame), "removeLabel");
    removeLabel->setWordWrap(true);
    gridLayout_6->addWidget(removeLabel, 2, 0);
    removeButton = named(new QPushButton(frame), "removeButton");
    // Fixed vertically, so the button keeps its height when the wrapped label beside it makes the
    // row taller.
    removeButton->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    gridLayout_6->addWidget(removeButton, 2, 1);
    label = named(new QLabel(frame), "label");
    label->setWordWrap(true);
    gridLayout_6->addWidget(label, 3, 0);
    typeCombo = named(new QComboBox(frame), "typeCombo");
    typeCombo->setMinimumSize(QSize(120, 0));
    gridLayout_6->addWidget(typeCombo, 3, 1);
    specLabel = named(new QLabel(frame), "specLabel");
    specLabel->setWordWrap(true);
    gridLayout_6->addWidget(specLabel, 4, 0);
    changeButton = named(new QPushButton(frame), "changeButton");
    gridLayout_6->addWidget(changeButton, 4, 1);
    bookmarkCheckBox = named(new QCheckBox(frame), "bookmarkCheckBox");
    // The check boxes carry their own text, so column 0 stays empty in rows 5 to 7.
    gridLayout_6->addWidget(bookmarkCheckBox, 5, 1);
    preserveCheckBox = named(new QCheckBox(frame), "preserveCheckBox");
    gridLayout_6->addWidget(preserveCheckBox, 6, 1);
    reportCheckBox = named(new QCheckBox(frame), "reportCheckBox");
    gridLayout_6->addWidget(reportCheckBox, 7, 1);
    label_2 = named(new QLabel(frame), "label_2");
    gridLayout_6->addWidget(label_2, 8, 0, 1, 2);
    debugField = named(new OVTextBrowserQt(frame), "debugField");
    // If no font of this family is installed, Qt picks a substitute, which need not have
    // characters of equal width.
    QFont monospace;
    monospace.setFamily(QStringLiteral("Monospace"));
    debugField->setFont(monospace);
    gridLayout_6->addWidget(debugField, 9, 0, 1, 2);
    // Spare width goes to the label column, as column 1 has no stretch of its own.
    gridLayout_6->setColumnStretch(0, 1);
    verticalLayout_9->addWidget(frame);
    tabWidget->addTab(propertiesTab, icon(":/LibGui/images/32/Settings.png"), QString());

    // The tabs take the spare height and the warning label keeps its own. The label belongs to
    // mainFrame and not to a page, so switching tabs does not hide it.
    verticalLayout_5->addWidget(tabWidget, 1);
    warningLabel = named(new QLabel(mainFrame), "warningLabel");
    warningLabel->setIndent(6);
    // The same red on yellow that the repeat dialog uses for a refused count.
    warningLabel->setStyleSheet(
        QStringLiteral("background: rgb(255,255,150);\ncolor: rgb(255,0,0);"));
    verticalLayout_5->addWidget(warningLabel);
    verticalLayout_6->addWidget(mainFrame, 1);

    buttonBox = named(new OVButtonBoxQt(dialog), "buttonBox");
    buttonBox->setFrameShape(QFrame::StyledPanel);
    buttonBox->setFrameShadow(QFrame::Raised);
    verticalLayout_6->addWidget(buttonBox);

    // Needs every widget made above, and the pages already added to the tab widget, since it finds
    // each tab by its page.
    retranslateUi(dialog);
    // Opens on the Details page whatever the steps before have made current.
    tabWidget->setCurrentIndex(0);
    // Connects slots of the dialog named on_, object name, underscore, signal name to the children
    // with that name. It searches the children that exist now, so it has to stay at the end; a
    // widget added later is not connected by it.
    QMetaObject::connectSlotsByName(dialog);
}

// Can run again after a change of language, as it creates nothing and only sets texts. It also
// puts the starting texts back into createdField, modifiedField and warningLabel, so a caller that
// has filled those must fill them again afterwards.
void Ui_DiaryEntryQt::retranslateUi(QDialog* dialog)
{
    dialog->setWindowTitle(tr("Diary Entry"));
    tabWidget->setToolTip(QString());
    // The tabs show their icons alone. Each text is set to empty here and not translated, so a tab
    // title set elsewhere is cleared by another call.
    for (QWidget* page :
        { detailsTab, repeatingTab, dependTab, spentTab, planTab, scriptTab, propertiesTab }) {
        // indexOf gives -1 for a page that has been taken out of the tab widget. The lookup also
        // keeps this right when removed or moved pages change the positions of the rest.
        const int index = tabWidget->indexOf(page);
        if (index >= 0)
            tabWidget->setTabText(index, QString());
    }
    resourceLabel->setText(tr("Resource"));
    resourceCombo->setToolTip(tr("The name of the resource to assign to this task."));
    makeRepeatButton->setToolTip(tr("Turn this task into a repeating task."));
    makeRepeatButton->setText(tr("Make Repeating"));
    excludeDateButton->setToolTip(tr("Exlude a single date from the repeating pattern."));
    excludeDateButton->setText(tr("Exclude Date"));
    excludeRangeButton->setToolTip(tr("Exclude a range of dates from the repeating pattern."));
    excludeRangeButton->setText(tr("Exclude Range"));
    // Setting header labels also makes the columns: one label gives one column. It adds columns
    // but never removes them, so shortening a list in a later call leaves the old column in place.
    specificDependList->setHeaderLabels({ tr("Depend on Specific Tasks") });
    specificDependList->setToolTip(tr("The list of tasks that this task depends on."));
    addDependSpecButton->setToolTip(tr("Add a task this depends on."));
    removeDependSpecButton->setToolTip(tr("Delete this dependency."));
    dependencyDetailsButton->setToolTip(tr("Show the details of all dependencies for this task."));
    nameDependList->setHeaderLabels({ tr("Depend on Named Tasks") });
    nameDependList->setToolTip(tr("The set of task names that this task depends on."));
    addDependNameButton->setToolTip(
        tr("Make this task depend pn another that has a specific name."));
    removeDependNameButton->setToolTip(tr("Remove this named dependency."));
    preventOthersCheckbox->setToolTip(
        tr("Stop this task from blocking others (used to handle automatic dependencies)."));
    preventOthersCheckbox->setText(tr("Stop other tasks depending on this."));
    preventDependCheckbox->setToolTip(
        tr("Stop this task being blocked by other tasks (used for automatic dependencies)."));
    preventDependCheckbox->setText(tr("Stop depending on other tasks."));
    label_4->setText(tr("Time Spent"));
    // Four labels, so four columns; code that fills the list has to keep to this order. planList
    // below has the first three only.
    spentList->setHeaderLabels({ tr("Start"), tr("End"), tr("Duration"), tr("Resource") });
    addSpentButton->setToolTip(tr("Add a new time spent record."));
    editSpentButton->setToolTip(tr("Edit the selected time spent record."));
    deleteSpentButton->setToolTip(tr("Delete the selected time spent record."));
    label_3->setText(tr("Track Progress"));
    autoProgressCombo->setToolTip(tr("Allow this task have its progress set automatically either "
                                     "based on the time already spent or the time up to the due "
                                     "date."));
    resourceLabel_2->setText(tr("Time Type"));
    timeTypeCombo->setToolTip(tr("The time type to use to allocate time for this task."));
    label_5->setText(tr("Time Planned"));
    planList->setHeaderLabels({ tr("Start"), tr("End"), tr("Duration") });
    addPlanButton->setToolTip(tr("Add a new planned time for this task."));
    editPlanButton->setToolTip(tr("Edit the selected planned time."));
    deletePlanButton->setToolTip(tr("Delete the selected planned time."));
    urlLabel->setText(tr("URLs"));
    createdLabel->setText(tr("Created"));
    // A starting text that stands until the entry's own time is put in, as is the one in
    // modifiedField.
    createdField->setText(tr("Then"));
    modifiedLabel->setText(tr("Modified"));
    modifiedField->setText(tr("Now"));
    removeLabel->setText(tr("No Redundant Fields"));
    removeButton->setToolTip(tr("Remove any redundant fields from this entry."));
    // The ampersand marks the R as the shortcut letter, Alt+R where the platform has such
    // shortcuts; the Change button takes C the same way. Translations need letters that do not
    // clash.
    removeButton->setText(tr("&Remove"));
    label->setText(tr("Entry Type"));
    typeCombo->setToolTip(tr("Pick the type of entry this is."));
    specLabel->setText(tr("Spec Type"));
    changeButton->setToolTip(tr("Change the object spec this entry uses."));
    changeButton->setText(tr("&Change"));
    // One string serves as tool tip, status tip and What's This text, so that the three cannot
    // drift apart.
    const QString bookmarkTip = tr("Should we use this entry as a bookmark for Tesselby etc.");
    bookmarkCheckBox->setToolTip(bookmarkTip);
    bookmarkCheckBox->setStatusTip(bookmarkTip);
    bookmarkCheckBox->setWhatsThis(bookmarkTip);
    bookmarkCheckBox->setText(tr("Bookmark"));
    preserveCheckBox->setToolTip(
        tr("Ticking this stops the entry being removed during a compact operation."));
    preserveCheckBox->setText(tr("Don't Compact"));
    reportCheckBox->setToolTip(tr("Report on this task on the overview page."));
    reportCheckBox->setText(tr("Report on task"));
    label_2->setText(tr("Entry Information"));
    // Filler only: the label is not hidden here, so it shows this word until other code sets a
    // warning or hides it.
    warningLabel->setText(tr("TextLabel"));
}

} // namespace Omvari
