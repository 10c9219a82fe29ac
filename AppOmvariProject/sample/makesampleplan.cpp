// The build's maker of the sample plan: writes it to the path given, beside the program.
#include "AppOmvariProject/sample/sampleplan.h"

#include "LibCore/error/overror.h"

#include <QCoreApplication>

#include <clocale>
#include <iostream>

using namespace Omvari;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    std::setlocale(LC_TIME, "C");
    if (argc != 2) {
        std::cerr << "usage: " << argv[0] << " PLAN-FILE\n";
        return 2;
    }
    int status = OVErrC_ok;
    try {
        status = SamplePlan::write(argv[1]);
    } catch (const OVErrDetails&) {
        status = OV_TRACE();
    }
    if (!isError(status))
        return 0;
    std::cerr << "The sample plan could not be written: " << pendingErrorMessage() << "\n";
    return 1;
}
