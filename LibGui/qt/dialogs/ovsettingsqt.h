// OVSettingsFormQt and OVSettingsQt: the Preferences dialog and the base of its pages.
#pragma once

#include "LibGui/qt/kernel/ovdialogqt.h"

#include <memory>
#include <string>

class QTabWidget;

namespace Omvari {

class OVFormQt;
class OVNotifyList;
class OVSettingsQt;

// A page of the Preferences dialog: it fills its widgets in load() and
// stores the edits in applySettings().
class OVSettingsFormQt : public OVDialogQt
{
public:
    explicit OVSettingsFormQt(QObject* parent = nullptr);
    ~OVSettingsFormQt() override;

    std::ostream& dump(std::ostream& os, int indent) const override;
    // Stores the page's edits; the base has none.
    virtual int applySettings();
    // The parent given at construction; the tab widget re-parents the page.
    QObject* parentWidget() const;

private:
    QObject* m_parentWidget;
};

// How the Preferences dialog gets its notification page: the application
// shell installs the maker; with none installed addNotifyPage fails.
class OVNotifyPageMakerQt
{
public:
    OVNotifyPageMakerQt() = default;
    virtual ~OVNotifyPageMakerQt();
    OVNotifyPageMakerQt(const OVNotifyPageMakerQt&) = delete;
    OVNotifyPageMakerQt& operator=(const OVNotifyPageMakerQt&) = delete;

    static OVNotifyPageMakerQt* instance();
    // Installs maker (not owned) until it is uninstalled with null.
    static void install(OVNotifyPageMakerQt* maker);

    // A new page on parent that edits list, or a failing status.
    virtual int makePage(QWidget* parent, OVNotifyList* list, OVSettingsFormQt*& page) = 0;
};

// Rows of single settings ("System" sub-values) on the first tab, pages on
// the others.  OK writes every row, then applies the pages in order; a
// failure stops there and keeps the dialog open.  Cancel writes nothing.
// Row types: 0, 1, 8 text; 2 bool; 3 integer (shown grouped, written as
// plain digits); 4 bool of a real; 5 date (written year first); 6 duration;
// 7 file path.  A row the user did not edit writes its stored text back; an
// edited integer, date or duration row is read exactly (a whole number in
// the row's range, a typed date, an entered length), and a text that is
// none is refused with its reason, OK then staying open on its field.
class OVSettingsQt : public OVDialogQt
{
    Q_OBJECT

public:
    explicit OVSettingsQt(QWidget* parent = nullptr);
    ~OVSettingsQt() override;

    std::ostream& dump(std::ostream& os, int indent) const override;
    int load() override;

    static constexpr int integerRow = 3;

    void addSetting(const std::string& name, const std::string& label, int type);
    // An integer row that takes only lowest .. highest; addSetting's integer
    // rows take any int.
    void addIntegerSetting(
        const std::string& name, const std::string& label, int lowest, int highest);
    // text: ":...png" gives an icon tab, anything else a titled one.
    int addPage(OVSettingsFormQt* page, const std::string& text);
    int addNotifyPage(OVNotifyList* list);
    int showSettings(int columns);
    int buildParamPage();

    OVFormQt* form() const;
    QTabWidget* tabWidget() const;

public slots:
    void form_modified(const QString& tag, const QString& value);
    void ok_pressed();
    void cancel_pressed();
    void help_pressed();

private:
    void initDialog(bool finish);
    // The value a row writes; a failing status for an integer that is none.
    int rowValue(int index, std::string& value) const;
    // Shows the tab page that refused OK and, for a row (not -1), puts the focus in its field.
    void showRefused(QWidget* page, int row);

    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
