// ProjectViewQt: the project report: projects with their dates and work, people with their status.
#pragma once

#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovduration.h"

#include <QUrl>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

namespace Omvari {

class Diary;
class DiaryEntry;
class OVCalendar;
class OVMarkupPage;
class OVTextBrowserQt;

// One person's line under a project: the open leaf tasks of that person.
struct ProjectResourceTotal
{
    std::string name; // the resource's name; empty when the plan has none of the id
    int resourceId = -1; // the calculated resource of the tasks summed
    OVDate predicted; // the latest predicted end of those tasks; may stay null
    OVDuration remaining; // the sum of their calculated remaining work
};

// The projects are the entries flagged for the report.  The project kind
// adds the overall column, the baseline, a line per person under each
// project and the People section.  Every refresh builds the page anew and
// keeps the reader's scroll position; a title's link selects its entry.
class ProjectViewQt : public QWidget
{
    Q_OBJECT

public:
    explicit ProjectViewQt(QWidget* parent = nullptr);
    ~ProjectViewQt() override;

    virtual std::ostream& dump(std::ostream& os, int indent) const;

    // Neither is owned; nothing is drawn until refreshReport.
    int setDiary(Diary* plan, OVCalendar* calendar);
    // A failed person summary leaves the page shown before.
    int refreshReport();
    // The report's page as refreshReport shows it; false without a plan.
    int buildReport(OVMarkupPage& page, bool& built) const;
    // A person's status background by the control percentage.
    static std::string statusColour(double score);
    // The lines of entry's open leaves, in the order met.
    static int collectResourceTotals(
        const Diary& plan, const DiaryEntry& entry, std::vector<ProjectResourceTotal>& totals);

    OVTextBrowserQt* projectBrowser() const;

signals:
    void selectId(int id);

public slots:
    void urlClicked(const QUrl& link);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
