// What the application does with the thread messages posted to the user-interface thread that are
// its own (the others belong to the port, timer and news handlers): play status, a program change
// sent, a status line, a part changed by received MIDI, look-up tables changed and the sound scan's
// step.
#pragma once

#include "platform/base/Types.h"

class CUiMessageHost {
public:
    virtual ~CUiMessageHost() = default;
    virtual int GetTaskState() = 0;
    virtual int GetOperationMode() = 0;
    // CEditorPlayer::OnPlayStatus.
    virtual void OnPlayStatus(int status, LPARAM value) = 0;
    virtual void RefreshEditorPage(int instrumentId, int channel) = 0;
    // A status line: text class, tab (instrument id), the flag; no tab activation.
    virtual void ReportStatus(const char* text, int textClass, int id, bool flag) = 0;
    // A part's value changed by received MIDI: row 0 to 127 a controller, 128 the program.
    virtual void NotifyPartChanged(int instrumentId, int part, int subPart, int row) = 0;
    // The sound scan's next step; create 1 may open the scan file.
    virtual void SoundScanStep(int create) = 0;
    // An instrument's input thread changed look-up tables (TM_UI_LUT_CHANGED).
    virtual void OnLookUpTableChanged(int /*instrumentId*/) {}
};

// Handles message (text: the owned text of TM_UI_STATUS_TEXT, taken by the caller; null for other
// messages). False for a message that is not the application's own here.
bool HandleUiMessage(CUiMessageHost* host, UINT message, WPARAM wParam, LPARAM lParam, const char* text);
