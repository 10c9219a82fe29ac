// Registration of the error module's codes, in their fixed order.
#include "LibCore/error/overrorcodes.h"

#include "LibCore/error/overror.h"

namespace Omvari {

namespace {
int registerCode(const char* name, const char* description)
{
    return OVError::instance()->registerErrorCode(name, description);
}
} // namespace

// The registry's construction registered code 0; its number is taken from the
// table rather than assumed.
int OVErrC_ok = OVError::instance()->errorCode(0).code();

// The order of these definitions is the order of registration.
int OVErrC_okEndOfFile = registerCode("OVErrC_okEndOfFile", "Reached the end of the file.");
int OVErrC_okEndOfRecord
    = registerCode("OVErrC_okEndOfRecord", "Reached the end of the current record.");
int OVErrC_okFileChanged = registerCode("OVErrC_okFileChanged", "The file was changed.");
int OVErrC_okFileNotChanged = registerCode("OVErrC_okFileNotChanged", "The file was not changed.");
int OVErrC_okOK = registerCode("OVErrC_okOK", "The user pressed the OK button.");
int OVErrC_okCancel = registerCode("OVErrC_okCancel", "The used pressed the Cancel button.");
int OVErrC_okEdit = registerCode("OVErrC_okEdit", "The used pressed the Edit button.");
int OVErrC_okShutdown = registerCode("OVErrC_okShutdown", "The user pressed the Shutdown button.");
int OVErrC_okNext = registerCode("OVErrC_okNext", "The user pressed the Next button.");
int OVErrC_okPrevious = registerCode("OVErrC_okPrevious", "The user pressed the Previous button.");
int OVErrC_okDelete = registerCode("OVErrC_okDelete", "The user pressed the Delete button.");
int OVErrC_okFinished = registerCode("OVErrC_okFinished", "The operation is complete.");
int OVErrC_okNotFinished = registerCode("OVErrC_okNotFinished", "The operation is not complete.");
int OVErrC_okSucceeded = registerCode("OVErrC_okSucceeded", "The operation succeeded.");
int OVErrC_okFailed = registerCode("OVErrC_okFailed", "The operation failed.");
int OVErrC_okHandled
    = registerCode("OVErrC_okHandled", "The error was handled by one of the error handlers.");
int OVErrC_Error = registerCode("OVErrC_Error", "Error.");
int OVErrC_Assert = registerCode("OVErrC_Assert", "Assertion failure.");
int OVErrC_StringNull = registerCode("OVErrC_StringNull", "The supplied string pointer was null.");
int OVErrC_StringBounds
    = registerCode("OVErrC_StringBounds", "The position is outside the length of the string.");
int OVErrC_StringFormat
    = registerCode("OVErrC_StringFormat", "The string contains unknown characters.");
int OVErrC_ArrayBounds
    = registerCode("OVErrC_ArrayBounds", "The supplied array index is out of bounds.");
int OVErrC_ArrayFull = registerCode("OVErrC_ArrayFull", "The array is already full.");
int OVErrC_ArrayEmpty = registerCode("OVErrC_ArrayEmpty", "The array contains no records.");
int OVErrC_ArrayWrongLength = registerCode(
    "OVErrC_ArrayWrongLength", "The array is the wrong length for the current operation.");
int OVErrC_MapCorrupt
    = registerCode("OVErrC_MapCorrupt", "The map refers to a record that does not exist.");
int OVErrC_NullPointer = registerCode("OVErrC_NullPointer", "Null pointer supplied.");
int OVErrC_NullSingleton
    = registerCode("OVErrC_NullSingleton", "The requested singleton has not been set up.");
int OVErrC_DynamicCast = registerCode("OVErrC_DynamicCast", "Dynamic cast failed.");
int OVErrC_CaseMissing
    = registerCode("OVErrC_CaseMissing", "One of the case options is not handled.");
int OVErrC_UnknownReturnCode
    = registerCode("OVErrC_UnknownReturnCode", "Not a recognised return code from the function.");
int OVErrC_VirtualOverride = registerCode(
    "OVErrC_VirtualOverride", "This function should be overridden the derived class.");
int OVErrC_InvalidState
    = registerCode("OVErrC_InvalidState", "This object is currently in an invalid state.");
int OVErrC_InvalidValue = registerCode("OVErrC_InvalidValue", "This object has an invalid value.");
int OVErrC_RecordEdited
    = registerCode("OVErrC_RecordEdited", "There is already a record being edited.");
int OVErrC_RecordNotEdited
    = registerCode("OVErrC_RecordNotEdited", "There are no records being edited.");
int OVErrC_FileName = registerCode("OVErrC_FileName", "The supplied file name is invalid.");
int OVErrC_FileOpen = registerCode("OVErrC_FileOpen", "Could not open the requested file.");
int OVErrC_FileCreate = registerCode("OVErrC_FileCreate", "Could not create the requested file.");
int OVErrC_FileRename = registerCode("OVErrC_FileRename", "Could not rename the requested file.");
int OVErrC_FileDelete = registerCode("OVErrC_FileDelete", "Could not delete the requested file.");
int OVErrC_FileExists = registerCode("OVErrC_FileExists", "The file to write already exists.");
int OVErrC_FileNotExist
    = registerCode("OVErrC_FileNotExist", "The requested files does not exist.");
int OVErrC_FileAlreadyOpen
    = registerCode("OVErrC_FileAlreadyOpen", "The file to read is already open.");
int OVErrC_FileNotOpen
    = registerCode("OVErrC_FileNotOpen", "The requested file has not been opened yet.");
int OVErrC_FileRead = registerCode("OVErrC_FileRead", "Could not read from the file.");
int OVErrC_FileWrite = registerCode("OVErrC_FileWrite", "Could not write to the file.");
int OVErrC_FileClose = registerCode("OVErrC_FileClose", "Could not close the file.");
int OVErrC_FileLineInvalid
    = registerCode("OVErrC_FileLineInvalid", "The current line from the file is invalid.");
int OVErrC_FileLineTooShort
    = registerCode("OVErrC_FileLineTooShort", "Expected more data on the supplied file line.");
int OVErrC_FileTooShort = registerCode("OVErrC_FileTooShort", "Expected more records in the file.");
int OVErrC_FileInvalid
    = registerCode("OVErrC_FileInvalid", "The file contained unrecognised information.");
int OVErrC_FileMissingRecord
    = registerCode("OVErrC_FileMissingRecord", "The requested record is missing from the file.");
int OVErrC_OutOfMemory = registerCode("OVErrC_OutOfMemory", "The system has run out of memory.");
int OVErrC_ProcessStart
    = registerCode("OVErrC_ProcessStart", "Could not start a new thread or process.");
int OVErrC_EnvVar = registerCode("OVErrC_EnvVar", "An environment variable has not been set.");

} // namespace Omvari
