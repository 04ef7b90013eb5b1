// "Syss Ex Messages": the SysEx composer. The user picks one of three forms of the instrument
// maker's data set, enters up to five bytes of address and data in hexadecimal, and sends one
// message or a scan over every combination of the bytes from their start to their stop values, with
// a pause between two messages. The message thread runs the sending as a job, records every message
// sent and reports its progress; the composer shows that record, can clear and export it, and shows
// the progress of a scan, which it can cancel.
//
// The application keeps one composer for the life of the program. Its fields, the pause and the
// job's progress stay while the window is closed: the progress reports reach the object whether or
// not it has a window, so that a window opened during a scan shows the scan running.
#pragma once

#include "platform/base/CString.h"
#include "platform/ui/CColumnList.h"
#include "platform/ui/CColumnListRows.h"
#include "platform/ui/CDialog.h"

class CInstrumentApplication;
class CProgressCtrl;
struct SYSEX_JOB_CONTROL;
struct SYSEX_JOB_TYPE;

class CDialogSysExWQ : public CDialog {
public:
    explicit CDialogSysExWQ(CInstrumentApplication* app = nullptr);

    // Creates the window. FALSE when it exists already.
    BOOL CreateModeless();
    bool HasWindow() const { return GetSafeHwnd() != nullptr; }

    // A report of the job (TM_UI_JOB_PROGRESS): 1 percent done, 2 started, 3 ended, 4 (and 0) the
    // list of sent messages changed altogether.
    void OnJobProgress(int code, int percent);
    // The rows of the sent messages: from nextToShow on (append) or all again.
    void UpdateMonitorList(bool append, int percent);
    // Send or Cancel, the bar and the percent text, as the job runs or not.
    void ShowProgress();
    void UpdateAddressFields();
    // "Send MIDI Message(s)": the fields into the job record, then the job posted.
    void StartSysExTransmission();

    bool IsRunning() const { return m_Running != 0; }
    int GetPercent() const { return m_Percent; }
    const CColumnListTexts& GetMonitorRows() const { return m_Monitor; }

    // The texts of the fields of rows 0 to 4: start, stop, increment.
    CString m_Start[5] = {"00", "00", "00", "00", "00"};
    CString m_Stop[5] = {"00", "00", "00", "00", "00"};
    CString m_Increment[5] = {"01", "01", "01", "01", "01"};
    CString m_Pause = "50";

protected:
    void BuildDialog() override;
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnCommand(UINT id) override;
    void OnOK() override;
    void OnCancel() override;

private:
    SYSEX_JOB_TYPE* Job() const;
    SYSEX_JOB_CONTROL* Control() const;
    void CloseWindow();
    void Show(int id, bool shown);

    CInstrumentApplication* m_pApp;
    bool m_ControlsReady = false;
    BYTE m_Running = 0;
    int m_Percent = 0;
    CColumnListTexts m_Monitor;
    CColumnList* m_pMonitor = nullptr;
    CProgressCtrl* m_pProgress = nullptr;
};
