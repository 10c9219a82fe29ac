// OVHelpViewerQt: the user manual's window with navigation and a search across the manual.
#pragma once

#include "LibCore/help/ovhelpviewer.h"
#include "LibGui/qt/kernel/ovdialogqt.h"

#include <memory>
#include <string>
#include <vector>

class QLabel;
class QPushButton;

namespace Omvari {

class OVButtonBoxQt;
class OVLineEditQt;
class OVTextBrowserQt;

// A non-modal window, deleted when it closes.  Find Next searches the
// current page from the cursor, then each page the index links to in turn;
// a page without the text is left again at once, so it stays out of the
// history.  The search list is read from the index page once per window.
class OVHelpViewerQt : public OVDialogQt
{
    Q_OBJECT

public:
    explicit OVHelpViewerQt(QWidget* parent = nullptr);
    ~OVHelpViewerQt() override;

    std::ostream& dump(std::ostream& os, int indent) const override;
    // Loads the page, remembers the home page, shows the window without
    // waiting.  OVErrC_ok.
    int showPage(const std::string& page, const std::string& homePage);
    // The title line and the navigation buttons, from the browser's state.
    int load() override;

    OVTextBrowserQt* browser() const;
    OVButtonBoxQt* searchBar() const;
    OVLineEditQt* searchField() const;
    QLabel* titleLabel() const;
    QPushButton* backButton() const;
    QPushButton* forwardButton() const;
    QPushButton* homeButton() const;
    const std::vector<std::string>& helpFiles() const;

public slots:
    void back_pressed();
    void forward_pressed();
    void home_pressed();
    void close_pressed();
    void search_pressed();
    void search_text_changed(const QString& text);
    void next_pressed();
    void search_enter_pressed();
    void search_closed();
    void on_textBrowser_historyChanged();

private:
    void buildForm();
    void buildSearchList();
    // Finds the text from the cursor forward on the shown page.
    bool findOnPage(const QString& text);

    struct Impl;
    std::unique_ptr<Impl> impl;
};

// Opens viewer windows for the help index; the application object installs
// one at start-up.
class OVHelpViewerOpenerQt : public OVHelpViewerOpener
{
public:
    int openViewer(QWidget* parent, const std::string& page, const std::string& homePage) override;
};

// The link targets of an index page's lines, in order and with duplicates:
// the text after each href=" up to the next double quote or the line's end.
std::vector<std::string> helpIndexLinks(const std::string& line);

} // namespace Omvari
