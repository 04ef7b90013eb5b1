/*
 * Keeps the installed application in one atomic pointer, so any thread can read it, and supplies
 * the default bodies of the interface's attach, state and posting calls. Attaching runs in a fixed
 * order: the instrument stores the thread, then a non-null thread is named after the model and
 * bound back to the instrument. A null thread detaches, and a null instrument makes both attach
 * calls do nothing. The posting calls look up the UI thread's id each time they run.
 */
#include "app/instruments/CInstrumentApplication.h"

#include <atomic>

#include "app/instruments/CInputMIDI.h"
#include "app/instruments/CInstrument.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/COutputMIDI.h"
#include "platform/thread/ThreadMessages.h"
#include "platform/thread/ThreadPayload.h"
#include "platform/thread/UIThread.h"

namespace {
std::atomic<CInstrumentApplication*> g_Application{nullptr};
}

void SetInstrumentApplication(CInstrumentApplication* app)
{
    g_Application.store(app);
}

CInstrumentApplication* GetInstrumentApplication()
{
    return g_Application.load();
}

void CInstrumentApplication::AttachInputThread(CInputMIDI* thread, CInstrument* instrument, bool linkParts)
{
    if (!instrument)
        return;
    instrument->SetInputThread(thread);
    if (thread) {
        CString name;
        name.Format("MIDI IN:  %s", instrument->m_ModelName.GetString());
        thread->SetThreadName(name);
        thread->BindInstrument(instrument);
    }
    for (int i = 0; i < instrument->m_PartCount; ++i) {
        CInstrumentPart* part = instrument->m_Parts[i];
        if (!part)
            continue;
        // Without linking, without a thread, or past the thread's table count, the part gets null,
        // so it does not keep a table from an earlier thread.
        part->SetPartLut(linkParts && thread && i < thread->GetPartLutCount() ? thread->GetPartLut(i) : nullptr);
    }
}

void CInstrumentApplication::AttachOutputThread(COutputMIDI* thread, CInstrument* instrument)
{
    if (!instrument)
        return;
    instrument->SetOutputThread(thread);
    if (thread) {
        CString name;
        name.Format("MIDI OUT:  %s", instrument->m_ModelName.GetString());
        thread->SetThreadName(name);
        thread->BindInstrument(instrument);
    }
}

bool CInstrumentApplication::ExchangeTaskState(int expected, int state)
{
    if (GetTaskState() != expected)
        return false;
    SetTaskState(state);
    return true;
}

bool CInstrumentApplication::PostToUserInterface(UINT message, WPARAM wParam, LPARAM lParam)
{
    DWORD ui = GetUIThreadId();
    // An id of 0 means there is no UI thread: the result is false and nothing is posted.
    return ui && PostThreadMessage(ui, message, wParam, lParam);
}

bool CInstrumentApplication::PostTextToUserInterface(UINT message, WPARAM wParam, const CString& text)
{
    DWORD ui = GetUIThreadId();
    return ui && PostThreadText(ui, message, wParam, text);
}
