// Forms of typed fields.
#include "LibGui/qt/widgets/ovformqt.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/ptrarray/ovptrarray.h"
#include "LibCore/textstr/ovfieldtext.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdateparser.h"
#include "LibDate/date/ovduration.h"
#include "LibDate/date/ovlocale.h"
#include "LibGui/qt/kernel/ovdialogqt.h"
#include "LibGui/qt/kernel/ovplaintextqt.h"
#include "LibGui/qt/kernel/ovquestionsqt.h"
#include "LibGui/qt/kernel/ovslotqt.h"
#include "LibGui/qt/kernel/ovwidgetmgrqt.h"
#include "LibGui/qt/widgets/ovcompleterqt.h"
#include "LibGui/qt/widgets/ovdatetimeselectqt.h"
#include "LibGui/qt/widgets/ovlineeditqt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <cstdlib>
#include <limits>

namespace Omvari {

namespace {

enum Kind { ValueLabel, LineEdit, CheckBox, ComboBox };

Kind kindOf(int type)
{
    switch (type) {
    case 0:
        return ValueLabel;
    case 2:
        return CheckBox;
    case 8:
        return ComboBox;
    default:
        return LineEdit;
    }
}

// The columns the grid's widgets stand in now.  The grid's own column count
// never shrinks, so once labels stood beside their fields it would keep
// them stacked for good.
int arrangedColumns(QGridLayout* layout)
{
    if (layout->count() == 0)
        return 2;
    for (int i = 0; i < layout->count(); ++i) {
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        layout->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
        if (column > 0)
            return 2;
    }
    return 1;
}

void place(QGridLayout* layout, QWidget* widget, int row, int columns, bool field)
{
    if (!layout)
        return;
    if (columns == 1)
        layout->addWidget(widget, 2 * row + (field ? 1 : 0), 0);
    else
        layout->addWidget(widget, row, field ? 1 : 0);
}

// Where buildWidgets puts an item's widgets.
struct FormCell
{
    QWidget* m_parent; // the form
    QGridLayout* m_layout;
    int m_row;
    int m_columns;
};

} // namespace

struct OVFormItemQt::Impl
{
    int m_dataType = 1; // see the class comment
    std::string m_label; // the key value_changed carries
    std::string m_value; // the value as text
    std::string m_loaded; // the field's text as the owner last gave it or took it
    OVDate m_picked; // the date the picker last gave a date item (null: none)
    std::string m_pickedText; // the text it put in the field for m_picked
    OVCompleterQt m_completer; // completion choices of a text item
    bool m_isFile = true; // a path browses for a file, else a directory
    std::string m_pathFilter; // name filter of the file dialog
    std::string m_pathStartDir; // where the browse dialogs start
    std::vector<std::string> m_choice; // entries of a choice item
    int m_fieldWidth = 100; // least width of the field widget
    int m_fieldHeight = -1; // reported by the dump only
    bool m_signalFinalEdit = false; // recorded; every edit emits regardless
    // The widgets are children of the form, which may delete them first.
    QPointer<QLabel> m_labelWidget;
    QPointer<OVLineEditQt> m_lineEdit;
    QPointer<QComboBox> m_comboBox;
    QPointer<QCheckBox> m_checkBox;
    QPointer<QPushButton> m_browseButton;
    QPointer<QLabel> m_valueLabel;
    OVDialogQt* m_dialog = nullptr; // parent of the browse dialogs

    // The steps of buildWidgets: a widget is made once, in the cell's row,
    // and then only takes the value (unless the user is typing in it).
    void showLabel(const FormCell& cell);
    // Deletes the field widgets of the kinds the item no longer is.
    void dropFieldsOtherThan(Kind kind);
    void showLineEdit(OVFormItemQt& item, const FormCell& cell);
    void showComboBox(OVFormItemQt& item, const FormCell& cell);
    void showCheckBox(OVFormItemQt& item, const FormCell& cell);
    void showValueLabel(const FormCell& cell);
    // The browse button in the line edit of a path item, made once.
    void addBrowseButton(OVFormItemQt& item);
    // m_loaded after a build: a field the user is in keeps the text it was given before, unless
    // what it holds is the owner's value.
    void noteLoadedText();
    // The date a date item's field stands for, to open the picker on.
    OVDate shownDate() const;
};

OVFormItemQt::OVFormItemQt()
    : impl(std::make_unique<Impl>())
{
}

OVFormItemQt::OVFormItemQt(const std::string& label, const std::string& value, bool readOnly)
    : OVFormItemQt()
{
    setValue(readOnly ? 0 : 1, label, value);
}

OVFormItemQt::OVFormItemQt(const std::string& label, const OVDate& date)
    : OVFormItemQt()
{
    setDate(label, date.format(""));
}

OVFormItemQt::OVFormItemQt(const std::string& label, const OVDuration& duration)
    : OVFormItemQt()
{
    setDuration(label, duration);
}

OVFormItemQt::OVFormItemQt(const std::string& label, int value, const std::string& format)
    : OVFormItemQt()
{
    setInt(label, value, format);
}

OVFormItemQt::OVFormItemQt(const std::string& label, bool value)
    : OVFormItemQt()
{
    setBool(label, value);
}

OVFormItemQt::OVFormItemQt(const std::string& label, const std::string& path, bool isFile,
    const std::string& filter, const std::string& startDir)
    : OVFormItemQt()
{
    setFile(label, path, isFile, filter, startDir);
}

OVFormItemQt::~OVFormItemQt()
{
    // A widget that goes may still report (a field losing the focus reports its text): it
    // must not reach the item, which is half gone by then.
    for (QObject* widget : std::initializer_list<QObject*> {
             impl->m_browseButton, impl->m_lineEdit, impl->m_comboBox, impl->m_checkBox }) {
        if (widget)
            disconnect(widget, nullptr, this, nullptr);
    }
    delete impl->m_labelWidget;
    delete impl->m_browseButton;
    delete impl->m_lineEdit;
    delete impl->m_comboBox;
    delete impl->m_checkBox;
    delete impl->m_valueLabel;
}

std::ostream& OVFormItemQt::dump(std::ostream& os, int indent) const
{
    OVDump d("OVFormItemQt", os, indent);
    d.add("impl->m_dataType", impl->m_dataType);
    d.add("impl->m_label", impl->m_label);
    d.add("impl->m_value", impl->m_value);
    d.addObject("impl->m_completer", impl->m_completer);
    d.add("impl->m_isFile", impl->m_isFile);
    d.add("impl->m_pathFilter", impl->m_pathFilter);
    d.add("impl->m_pathStartDir", impl->m_pathStartDir);
    d.addArray("impl->m_choice", impl->m_choice);
    d.add("impl->m_fieldWidth", impl->m_fieldWidth);
    d.add("impl->m_fieldHeight", impl->m_fieldHeight);
    d.add("impl->m_signalFinalEdit", impl->m_signalFinalEdit);
    return os;
}

void OVFormItemQt::reset()
{
    impl->m_dataType = 1;
    impl->m_label.clear();
    impl->m_value.clear();
    impl->m_loaded.clear();
    impl->m_picked = OVDate();
    impl->m_pickedText.clear();
    impl->m_completer = OVCompleterQt();
    impl->m_isFile = true;
    impl->m_pathFilter.clear();
    impl->m_pathStartDir.clear();
    impl->m_choice.clear();
    impl->m_fieldWidth = 100;
    impl->m_fieldHeight = -1;
    impl->m_signalFinalEdit = false;
    impl->m_dialog = nullptr;
}

void OVFormItemQt::setValue(int type, const std::string& label, const std::string& value)
{
    impl->m_dataType = type;
    impl->m_label = label;
    impl->m_value = value;
}

void OVFormItemQt::setReadOnlyText(const std::string& label, const std::string& text)
{
    setValue(0, label, text);
}

void OVFormItemQt::setText(const std::string& label, const std::string& text)
{
    setValue(1, label, text);
}

void OVFormItemQt::setTextWithChoices(
    const std::string& label, const std::string& text, const std::vector<std::string>& choices)
{
    setValue(1, label, text);
    impl->m_completer.setChoices(choices);
}

void OVFormItemQt::setBool(const std::string& label, bool value)
{
    setValue(2, label, boolToText(value));
}

void OVFormItemQt::setInt(const std::string& label, int value, const std::string& format)
{
    setValue(3, label, OVLocale::instance().formatInt(value, format));
}

void OVFormItemQt::setReal(const std::string& label, double value, const std::string& format)
{
    setValue(4, label, OVLocale::instance().formatNumber(value, format));
}

void OVFormItemQt::setDate(const std::string& label, const std::string& text)
{
    setValue(5, label, text);
}

void OVFormItemQt::setDuration(const std::string& label, const OVDuration& duration)
{
    setValue(6, label, duration.toText(false));
}

void OVFormItemQt::setFile(const std::string& label, const std::string& path, bool isFile,
    const std::string& filter, const std::string& startDir)
{
    setValue(7, label, path);
    impl->m_isFile = isFile;
    impl->m_pathFilter = filter;
    impl->m_pathStartDir = startDir;
}

void OVFormItemQt::setChoice(
    const std::string& label, const std::string& value, const std::vector<std::string>& choices)
{
    setValue(8, label, value);
    impl->m_choice = choices;
}

void OVFormItemQt::setValueText(const std::string& text)
{
    impl->m_value = text;
}

bool OVFormItemQt::isAsLoaded(const std::string& text) const
{
    return fieldWidget() && text == impl->m_loaded;
}

void OVFormItemQt::setTakenText(const std::string& text)
{
    impl->m_loaded = text;
}

bool OVFormItemQt::pickedDate(const std::string& text, OVDate& date) const
{
    if (impl->m_picked.isNull() || text != impl->m_pickedText)
        return false;
    date = impl->m_picked;
    return true;
}

QWidget* OVFormItemQt::fieldWidget() const
{
    if (impl->m_lineEdit)
        return impl->m_lineEdit;
    if (impl->m_comboBox)
        return impl->m_comboBox;
    if (impl->m_checkBox)
        return impl->m_checkBox;
    return impl->m_valueLabel;
}

QWidget* OVFormItemQt::labelWidget() const
{
    return impl->m_labelWidget;
}

void OVFormItemQt::setToolTip(const std::string& text)
{
    if (QWidget* field = fieldWidget())
        field->setToolTip(plainToolTip(toQString(text)));
}

void OVFormItemQt::setSignalFinalEdit(bool on)
{
    impl->m_signalFinalEdit = on;
}

void OVFormItemQt::setFieldWidth(int width)
{
    impl->m_fieldWidth = width;
}

std::vector<std::string>& OVFormItemQt::choices()
{
    return impl->m_choice;
}

const std::string& OVFormItemQt::label() const
{
    return impl->m_label;
}

const std::string& OVFormItemQt::value() const
{
    return impl->m_value;
}

int OVFormItemQt::dataType() const
{
    return impl->m_dataType;
}

int OVFormItemQt::preferredWidth() const
{
    int width = impl->m_labelWidget ? impl->m_labelWidget->sizeHint().width() : 0;
    if (QWidget* field = fieldWidget())
        width += field->sizeHint().width();
    return width;
}

bool OVFormItemQt::setFieldFocus()
{
    if (impl->m_lineEdit) {
        impl->m_lineEdit->setFocus(Qt::OtherFocusReason);
        impl->m_lineEdit->selectAll();
        return true;
    }
    QWidget* other = impl->m_comboBox ? static_cast<QWidget*>(impl->m_comboBox)
                                      : static_cast<QWidget*>(impl->m_checkBox);
    if (!other)
        return false;
    other->setFocus(Qt::OtherFocusReason);
    return true;
}

void OVFormItemQt::Impl::showLabel(const FormCell& cell)
{
    const QString labelText = toQString(fieldLabel(m_label));
    if (m_labelWidget) {
        setElidedText(m_labelWidget, labelText);
        return;
    }
    m_labelWidget = new QLabel(cell.m_parent);
    setElidedText(m_labelWidget, labelText);
    place(cell.m_layout, m_labelWidget, cell.m_row, cell.m_columns, false);
}

void OVFormItemQt::Impl::dropFieldsOtherThan(Kind kind)
{
    if (kind != LineEdit && m_lineEdit) {
        delete m_lineEdit; // its browse button goes with it
        m_browseButton = nullptr;
    }
    if (kind != ComboBox)
        delete m_comboBox;
    if (kind != CheckBox)
        delete m_checkBox;
    if (kind != ValueLabel)
        delete m_valueLabel;
}

void OVFormItemQt::Impl::showLineEdit(OVFormItemQt& item, const FormCell& cell)
{
    if (!m_lineEdit) {
        m_lineEdit = new OVLineEditQt(cell.m_parent);
        // The whole value, however long: a cut at the line edit's own limit
        // (32767 characters) would store less than the user pasted, and
        // write a shorter text back over a long value it only showed.
        m_lineEdit->setMaxLength(std::numeric_limits<int>::max());
        m_lineEdit->setMinimumWidth(m_fieldWidth);
        place(cell.m_layout, m_lineEdit, cell.m_row, cell.m_columns, true);
        connect(m_lineEdit, &QLineEdit::textChanged, &item, &OVFormItemQt::on_field_modified);
        connect(m_lineEdit, &QLineEdit::editingFinished, &item, &OVFormItemQt::on_field_finished);
        m_lineEdit->completer() = m_completer;
        m_lineEdit->setSelectOnFocus(true);
    }
    // A field the focus only passed into shows the value as it changes (an end moved with its
    // start); one the user typed in keeps the typed text.
    if (!m_lineEdit->hasFocus() || m_lineEdit->text().toStdString() == m_loaded) {
        m_lineEdit->setText(toQString(m_value));
        m_lineEdit->setCursorPosition(0); // a long value shows its start
    }
    m_lineEdit->placeButtons();
}

void OVFormItemQt::Impl::showComboBox(OVFormItemQt& item, const FormCell& cell)
{
    if (!m_comboBox) {
        m_comboBox = new QComboBox(cell.m_parent);
        m_comboBox->setMinimumWidth(m_fieldWidth);
        for (const std::string& choice : m_choice)
            m_comboBox->addItem(toQString(choice));
        m_comboBox->setEditable(false);
        place(cell.m_layout, m_comboBox, cell.m_row, cell.m_columns, true);
        connect(m_comboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), &item,
            &OVFormItemQt::on_combo_modified);
    }
    if (m_comboBox->hasFocus())
        return;
    for (int i = 0; i < m_comboBox->count(); ++i) {
        if (m_comboBox->itemText(i) == toQString(m_value))
            m_comboBox->setCurrentIndex(i);
    }
}

void OVFormItemQt::Impl::showCheckBox(OVFormItemQt& item, const FormCell& cell)
{
    if (!m_checkBox) {
        m_checkBox = new QCheckBox(cell.m_parent);
        place(cell.m_layout, m_checkBox, cell.m_row, cell.m_columns, true);
        connect(m_checkBox, &QCheckBox::stateChanged, &item, &OVFormItemQt::on_check_modified);
    }
    if (!m_checkBox->hasFocus())
        m_checkBox->setChecked(std::atoi(m_value.c_str()) != 0);
}

void OVFormItemQt::Impl::showValueLabel(const FormCell& cell)
{
    if (!m_valueLabel) {
        m_valueLabel = new QLabel(cell.m_parent);
        m_valueLabel->setStyleSheet("background: white;");
        // Its least width, not the value's, however long the value.
        m_valueLabel->setMinimumWidth(m_fieldWidth);
        place(cell.m_layout, m_valueLabel, cell.m_row, cell.m_columns, true);
    }
    setPlainText(m_valueLabel, toQString(m_value));
}

void OVFormItemQt::Impl::addBrowseButton(OVFormItemQt& item)
{
    const bool wantsBrowse = m_dataType == 5 || m_dataType == 7;
    if (!wantsBrowse || m_browseButton || !m_lineEdit)
        return;
    m_browseButton = new QPushButton(QString(), m_lineEdit);
    m_browseButton->setIcon(QIcon(":/LibGui/images/32/Expand.png"));
    m_browseButton->setMaximumWidth(18);
    m_browseButton->setFocusPolicy(Qt::NoFocus);
    m_lineEdit->setFieldWidget(m_browseButton);
    connect(m_browseButton, &QPushButton::pressed, &item, &OVFormItemQt::on_browse);
}

void OVFormItemQt::Impl::noteLoadedText()
{
    QWidget* field = nullptr;
    QString held;
    if (m_lineEdit) {
        field = m_lineEdit;
        held = m_lineEdit->text();
    } else if (m_comboBox) {
        field = m_comboBox;
        held = m_comboBox->currentText();
    } else if (m_checkBox) {
        field = m_checkBox;
        held = m_checkBox->isChecked() ? "1" : "0";
    }
    if (field && (!field->hasFocus() || held.toStdString() == m_value))
        m_loaded = held.toStdString();
}

int OVFormItemQt::buildWidgets(
    QWidget* parent, OVDialogQt* dialog, QGridLayout* layout, int row, int columns)
{
    const Kind kind = kindOf(impl->m_dataType);
    const FormCell cell { parent, layout, row, columns };
    impl->showLabel(cell);
    impl->dropFieldsOtherThan(kind);
    // Putting the value in must not look like an edit.
    const bool blocked = blockSignals(true);
    switch (kind) {
    case LineEdit:
        impl->showLineEdit(*this, cell);
        break;
    case ComboBox:
        impl->showComboBox(*this, cell);
        break;
    case CheckBox:
        impl->showCheckBox(*this, cell);
        break;
    case ValueLabel:
        impl->showValueLabel(cell);
        break;
    }
    blockSignals(blocked);
    impl->noteLoadedText();
    impl->addBrowseButton(*this);
    impl->m_dialog = dialog;
    return OVErrC_ok;
}

void OVFormItemQt::store(const QString& text)
{
    impl->m_value = text.toStdString();
    emit value_changed(toQString(impl->m_label), text);
}

void OVFormItemQt::on_field_modified(const QString& text)
{
    store(text);
}

void OVFormItemQt::on_field_finished()
{
    if (impl->m_lineEdit)
        store(impl->m_lineEdit->text());
}

void OVFormItemQt::on_combo_modified(int selectedIndex)
{
    if (!impl->m_comboBox || selectedIndex < 0 || selectedIndex >= impl->m_comboBox->count())
        return;
    store(impl->m_comboBox->itemText(selectedIndex));
}

void OVFormItemQt::on_check_modified(int state)
{
    if (!impl->m_checkBox)
        return;
    store(state == Qt::Checked ? "1" : "0");
}

void OVFormItemQt::on_browse()
{
    if (!impl->m_lineEdit)
        return;
    OVQuestionsQt* questions = OVQuestionsQt::instance();
    const QString caption = toQString(impl->m_label);
    const QString folder = toQString(impl->m_pathStartDir);
    if (impl->m_dataType == 7) {
        const QString answer = impl->m_isFile
            ? questions->openFileName(
                impl->m_dialog, caption, folder, toQString(impl->m_pathFilter))
            : questions->existingDirectory(impl->m_dialog, caption, folder);
        if (!answer.isEmpty())
            impl->m_lineEdit->setText(answer);
        store(impl->m_lineEdit->text());
    } else if (impl->m_dataType == 5) {
        OVDateTimeSelectQt::openChooser(OVSlotQt(this, SLOT(browse_finished(QString))), true,
            impl->shownDate(), impl->m_dialog);
    }
}

OVDate OVFormItemQt::Impl::shownDate() const
{
    const std::string text = m_lineEdit->text().toStdString();
    if (!m_picked.isNull() && text == m_pickedText)
        return m_picked;
    // What the owner put in is read as the program writes it, zone kept, and a text typed since
    // as typed: a date's text names its zone unless it is the machine's own, so a text that
    // leaves it out is read in the zone the owner's date was shown in.
    const OVDate loaded = OVDate::fromText(m_loaded, nullptr, nullptr, OVZoneLocal);
    if (text == m_loaded)
        return loaded;
    const OVDate typed = OVDate::readTyped(text, nullptr, nullptr, nullptr, shownZone(loaded));
    return typed.isNull() ? loaded : typed;
}

void OVFormItemQt::browse_finished(const QString& result)
{
    if (!impl->m_lineEdit)
        return;
    // The picked date is held while the field shows the picker's text, so that the owner stores
    // that date: a code kept from before, which no typed text may name, writes it back too.
    const auto* picker = qobject_cast<const OVDateTimeSelectQt*>(sender());
    impl->m_picked = picker ? picker->date() : OVDate();
    impl->m_pickedText = result.toStdString();
    impl->m_lineEdit->setText(result);
}

struct OVFormQt::Impl
{
    OVPtrArray<OVFormItemQt> m_item; // the items in display order, owned
    int m_fieldWidth = 100; // given to each item added
    int m_columns = -1; // below 1 by width; 1 label above field; else beside
    OVDialogQt* m_dialog = nullptr; // the dialog that owns the form
    QGridLayout* m_layout = nullptr; // made by the first layoutItems
};

OVFormQt::OVFormQt(QWidget* parent)
    : QWidget(parent)
    , impl(std::make_unique<Impl>())
{
}

OVFormQt::~OVFormQt()
{
    // The form reports nothing while it goes: those it reports to may be going too.
    blockSignals(true);
    // The items delete their widgets, which are still the form's children.
    impl->m_item.clear();
}

std::ostream& OVFormQt::dump(std::ostream& os, int indent) const
{
    OVDump d("OVFormQt", os, indent);
    for (int i = 0; i < impl->m_item.count(); ++i)
        d.addObject("m_item", *impl->m_item[i], i);
    d.add("m_fieldWidth", impl->m_fieldWidth);
    return os;
}

void OVFormQt::addItem(OVFormItemQt* item)
{
    impl->m_item.add(item);
    if (!item)
        return;
    item->setFieldWidth(impl->m_fieldWidth);
    connect(item, &OVFormItemQt::value_changed, this, &OVFormQt::on_field_modified);
}

OVFormItemQt* OVFormQt::findItem(const std::string& label) const
{
    for (int i = 0; i < impl->m_item.count(); ++i) {
        if (impl->m_item[i]->label() == label)
            return impl->m_item[i];
    }
    return nullptr;
}

OVFormItemQt* OVFormQt::item(int index) const
{
    return impl->m_item.valueAt(index);
}

int OVFormQt::itemCount() const
{
    return impl->m_item.count();
}

void OVFormQt::clearItems()
{
    impl->m_item.clear();
    update();
}

void OVFormQt::setColumns(int columns)
{
    impl->m_columns = columns;
}

void OVFormQt::setDialog(OVDialogQt* dialog)
{
    impl->m_dialog = dialog;
}

QGridLayout* OVFormQt::gridLayout() const
{
    return impl->m_layout;
}

int OVFormQt::layoutItems()
{
    const int width = this->width();
    int n = 2;
    if (impl->m_layout) {
        n = arrangedColumns(impl->m_layout);
    } else {
        impl->m_layout = new QGridLayout(this);
        impl->m_layout->setContentsMargins(0, 0, 0, 0);
    }
    if (!impl->m_dialog)
        impl->m_dialog = OVWidgetMgrQt::topDialog(this);
    const int columns = impl->m_columns >= 1 ? impl->m_columns : n;
    for (int i = 0; i < impl->m_item.count(); ++i)
        OV_CHECK(impl->m_item[i]->buildWidgets(this, impl->m_dialog, impl->m_layout, i, columns));
    if (impl->m_columns < 1) {
        int wanted = 2;
        for (int i = 0; i < impl->m_item.count(); ++i) {
            if (impl->m_item[i]->preferredWidth() >= width + 5)
                wanted = 1;
        }
        if (wanted != columns) {
            std::vector<QLayoutItem*> items;
            while (impl->m_layout->count() > 0)
                items.push_back(impl->m_layout->takeAt(0));
            for (std::size_t k = 0; k < items.size(); ++k) {
                const int index = static_cast<int>(k);
                if (wanted == 1)
                    impl->m_layout->addItem(items[k], index, 0);
                else
                    impl->m_layout->addItem(items[k], index / 2, index % 2);
            }
        }
    }
    update();
    return OVErrC_ok;
}

void OVFormQt::focusFirstItem()
{
    for (int i = 0; i < impl->m_item.count(); ++i) {
        if (impl->m_item[i]->setFieldFocus())
            return;
    }
}

void OVFormQt::on_field_modified(const QString& field, const QString& value)
{
    emit value_changed(field, value);
}

} // namespace Omvari
