// Registration of the error module's codes, in their fixed order.
#include "LibCore/error/overrorcodes.h"

#include "LibCore/error/overror.h"

namespace Omvari {

// The registry's construction registered code 0; its number is taken from the
// table rather than assumed.
int OVErrC_ok = OVError::instance()->errorCode(0).code();

// The order of these definitions is the order of registration.
OV_ERROR_CODE(OVErrC_okEndOfFile, "Reached the end of the file.");
// The macro turns the variable's name into the registered name, so renaming a variable also
// changes the text in the table. Definitions within one source file initialise from top to bottom,
// and each takes the table's size as its number. If only code 0 is present when this file starts,
// the line above gets 1 and this one 2; a line inserted here shifts every later number.
OV_ERROR_CODE(OVErrC_okEndOfRecord, "Reached the end of the current record.");
OV_ERROR_CODE(OVErrC_okFileChanged, "The file was changed.");
OV_ERROR_CODE(OVErrC_okFileNotChanged, "The file was not changed.");
OV_ERROR_CODE(OVErrC_okOK, "The user pressed the OK button.");
// As a bare status this stays below OVSeverityFactor, so isError() is false and OV_CHECK carries
// on. A caller that must react to a button has to compare the status with the variable itself.
OV_ERROR_CODE(OVErrC_okCancel, "The used pressed the Cancel button.");
OV_ERROR_CODE(OVErrC_okEdit, "The used pressed the Edit button.");
OV_ERROR_CODE(OVErrC_okShutdown, "The user pressed the Shutdown button.");
OV_ERROR_CODE(OVErrC_okNext, "The user pressed the Next button.");
OV_ERROR_CODE(OVErrC_okPrevious, "The user pressed the Previous button.");
OV_ERROR_CODE(OVErrC_okDelete, "The user pressed the Delete button.");
OV_ERROR_CODE(OVErrC_okFinished, "The operation is complete.");
OV_ERROR_CODE(OVErrC_okNotFinished, "The operation is not complete.");
OV_ERROR_CODE(OVErrC_okSucceeded, "The operation succeeded.");
// Returned bare, this too counts as success for isError(), despite its text; nothing becomes
// pending or is traced.
OV_ERROR_CODE(OVErrC_okFailed, "The operation failed.");
// An OVErrHandler returns this from handle() to stop the notification. The base class answers the
// details' status instead, which includes the severity and so differs for any raised error of
// severity 1 or more.
OV_ERROR_CODE(OVErrC_okHandled, "The error was handled by one of the error handlers.");
OV_ERROR_CODE(OVErrC_Error, "Error.");
// OV_ASSERT raises this by variable. Until this definition has run the variable holds 0, so it
// must not be relied on from static initialisers that may run earlier.
OV_ERROR_CODE(OVErrC_Assert, "Assertion failure.");
OV_ERROR_CODE(OVErrC_StringNull, "The supplied string pointer was null.");
OV_ERROR_CODE(OVErrC_StringBounds, "The position is outside the length of the string.");
OV_ERROR_CODE(OVErrC_StringFormat, "The string contains unknown characters.");
OV_ERROR_CODE(OVErrC_ArrayBounds, "The supplied array index is out of bounds.");
OV_ERROR_CODE(OVErrC_ArrayFull, "The array is already full.");
OV_ERROR_CODE(OVErrC_ArrayEmpty, "The array contains no records.");
OV_ERROR_CODE(OVErrC_ArrayWrongLength, "The array is the wrong length for the current operation.");
OV_ERROR_CODE(OVErrC_MapCorrupt, "The map refers to a record that does not exist.");
OV_ERROR_CODE(OVErrC_NullPointer, "Null pointer supplied.");
OV_ERROR_CODE(OVErrC_NullSingleton, "The requested singleton has not been set up.");
OV_ERROR_CODE(OVErrC_DynamicCast, "Dynamic cast failed.");
OV_ERROR_CODE(OVErrC_CaseMissing, "One of the case options is not handled.");
OV_ERROR_CODE(OVErrC_UnknownReturnCode, "Not a recognised return code from the function.");
OV_ERROR_CODE(OVErrC_VirtualOverride, "This function should be overridden the derived class.");
OV_ERROR_CODE(OVErrC_InvalidState, "This object is currently in an invalid state.");
OV_ERROR_CODE(OVErrC_InvalidValue, "This object has an invalid value.");
OV_ERROR_CODE(OVErrC_RecordEdited, "There is already a record being edited.");
OV_ERROR_CODE(OVErrC_RecordNotEdited, "There are no records being edited.");
OV_ERROR_CODE(OVErrC_FileName, "The supplied file name is invalid.");
// The code doesn't fix the severity. Were its number 38, raising it as a user error would give
// status 100038 and as a warning 200038, so compare the code part, not the whole status.
OV_ERROR_CODE(OVErrC_FileOpen, "Could not open the requested file.");
OV_ERROR_CODE(OVErrC_FileCreate, "Could not create the requested file.");
OV_ERROR_CODE(OVErrC_FileRename, "Could not rename the requested file.");
OV_ERROR_CODE(OVErrC_FileDelete, "Could not delete the requested file.");
OV_ERROR_CODE(OVErrC_FileExists, "The file to write already exists.");
OV_ERROR_CODE(OVErrC_FileNotExist, "The requested files does not exist.");
OV_ERROR_CODE(OVErrC_FileAlreadyOpen, "The file to read is already open.");
OV_ERROR_CODE(OVErrC_FileNotOpen, "The requested file has not been opened yet.");
OV_ERROR_CODE(OVErrC_FileRead, "Could not read from the file.");
OV_ERROR_CODE(OVErrC_FileWrite, "Could not write to the file.");
OV_ERROR_CODE(OVErrC_FileClose, "Could not close the file.");
OV_ERROR_CODE(OVErrC_FileLineInvalid, "The current line from the file is invalid.");
OV_ERROR_CODE(OVErrC_FileLineTooShort, "Expected more data on the supplied file line.");
OV_ERROR_CODE(OVErrC_FileTooShort, "Expected more records in the file.");
OV_ERROR_CODE(OVErrC_FileInvalid, "The file contained unrecognised information.");
OV_ERROR_CODE(OVErrC_FileMissingRecord, "The requested record is missing from the file.");
OV_ERROR_CODE(OVErrC_OutOfMemory, "The system has run out of memory.");
OV_ERROR_CODE(OVErrC_ProcessStart, "Could not start a new thread or process.");
// Last of the 56 registrations that OVErrorModuleCodeCount states: 16 outcome codes and 40 error
// codes. Adding or removing one means changing that constant and the extern list as well.
OV_ERROR_CODE(OVErrC_EnvVar, "An environment variable has not been set.");

} // namespace Omvari
