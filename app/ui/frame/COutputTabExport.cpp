// Export of a monitor tab's messages: every message as an event of a temporary track, written by
// the application's recording writer.
#include "app/ui/frame/COutputTab.h"

#include "app/midi/MidiPortTypes.h"
#include "app/ui/frame/CFrameApplication.h"
#include "platform/base/Log.h"
#include "platform/base/MessageBox.h"
#include "suite/CTrackMIDI.h"

void COutputTab::ExportDisplay(int kind)
{
    CFrameApplication* app = GetFrameApplication();
    if (!app || !m_bInUse || !m_bHasInstrument || kind < 1 || kind > 3 || !m_pModel->IsMonitor())
        return;
    if (m_pMonitorState && (m_pMonitorState->monitorIn.load() || m_pMonitorState->monitorOut.load())) {
        AfxMessageBox("Export not possible while recording data.\nPlease stop recording before you select the data export",
                      MB_OK);
        return;
    }
    // The rows keep their messages: the bytes, times and directions go to the track as they came,
    // whatever number format the rows show.
    CTrackMIDI track;
    CEventMIDI event;
    for (std::size_t i = 0; i < m_pModel->MessageCount(); ++i) {
        const COutputRowModel::MonitorMessage& message = m_pModel->Message(i);
        const BYTE* bytes = m_pModel->MessageBytes(i);
        int length = static_cast<int>(message.length);
        event.InitData();
        event.SetStatus(message.statusClass);
        if (length > 3) {
            if (event.DataAllocate(length - 1) != MIDI_DATA_OK) {
                LogWrite(LogCategory::Ui, "Export: a message of %d bytes left out (no room for it)", length);
                continue;
            }
            for (int d = 1; d < length; ++d)
                event.SetDataExtended(bytes[d], d - 1);
        } else {
            event.SetStatus(bytes[0]);
            if (length > 1)
                event.SetData1(bytes[1]);
            if (length > 2)
                event.SetData2(bytes[2]);
        }
        event.SetTicks(static_cast<int>(message.time));
        event.SetUserData(message.direction == 0 ? 0x81 : 0x80, 0);
        // A Standard MIDI File takes no system messages above SysEx.
        if (kind != 2 || event.GetStatus() <= 0xF0)
            track.m_EventList.AddTail(event);
        event.DataFree();
    }
    static const char formats[] = {'c', 'm', 'h'};
    app->SaveRecording(m_InstrumentId, false, true, formats[kind - 1], &track);
}
