// OVQueryFormQt: the form that collects a query's prompt values before it runs.
#pragma once

#include "LibGui/qt/kernel/ovdialogqt.h"

#include <memory>

namespace Omvari {

class OVFormQt;
class OVQuery;

// One field per prompt, titled with the prompt's title and starting at its
// value.  Every change is stored in the prompt at once; OK expands the
// prompts into the query's expanded text, Cancel leaves that text alone.
class OVQueryFormQt : public OVDialogQt
{
    Q_OBJECT

public:
    OVQueryFormQt(OVQuery* query, QWidget* parent = nullptr);
    ~OVQueryFormQt() override;

    std::ostream& dump(std::ostream& os, int indent) const override;
    OVFormQt* form() const;

public slots:
    void ok_pressed();
    void cancel_pressed();
    void form_changed(const QString& field, const QString& value);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
