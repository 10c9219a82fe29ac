// The widget tests' helpers (modal answers, settings files, layout check), shared with this
// executable.
#include "tests/LibGui/qt/guitest.cpp"
