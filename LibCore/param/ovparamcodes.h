// Error codes and standard option names of the parameter module.
#pragma once

namespace Omvari {

// Registered by this module, in this order, during static initialisation.
extern int OVErrC_ParamAmbiguous;
extern int OVErrC_ParamInvalid;
extern int OVErrC_ParamMissing;
extern int OVErrC_okNotHandled;

// Names of the hidden settings parameter and of the standard forms' flags.
constexpr const char* OVParamSystemName = "System";
constexpr const char* OVParamHelpName = "h";
constexpr const char* OVParamHelpEquivalent = "help";
constexpr const char* OVParamManName = "man";
constexpr const char* OVParamVersionName = "v";
constexpr const char* OVParamVersionEquivalent = "version";
constexpr const char* OVParamTagName = "tag";
constexpr const char* OVParamReleaseName = "release";

} // namespace Omvari
