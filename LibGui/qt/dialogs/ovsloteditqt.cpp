// The time session editor.
#include "LibGui/qt/dialogs/ovsloteditqt.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/date/ovduration.h"
#include "LibGui/qt/dialogs/ovslotfieldsqt.h"
#include "LibGui/qt/kernel/ovwidgetmgrqt.h"
#include "LibGui/qt/widgets/ovbuttonboxqt.h"
#include "LibGui/qt/widgets/ovdialogframeqt.h"
#include "LibGui/qt/widgets/ovlineeditqt.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace Omvari {

struct OVSlotEditQt::Impl
{
    QLineEdit* startField = nullptr;
    QLineEdit* endField = nullptr;
    QLineEdit* durationField = nullptr;
    QLabel* messageLabel = nullptr; // why the fields give no session
    OVSlotFieldsQt* fields = nullptr; // reads the three fields; a child of the dialog
    bool m_refused = false; // OK was refused: the reasons show until the fields are a session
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
              pasteAsOneLine(field);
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
    initialise();
    // A caller's length (a planned slot's) is kept when a date is typed alone.
    impl->fields = new OVSlotFieldsQt(impl->startField, impl->endField, impl->durationField,
        { "Start Time", "End Time", "Duration" }, "", duration != OVDuration(), this);
    connect(impl->fields, &OVSlotFieldsQt::fieldRead, this, &OVSlotEditQt::fieldRead);
    impl->fields->show(OVDateSlot(slot.getStart(), slot.getEnd()), duration);
    finishSetup();
}

OVSlotEditQt::~OVSlotEditQt() = default;

void OVSlotEditQt::initialise()
{
    auto* bar = findChild<OVButtonBoxQt*>("buttonBox");
    bar->setTouchBox(findChild<OVButtonBoxQt*>("mButtonBox"));
    bar->addOkCancel(this, &OVSlotEditQt::ok_pressed, this, &OVSlotEditQt::cancel_pressed);
}

std::ostream& OVSlotEditQt::dump(std::ostream& os, int indent) const
{
    OVDump d("OVSlotEditQt", os, indent);
    d.addObject("slot", impl->fields->slot());
    d.add("m_refused", impl->m_refused);
    d.base<OVDialogQt>(*this);
    return os;
}

// The fields hold what the user typed: a reload keeps them as they are.
int OVSlotEditQt::load()
{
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
    return impl->fields->slot();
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
    const std::string reasons = impl->fields->refusal();
    if (!reasons.empty())
        return reasons;
    // A length alone places the session nowhere: a guessed end (such as now)
    // would record time the user never named.
    const OVDateSlot session = impl->fields->slot();
    if (!session.getStart().isValid() || !session.getEnd().isValid())
        return "Enter when the session started or ended, and its length or the other time.";
    return std::string();
}

void OVSlotEditQt::ok_pressed()
{
    OV_SLOT({
        // What was typed and not yet left is read now; nothing is recorded
        // from a field that cannot be read: the dialog stays open and says why.
        impl->fields->readEdited();
        const std::string reasons = refusal();
        if (!reasons.empty()) {
            impl->m_refused = true;
            showReasons(impl->messageLabel, reasons);
            return OVErrC_ok;
        }
        return closeDialog(OVErrC_ok, false);
    });
}

void OVSlotEditQt::cancel_pressed()
{
    OV_SLOT({ return closeDialog(OVErrC_okCancel, false); });
}

void OVSlotEditQt::fieldRead()
{
    // A field that does not read says so at once; a refusal of OK follows
    // the fields until they are a session.
    const std::string reasons = impl->m_refused ? refusal() : impl->fields->fieldRefusal();
    impl->m_refused = impl->m_refused && !reasons.empty();
    showReasons(impl->messageLabel, reasons);
}

} // namespace Omvari
