// The user-interface thread: the thread to which a CWinThread object (the application) is
// attached with UIThreadAttach. Its queue is drained by PumpMessages: explicitly in tests, or by
// an event loop that installs a wake-up callback and pumps when woken.
//
// Other threads post window updates to it with UIThreadPost (no waiting), and hand work whose answer
// they need (message boxes, file dialogs) to it with UIThreadCall and wait for the answer; every wait of the UI thread (WaitForSingleObject) keeps
// running such calls, so it cannot deadlock on a thread that waits for one.
#pragma once

#include <functional>

#include "platform/thread/CMessageQueue.h"

class CWinThread;

// Attaches the thread object to the calling thread and makes it the UI thread (null: none).
void UIThreadAttach(CWinThread* thread);
void UIThreadDetach();
CWinThread* GetUIThread();
DWORD GetUIThreadId();
bool IsUIThread();

// Runs function on the UI thread and returns its result; the calling thread waits. On the UI thread
// itself, or without a UI thread, it runs at once. When the UI thread does not take the call within
// the bound of waits without limit, a log line is written and `refused` is returned.
int UIThreadCall(const std::function<int()>& function, int refused = 0);

// Runs call on the UI thread after everything posted to it before (messages and calls), when its
// queue is pumped; the caller does not wait. The way other threads update windows. On the UI thread
// itself the call is queued as well. False without a UI thread: the call is freed unrun.
bool UIThreadPost(std::function<void()> call);

// Runs the calls waiting for the calling thread; returns how many ran.
int RunPendingUICalls();
int RunPendingCalls(CMessageQueue* queue);

// Runs what is queued for the UI thread (calls and messages); on the UI thread only.
int PumpUIThread();

// The hook of an event loop: called on the posting thread when the UI queue goes from idle to busy.
void SetUIWakeCallback(CMessageQueue::WakeFunction wake, void* context);
