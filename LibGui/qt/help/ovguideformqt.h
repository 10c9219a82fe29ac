// OVGuideFormQt: an embedded panel of guidance text that the user can close for good.
#pragma once

#include <QWidget>

#include <memory>
#include <string>

namespace Omvari {

class OVButtonBoxQt;
class OVTextBrowserQt;

// Closing stores "Close" under "Guide." and the guide's name in the
// System parameters, hides the panel and tells the owner.  The owner names
// the guide, fills it and decides whether a closed guide shows again.
class OVGuideFormQt : public QWidget
{
    Q_OBJECT

public:
    explicit OVGuideFormQt(QWidget* parent = nullptr);
    ~OVGuideFormQt() override;

    virtual std::ostream& dump(std::ostream& os, int indent) const;

    void setGuideName(const std::string& name);
    const std::string& guideName() const;
    // 1 once closed, -1 before.
    int closeState() const;
    OVTextBrowserQt* guideText() const;
    OVButtonBoxQt* buttonBox() const;

signals:
    void guide_closed();

public slots:
    void do_close();

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
