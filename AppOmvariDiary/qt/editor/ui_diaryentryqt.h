// Ui_DiaryEntryQt: the entry editor's form record, every widget and layout by its object name.
#pragma once

// Holds raw pointers to the widgets, layouts and spacers of a dialog form with seven tab pages,
// grouped by page between the outer frame and the closing warning label and button box. They are
// null until setupUi has run, so nothing may be reached through them before that. The record
// deletes nothing itself: Qt's parent and layout ownership frees the objects, and the pointers do
// not clear themselves when that happens. Forward declarations are enough here because only
// pointers are stored; code that calls into a widget must include its full header.
class QCheckBox;
class QComboBox;
class QDialog;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSpacerItem;
class QTabWidget;
class QVBoxLayout;
class QWidget;

namespace Omvari {

class OVButtonBoxQt;
class OVComboBoxQt;
class OVFormQt;
class OVScriptListQt;
class OVScrollAreaQt;
class OVTextBrowserQt;
class OVTextEditQt;
class OVTreeWidgetQt;

// The editor's code addresses its widgets through these members, named as
// the widgets' object names.  Every widget belongs to its Qt parent; the
// pages belong to the tab widget while they are shown in it, and the editor
// keeps the hidden ones.
class Ui_DiaryEntryQt
{
public:
    // Builds the form on dialog, sets its texts, makes the first tab
    // current and connects dialog's on_<object>_<signal> slots by name.
    void setupUi(QDialog* dialog);
    // Works on widgets that already exist, so it has to follow their creation in setupUi. In the
    // usual Qt form split the texts are set here, so that they can be set again without rebuilding
    // the form.
    void retranslateUi(QDialog* dialog);

    QVBoxLayout* verticalLayout_6 = nullptr;
    OVButtonBoxQt* mButtonBox = nullptr;
    QFrame* mainFrame = nullptr;
    QVBoxLayout* verticalLayout_5 = nullptr;
    QTabWidget* tabWidget = nullptr;

    // A page taken out of a QTabWidget is not deleted, so the page pointers stay usable while a
    // page is hidden, but the tabs after it move down one index. Look a page up with
    // indexOf(page), which gives -1 for a hidden one, instead of relying on a fixed number.
    QWidget* detailsTab = nullptr;
    QVBoxLayout* verticalLayout_7 = nullptr;
    OVScrollAreaQt* detailsScroll = nullptr;
    QWidget* detailsWidget = nullptr;
    QVBoxLayout* verticalLayout_10 = nullptr;
    QFrame* detailsFrame = nullptr;
    QVBoxLayout* verticalLayout_11 = nullptr;
    OVFormQt* variableForm = nullptr;
    QHBoxLayout* resourceLayout = nullptr;
    QLabel* resourceLabel = nullptr;
    OVComboBoxQt* resourceCombo = nullptr;
    QHBoxLayout* horizontalLayout_4 = nullptr;
    OVTextEditQt* entryDetails = nullptr;

    QWidget* repeatingTab = nullptr;
    QVBoxLayout* verticalLayout_4 = nullptr;
    QFrame* repeatingFrame = nullptr;
    QVBoxLayout* verticalLayout_2 = nullptr;
    QHBoxLayout* makeRepeatLayout = nullptr;
    QPushButton* makeRepeatButton = nullptr;
    // A QSpacerItem is no QObject: it has no object name or parent, findChild cannot reach it, and
    // the layout that holds it deletes it.
    QSpacerItem* horizontalSpacer = nullptr;
    OVFormQt* repeatingForm = nullptr;
    QFrame* excludeFrame = nullptr;
    QHBoxLayout* horizontalLayout_3 = nullptr;
    QPushButton* excludeDateButton = nullptr;
    QPushButton* excludeRangeButton = nullptr;
    QSpacerItem* horizontalSpacer_2 = nullptr;
    QSpacerItem* verticalSpacer = nullptr;

    QWidget* dependTab = nullptr;
    QVBoxLayout* verticalLayout_12 = nullptr;
    QFrame* depFrame = nullptr;
    QVBoxLayout* verticalLayout_13 = nullptr;
    QFrame* depEntryFrame = nullptr;
    QGridLayout* gridLayout = nullptr;
    OVTreeWidgetQt* specificDependList = nullptr;
    QPushButton* addDependSpecButton = nullptr;
    QPushButton* removeDependSpecButton = nullptr;
    QPushButton* dependencyDetailsButton = nullptr;
    QSpacerItem* verticalSpacer_2 = nullptr;
    QFrame* depNameFrame = nullptr;
    QGridLayout* gridLayout_2 = nullptr;
    OVTreeWidgetQt* nameDependList = nullptr;
    QPushButton* addDependNameButton = nullptr;
    QPushButton* removeDependNameButton = nullptr;
    QSpacerItem* verticalSpacer_3 = nullptr;
    // Slots are matched to object names by exact case, and the spelling varies: Checkbox here,
    // CheckBox in bookmarkCheckBox. A slot named on_preventOthersCheckBox_toggled would compile
    // but find no object and stay unconnected.
    QCheckBox* preventOthersCheckbox = nullptr;
    QCheckBox* preventDependCheckbox = nullptr;

    QWidget* spentTab = nullptr;
    QGridLayout* gridLayout_4 = nullptr;
    OVFormQt* baselineForm = nullptr;
    QLabel* label_4 = nullptr;
    OVTreeWidgetQt* spentList = nullptr;
    QVBoxLayout* spentGroup = nullptr;
    QPushButton* addSpentButton = nullptr;
    QPushButton* editSpentButton = nullptr;
    QPushButton* deleteSpentButton = nullptr;
    QSpacerItem* verticalSpacer_4 = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QLabel* label_3 = nullptr;
    QComboBox* autoProgressCombo = nullptr;

    QWidget* planTab = nullptr;
    QGridLayout* gridLayout_5 = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    // Grouped with timeTypeCombo on the plan page, not with resourceCombo; the suffix only keeps
    // it distinct from resourceLabel on the details page.
    QLabel* resourceLabel_2 = nullptr;
    QComboBox* timeTypeCombo = nullptr;
    QLabel* label_5 = nullptr;
    OVTreeWidgetQt* planList = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    QPushButton* addPlanButton = nullptr;
    QPushButton* editPlanButton = nullptr;
    QPushButton* deletePlanButton = nullptr;
    QSpacerItem* verticalSpacer_5 = nullptr;

    QWidget* scriptTab = nullptr;
    QVBoxLayout* verticalLayout_8 = nullptr;
    QFrame* urlFrame = nullptr;
    QVBoxLayout* verticalLayout_3 = nullptr;
    QLabel* urlLabel = nullptr;
    OVTextEditQt* urlField = nullptr;
    OVScriptListQt* scriptForm = nullptr;

    QWidget* propertiesTab = nullptr;
    QVBoxLayout* verticalLayout_9 = nullptr;
    QFrame* frame = nullptr;
    QGridLayout* gridLayout_6 = nullptr;
    QLabel* createdLabel = nullptr;
    QLabel* createdField = nullptr;
    QLabel* modifiedLabel = nullptr;
    QLabel* modifiedField = nullptr;
    QLabel* removeLabel = nullptr;
    QPushButton* removeButton = nullptr;
    QLabel* label = nullptr;
    QComboBox* typeCombo = nullptr;
    QLabel* specLabel = nullptr;
    QPushButton* changeButton = nullptr;
    QCheckBox* bookmarkCheckBox = nullptr;
    QCheckBox* preserveCheckBox = nullptr;
    QCheckBox* reportCheckBox = nullptr;
    QLabel* label_2 = nullptr;
    OVTextBrowserQt* debugField = nullptr;

    QLabel* warningLabel = nullptr;
    OVButtonBoxQt* buttonBox = nullptr;
};

} // namespace Omvari
