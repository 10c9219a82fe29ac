// A help viewer that records the pages it is asked to open instead of showing them.
#pragma once

#include "LibCore/help/ovhelp.h"
#include "LibCore/help/ovhelpviewer.h"

#include <string>
#include <vector>

namespace OvTest {

// Installed for its lifetime; the viewer installed before comes back after.
class ViewerRecorder : public Omvari::OVHelpViewerOpener
{
public:
    ViewerRecorder() { m_before = Omvari::OVHelp::installViewerOpener(this); }
    ~ViewerRecorder() override { Omvari::OVHelp::installViewerOpener(m_before); }
    int openViewer(QWidget*, const std::string& page, const std::string&) override
    {
        pages.push_back(page);
        return 0;
    }
    std::vector<std::string> pages; // in the order asked

private:
    Omvari::OVHelpViewerOpener* m_before;
};

} // namespace OvTest
