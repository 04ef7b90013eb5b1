/*
 * Sets up an external MIDI controller and steers its processing thread. Init runs the reset, the
 * id with its defaults and the message rings in that order, and stops at the first step that
 * fails. StartProcessThread depends on the stored id twice: to ask the workspace settings whether
 * the controller is enabled, and to tell the thread which controller to attach to.
 */
#include "app/instruments/CController.h"

#include "app/instruments/CInstrumentApplication.h"
#include "app/instruments/CProcessController.h"
#include "app/shared/CWorkspaceSettings.h"
#include "app/shared/ThreadMessages.h"
#include "platform/base/Log.h"
#include "platform/thread/ThreadMessages.h"

int CController::Init(int id, bool defaultNames)
{
    if (Reset(defaultNames) != 0)
        return 2;
    if (SetId(id, defaultNames) != 0)
        return 20;
    // The rings of its id: its input thread passes received SysEx on through them.
    AssignRings();
    return 0;
}

int CController::SetId(int id, bool defaultNames)
{
    m_TypeId = static_cast<std::int16_t>(id);
    if (!IsControllerId(id))
        return 1;
    // Ids count downwards: -101 gives 1, -103 gives 3, so number - 1 stays within the three
    // colours.
    int number = INSTRUMENT_CONTROLLER_1 - id + 1;
    if (defaultNames) {
        m_ModelName.Format("Controller %d", number);
        m_MakerName = "MIDI";
    }
    static constexpr DWORD kColours[3] = {0xA000A0, 0x500050, 0x301030};
    m_Colours[0] = kColours[number - 1];
    // Held over the whole loop, so that no other holder of this lock meets half-reset channels.
    std::lock_guard<std::mutex> lock(m_ChannelLock);
    for (int channel = 0; channel < 16; ++channel) {
        m_ChannelFlags[channel] = 1;   // THRU on this channel
        m_ChannelInUse[channel] = 0;
        m_ChannelValues[0][channel] = 0;
        m_ChannelValues[1][channel] = 0;
    }
    return 0;
}

void CController::StartProcessThread(CInstrumentApplication* app)
{
    if (!app)
        return;
    CWorkspaceSettings* settings = app->GetWorkspaceSettings();
    const bool enabled = settings && settings->IsInstrumentEnabled(m_TypeId);
    CWinThread* thread = GetProcessThread();
    if (!enabled) {
        if (thread)
            PostThreadMessage(thread->m_nThreadID, TM_PROC_CONTROL, PROC_CONTROL_PRIORITY, THREAD_PRIORITY_LOWEST);
        return;
    }
    if (!thread) {
        thread = CWorkerThread::Start<CProcessController>(0, THREAD_PRIORITY_NORMAL, CWorkerThread::kReadyBound, app);
        if (!thread) {
            // Without it the controller has no monitoring and no capture; no message.
            LogWrite(LogCategory::Thread, "The processing thread of %s could not be started", m_ModelName.GetString());
            return;
        }
        SetProcessThread(thread);
        SetProcessThreadName();
    }
    // Posted to a thread that was already running too, which lifts it from the lowest priority
    // after the controller is enabled again.
    PostThreadMessage(thread->m_nThreadID, TM_PROC_CONTROL, PROC_CONTROL_PRIORITY, THREAD_PRIORITY_TIME_CRITICAL);
    PostThreadMessage(thread->m_nThreadID, TM_PROC_CONTROL, PROC_CONTROL_ATTACH, m_TypeId);
}
