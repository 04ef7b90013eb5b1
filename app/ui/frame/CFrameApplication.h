// What the main window's small windows need of the application object. The application object
// derives from this and installs itself at start-up (SetFrameApplication); until then the windows
// and MIRUVO's callbacks act as without an application.
#pragma once

#include "platform/base/CString.h"

class CInstrument;
class CDialogProgress;

class CFrameApplication {
public:
    virtual ~CFrameApplication() = default;

    // Drives the application's progress window (see ProgressDialogUpdate).
    virtual void UpdateProgressDialog(int position, int total, bool pictureOnly) = 0;
    // For instrument 1 (QL-4m): true when a MIDI OUT and a MIDI IN device named after the model
    // are present; other ids show "Selected instrument not supported!" and give false.
    virtual bool IsModelPortPresent(int instrumentId) = 0;
    // Runs the instrument's MIDI device dialog; true when the user confirmed it.
    virtual bool EditInstrumentPorts(int instrumentId) = 0;
    // The instrument of the id, or null.
    virtual CInstrument* FindInstrument(int instrumentId) = 0;
    // Long name and model name of the instrument.
    virtual void GetInstrumentNames(const CInstrument* instrument, CString* longName, CString* modelName) = 0;
    // The current operation mode 0 to 6 and the name of a mode.
    virtual int GetOperationMode() = 0;
    virtual CString GetOperationModeName(int mode) = 0;
    // The first three parts of the program's file version.
    virtual void GetVersion(int* major, int* minor, int* build) = 0;
};

void SetFrameApplication(CFrameApplication* application);
CFrameApplication* GetFrameApplication();
