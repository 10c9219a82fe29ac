// The error module's own codes: OVErrC_ok and the general table.
#pragma once

namespace Omvari {

// Each variable holds the number its registration returned; only OVErrC_ok
// (0) is fixed.  Compare and raise codes only through these variables.
extern int OVErrC_ok;

// Outcome codes: returned as a bare status of severity 0.
extern int OVErrC_okEndOfFile;
extern int OVErrC_okEndOfRecord;
extern int OVErrC_okFileChanged;
extern int OVErrC_okFileNotChanged;
extern int OVErrC_okOK;
extern int OVErrC_okCancel;
extern int OVErrC_okEdit;
extern int OVErrC_okShutdown;
extern int OVErrC_okNext;
extern int OVErrC_okPrevious;
extern int OVErrC_okDelete;
extern int OVErrC_okFinished;
extern int OVErrC_okNotFinished;
extern int OVErrC_okSucceeded;
extern int OVErrC_okFailed;
extern int OVErrC_okHandled;

// Error codes: raised at severity 1 to 3.
extern int OVErrC_Error;
extern int OVErrC_Assert;
extern int OVErrC_StringNull;
extern int OVErrC_StringBounds;
extern int OVErrC_StringFormat;
extern int OVErrC_ArrayBounds;
extern int OVErrC_ArrayFull;
extern int OVErrC_ArrayEmpty;
extern int OVErrC_ArrayWrongLength;
extern int OVErrC_MapCorrupt;
extern int OVErrC_NullPointer;
extern int OVErrC_NullSingleton;
extern int OVErrC_DynamicCast;
extern int OVErrC_CaseMissing;
extern int OVErrC_UnknownReturnCode;
extern int OVErrC_VirtualOverride;
extern int OVErrC_InvalidState;
extern int OVErrC_InvalidValue;
extern int OVErrC_RecordEdited;
extern int OVErrC_RecordNotEdited;
extern int OVErrC_FileName;
extern int OVErrC_FileOpen;
extern int OVErrC_FileCreate;
extern int OVErrC_FileRename;
extern int OVErrC_FileDelete;
extern int OVErrC_FileExists;
extern int OVErrC_FileNotExist;
extern int OVErrC_FileAlreadyOpen;
extern int OVErrC_FileNotOpen;
extern int OVErrC_FileRead;
extern int OVErrC_FileWrite;
extern int OVErrC_FileClose;
extern int OVErrC_FileLineInvalid;
extern int OVErrC_FileLineTooShort;
extern int OVErrC_FileTooShort;
extern int OVErrC_FileInvalid;
extern int OVErrC_FileMissingRecord;
extern int OVErrC_OutOfMemory;
extern int OVErrC_ProcessStart;
extern int OVErrC_EnvVar;

// Number of codes this module registers after OVErrC_ok.
constexpr int OVErrorModuleCodeCount = 56;

} // namespace Omvari
