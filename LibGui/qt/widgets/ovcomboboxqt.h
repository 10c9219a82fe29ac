// OVComboBoxQt: a combo box of stored objects, and the helpers that fill any combo box.
#pragma once

#include <QComboBox>

#include <iosfwd>
#include <string>

namespace Omvari {

class OVIdString;

// Items carry their object's id in role 256; a change of the current item
// emits that id (0 when no item is left).
class OVComboBoxQt : public QComboBox
{
    Q_OBJECT

public:
    explicit OVComboBoxQt(QWidget* parent = nullptr);
    ~OVComboBoxQt() override;

    virtual std::ostream& dump(std::ostream& os, int indent) const;

signals:
    void idSelected(int id);

public slots:
    void item_selected(int index);

protected:
    // Touch: a tap on a combo of two items switches to the other one.
    void focusInEvent(QFocusEvent* event) override;
};

void addComboItem(QComboBox* combo, int id, const std::string& text);
// The current item's id; 0 when there is none.
int currentComboId(const QComboBox* combo);
// The id of the item at index; 0 when there is none.
int comboIdAt(const QComboBox* combo, int index);
// The index of the first item of id; -1 when none has it.
int findComboId(const QComboBox* combo, int id);
// Refills the combo from the table without a signal; the last item of the
// current id becomes current, else the first.  OVErrC_ok.
int fillCombo(QComboBox* combo, const OVIdString& ids, int currentId);

} // namespace Omvari
