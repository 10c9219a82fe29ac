// The time session editor.
#include "LibGui/qt/dialogs/ovsloteditqt.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/date/ovduration.h"
#include "LibGui/qt/kernel/ovplaintextqt.h"
#include "LibGui/qt/kernel/ovwidgetmgrqt.h"
#include "LibGui/qt/widgets/ovbuttonboxqt.h"
#include "LibGui/qt/widgets/ovdialogframeqt.h"

#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace Omvari {

namespace {

QString durationText(const OVDuration& duration)
{
    return toQString(duration.toText(true));
}

std::string fieldText(const QLineEdit* field)
{
    return fromQString(field->text());
}

bool isBlank(const std::string& text)
{
    return text.find_first_not_of(" \t") == std::string::npos;
}

// Why a date field's text is no date; empty when it is one or is empty.
std::string dateRefusal(const char* label, const std::string& text)
{
    std::string reason;
    if (isBlank(text) || !OVDate::readTyped(text, nullptr, nullptr, &reason).isNull())
        return std::string();
    return std::string(label) + ": Invalid date value: " + text
        + (reason.empty() ? "" : ": " + reason);
}

void addLine(std::string& lines, const std::string& line)
{
    if (!line.empty())
        lines += (lines.empty() ? "" : "\n") + line;
}

} // namespace

struct OVSlotEditQt::Impl
{
    QLineEdit* startField = nullptr;
    QLineEdit* endField = nullptr;
    QLineEdit* durationField = nullptr;
    QLabel* messageLabel = nullptr; // why OK was refused, until the fields are a session
    OVDateSlot m_slot; // the session being edited
    OVDuration m_duration; // the caller's length, used while one date was typed
    QLineEdit* m_lastEdited = nullptr; // the field typed in last
    QLineEdit* m_previousEdited = nullptr; // the other field typed in before it
};

OVSlotEditQt::OVSlotEditQt(const OVDateSlot& slot, const OVDuration& duration, QWidget* parent)
    : OVDialogQt(parent)
    , impl(std::make_unique<Impl>())
{
    setObjectName("OVSlotEditQt");
    setWindowTitle("Time Session");
    setWindowIcon(QIcon(":/images/ovcalendar.png"));
    resize(320, 157);
    OVDialogFrameQt shell = newDialogFrame(this, "verticalLayout");
    auto* grid = new QGridLayout;
    grid->setObjectName("gridLayout");
    grid->setSpacing(10);
    grid->setContentsMargins(10, 10, 10, 10);
    const auto addRow
        = [this, grid](int row, const char* labelName, const char* text, const char* fieldName) {
              auto* label = new QLabel(text, this);
              label->setObjectName(labelName);
              grid->addWidget(label, row, 0);
              auto* field = new QLineEdit(this);
              field->setObjectName(fieldName);
              grid->addWidget(field, row, 1);
              return field;
          };
    impl->startField = addRow(0, "label", "Start Time", "startField");
    impl->endField = addRow(1, "label_2", "End Time", "endField");
    impl->durationField = addRow(2, "label_3", "Duration", "durationField");
    impl->messageLabel = new QLabel(this);
    impl->messageLabel->setObjectName("messageLabel");
    impl->messageLabel->setStyleSheet("color: red");
    impl->messageLabel->hide();
    grid->addWidget(impl->messageLabel, 3, 0, 1, 2);
    shell.column->addLayout(grid, 0);
    shell.column->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    shell.column->setStretch(2, 1);
    shell.addBottomBar();
    QMetaObject::connectSlotsByName(this);
    initialise();
    impl->m_slot = OVDateSlot(slot.getStart(), slot.getEnd());
    impl->m_duration = duration;
    finishSetup();
}

OVSlotEditQt::~OVSlotEditQt() = default;

void OVSlotEditQt::initialise()
{
    impl->m_slot.setInfinite();
    impl->m_duration = OVDuration();
    impl->m_lastEdited = nullptr;
    impl->m_previousEdited = nullptr;
    auto* bar = findChild<OVButtonBoxQt*>("buttonBox");
    bar->setTouchBox(findChild<OVButtonBoxQt*>("mButtonBox"));
    bar->addOkCancel(this, &OVSlotEditQt::ok_pressed, this, &OVSlotEditQt::cancel_pressed);
}

std::ostream& OVSlotEditQt::dump(std::ostream& os, int indent) const
{
    OVDump d("OVSlotEditQt", os, indent);
    d.addObject("m_slot", impl->m_slot);
    d.addObject("m_duration", impl->m_duration);
    d.base<OVDialogQt>(*this);
    return os;
}

int OVSlotEditQt::load()
{
    const OVDate start = impl->m_slot.getStart();
    const OVDate end = impl->m_slot.getEnd();
    if (impl->m_lastEdited != impl->startField)
        impl->startField->setText(toQString(start.format("")));
    if (impl->m_lastEdited != impl->endField)
        impl->endField->setText(toQString(end.format("")));
    if (impl->m_lastEdited != impl->durationField) {
        if (start.isInfinite() || end.isInfinite())
            impl->durationField->setText(
                impl->m_duration != OVDuration() ? durationText(impl->m_duration) : QString());
        else
            impl->durationField->setText(durationText(end - start));
    }
    return OVErrC_ok;
}

int OVSlotEditQt::editSlot(OVDateSlot** slot, QWidget* parent, const OVDuration& duration)
{
    const bool created = *slot == nullptr;
    OVDateSlot* edited = created ? new OVDateSlot(OVDate::Infinite) : *slot;
    OVSlotEditQt dialog(*edited, duration, parent);
    dialog.setDeleteOnClose(false);
    dialog.startField()->selectAll();
    if (execDialog(&dialog) == OVErrC_ok) {
        *edited = dialog.slot();
        *slot = edited;
    } else if (created) {
        delete edited;
    }
    return OVErrC_ok;
}

OVDateSlot OVSlotEditQt::slot() const
{
    return impl->m_slot;
}

QLineEdit* OVSlotEditQt::startField() const
{
    return impl->startField;
}

QLineEdit* OVSlotEditQt::endField() const
{
    return impl->endField;
}

QLineEdit* OVSlotEditQt::durationField() const
{
    return impl->durationField;
}

std::string OVSlotEditQt::refusal() const
{
    std::string reasons;
    addLine(reasons, dateRefusal("Start Time", fieldText(impl->startField)));
    addLine(reasons, dateRefusal("End Time", fieldText(impl->endField)));
    // The other fields show what the slot holds; a length the slot gives
    // may be negative, which the reason below names better.
    const std::string length = fieldText(impl->durationField);
    if (impl->m_lastEdited == impl->durationField && !OVDuration::isEnteredText(length))
        addLine(reasons, "Duration: Invalid duration value: " + length);
    if (!reasons.empty())
        return reasons;
    // A length alone places the session nowhere: a guessed end (such as now)
    // would record time the user never named.
    const OVDate start = impl->m_slot.getStart();
    const OVDate end = impl->m_slot.getEnd();
    if (!start.isValid() || !end.isValid())
        return "Enter when the session started or ended, and its length or the other time.";
    if (end < start)
        return "End Time: The session ends before it starts.";
    return std::string();
}

void OVSlotEditQt::showRefusal(const std::string& reasons)
{
    setWrappedText(impl->messageLabel, toQString(reasons));
    impl->messageLabel->setVisible(!reasons.empty());
    // The reasons show whole: the dialog grows to the lines they wrap to.
    QLayout* column = layout();
    if (!column)
        return;
    column->activate();
    const int wanted = column->hasHeightForWidth() ? column->totalHeightForWidth(width())
                                                   : column->totalSizeHint().height();
    if (wanted > height())
        resize(width(), wanted);
}

void OVSlotEditQt::ok_pressed()
{
    OV_SLOT({
        // Nothing is recorded from a field that cannot be read: the dialog
        // stays open and says why.
        const std::string reasons = refusal();
        if (!reasons.empty()) {
            showRefusal(reasons);
            return OVErrC_ok;
        }
        return closeDialog(OVErrC_ok, false);
    });
}

void OVSlotEditQt::cancel_pressed()
{
    OV_SLOT({ return closeDialog(OVErrC_okCancel, false); });
}

void OVSlotEditQt::track(QLineEdit* field)
{
    if (impl->m_lastEdited == field)
        return;
    impl->m_previousEdited = impl->m_lastEdited;
    impl->m_lastEdited = field;
}

void OVSlotEditQt::reload()
{
    // A refusal once shown follows the fields until they are a session.
    if (impl->messageLabel->isVisible())
        showRefusal(refusal());
    OV_SLOT({ return load(); });
}

OVDuration OVSlotEditQt::typedLength() const
{
    OVDuration length;
    length.setText(fieldText(impl->durationField), 0);
    return length;
}

void OVSlotEditQt::on_startField_textEdited(const QString&)
{
    track(impl->startField);
    const OVDate start = OVDate::readTyped(impl->startField->text().toStdString());
    if (!start.isNull()) {
        OVDate end = impl->m_slot.getEnd();
        if (!impl->m_previousEdited && impl->m_duration != OVDuration())
            end = start + impl->m_duration;
        else if (impl->m_previousEdited == impl->durationField)
            end = start + typedLength();
        impl->m_slot = OVDateSlot(start, end);
    }
    reload();
}

void OVSlotEditQt::on_endField_textEdited(const QString&)
{
    track(impl->endField);
    OVDate end = OVDate::readTyped(impl->endField->text().toStdString());
    if (!end.isNull()) {
        OVDate start = impl->m_slot.getStart();
        if (!impl->m_previousEdited && impl->m_duration != OVDuration())
            start = end - impl->m_duration;
        else if (impl->m_previousEdited == impl->durationField)
            start = end - typedLength();
        impl->m_slot = OVDateSlot(start, end);
    }
    reload();
}

void OVSlotEditQt::on_durationField_textEdited(const QString&)
{
    track(impl->durationField);
    const OVDuration length = typedLength();
    const OVDate start = impl->m_slot.getStart();
    const OVDate end = impl->m_slot.getEnd();
    // A length measured from an unset date is no time at all: it becomes the
    // length the date typed next is given.
    if (impl->m_previousEdited == impl->endField && end.isValid())
        impl->m_slot = OVDateSlot(end - length, end);
    else if (impl->m_previousEdited != impl->endField && start.isValid())
        impl->m_slot = OVDateSlot(start, start + length);
    else
        impl->m_duration = length;
    reload();
}

} // namespace Omvari
