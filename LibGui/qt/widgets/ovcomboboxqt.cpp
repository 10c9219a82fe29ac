// The toolkit's combo box and its fill helpers.
#include "LibGui/qt/widgets/ovcomboboxqt.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/idstring/ovidstring.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibGui/qt/touch/ovtouchmode.h"

#include <QFocusEvent>

namespace Omvari {

namespace {
// Equals Qt::UserRole, where addItem stores its user data: addComboItem relies on that default, so
// changing this value alone would make the id lookups miss.
constexpr int idRole = 256;
} // namespace

OVComboBoxQt::OVComboBoxQt(QWidget* parent)
    : QComboBox(parent)
{
    connect(this, SIGNAL(currentIndexChanged(int)), this, SLOT(item_selected(int)));
}

OVComboBoxQt::~OVComboBoxQt() = default;

std::ostream& OVComboBoxQt::dump(std::ostream& os, int indent) const
{
    OVDump d("OVComboBoxQt", os, indent);
    return os;
}

void OVComboBoxQt::item_selected(int index)
{
    emit idSelected(index < 0 ? 0 : itemData(index, idRole).toInt());
}

void OVComboBoxQt::focusInEvent(QFocusEvent* event)
{
    if (isTouchMode() && event->reason() == Qt::MouseFocusReason && count() == 2) {
        // Turns 0 into 1 and 1 into 0; the index change also emits idSelected through
        // item_selected.
        setCurrentIndex(1 - currentIndex());
        event->accept();
        // While the combo kept the focus, a second tap would bring no new focus-in and so no
        // switch.
        clearFocus();
    }
    QComboBox::focusInEvent(event);
}

void addComboItem(QComboBox* combo, int id, const std::string& text)
{
    combo->addItem(toQString(text), id);
}

int currentComboId(const QComboBox* combo)
{
    return comboIdAt(combo, combo->currentIndex());
}

int comboIdAt(const QComboBox* combo, int index)
{
    return index < 0 || index >= combo->count() ? 0 : combo->itemData(index, idRole).toInt();
}

int findComboId(const QComboBox* combo, int id)
{
    return combo->findData(id, idRole);
}

int fillCombo(QComboBox* combo, const OVIdString& ids, int currentId)
{
    // clear() and the first item added both change the current index, which would emit idSelected
    // midway; the earlier state is put back afterwards so that a caller's own block survives.
    const bool blocked = combo->blockSignals(true);
    combo->clear();
    for (int i = 0; i < ids.count(); ++i) {
        addComboItem(combo, ids.idAt(i), ids.nameAt(i));
        // The loop runs on after a match: ids 5, 7, 5 with currentId 5 leave index 2 current,
        // while findComboId answers 0.
        if (ids.idAt(i) == currentId)
            combo->setCurrentIndex(i);
    }
    combo->blockSignals(blocked);
    return OVErrC_ok;
}

} // namespace Omvari
