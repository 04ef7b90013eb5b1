/*
 * Unpacks messages posted to the user-interface thread and passes their values to the host, which
 * does the work. True means the message was taken, even if the state or mode made it do nothing.
 */
#include "app/shared/UiMessages.h"

#include <cstdint>

#include "app/shared/OperationMode.h"
#include "app/shared/TaskState.h"
#include "app/shared/ThreadMessages.h"

bool HandleUiMessage(CUiMessageHost* host, UINT message, WPARAM wParam, LPARAM lParam, const char* text)
{
    if (!host)
        return false;
    switch (message) {
    case TM_UI_PLAY_STATUS: {
        // Only the editor modes play songs and styles.
        const int mode = host->GetOperationMode();
        if (ModeFlag(mode, MODE_FLAG_EDITOR))
            host->OnPlayStatus(static_cast<int>(wParam & 0xF), lParam);
        return true;
    }
    case TM_UI_PROGRAM_CHANGE_SENT:
        // The instrument id travels in lParam and the channel in wParam.
        host->RefreshEditorPage(static_cast<int>(lParam), static_cast<int>(wParam));
        return true;
    case TM_UI_STATUS_TEXT:
        // A wParam of 0x40020403 gives class 2, instrument 0x403 - 1024 = 3 and a set flag. While
        // the program closes, the text is dropped.
        if (host->GetTaskState() != TASK_CLOSING)
            host->ReportStatus(text ? text : "", static_cast<int>(wParam >> 16 & 0xFF),
                               static_cast<int>(wParam & 0xFFFF) - 1024, (wParam >> 30 & 1) != 0);
        return true;
    case TM_UI_PART_CHANGED:
        // The instrument id is 16 bits with its sign: controllers are -101 to -103.
        // The sub-part is 16 bits with its sign too: -1 for none.
        host->NotifyPartChanged(PartChangedInstrumentId(wParam), static_cast<int>(lParam & 0xFFFF),
                                static_cast<std::int16_t>(wParam >> 16 & 0xFFFF), static_cast<int>(lParam >> 16 & 0xFFF));
        return true;
    case TM_UI_LUT_CHANGED:
        host->OnLookUpTableChanged(LutChangedInstrumentId(wParam));
        return true;
    case TM_UI_STEP:
        // Another wParam is taken without a step.
        if (wParam == 1)
            host->SoundScanStep(static_cast<int>(lParam));
        return true;
    default:
        return false;
    }
}
