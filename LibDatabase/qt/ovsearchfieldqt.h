// OVSearchFieldQt: the search bar of a main window, stepping through the objects that match a
// phrase.
#pragma once

#include "LibGui/qt/kernel/ovwindowqt.h"

#include <QWidget>

#include <memory>
#include <string>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace Omvari {

class OVDatabase;
class OVQueryResult;

// The phrase is a case-insensitive regular expression that must occur in
// the joined variable texts of an object in containers tagged with the
// object type.  The result is kept between presses: each further press of
// the same phrase selects the next match, after the last the first again.
// Closing only hides the bar; any edit of the phrase starts a new search.
class OVSearchFieldQt : public QWidget, public OVWindowQt
{
    Q_OBJECT

public:
    explicit OVSearchFieldQt(QWidget* parent = nullptr);
    ~OVSearchFieldQt() override;

    std::ostream& dump(std::ostream& os, int indent) const override;

    // Shows the bar over database (not owned); a non-empty phrase replaces
    // the text and searches at once.  OVErrC_ok.
    int openSearch(OVDatabase* database, const std::string& objectType, const std::string& field,
        const std::string& phrase);
    std::string getPhrase() const;
    void getResult(OVQueryResult& result) const;

    QLineEdit* searchField() const;
    QPushButton* searchButton() const;
    QCheckBox* tabCheckBox() const;
    QPushButton* closeButton() const;

signals:
    void select_id(int id);
    void search_done();

public slots:
    void on_searchField_textChanged(const QString& text);
    void on_searchField_returnPressed();
    void on_searchButton_pressed();
    void on_closeButton_pressed();

private:
    void buildForm();
    // A new result for the phrase; false when the press must end here.
    bool runSearch();

    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
