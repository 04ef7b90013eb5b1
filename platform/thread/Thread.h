// The public header of platform/thread.
#pragma once

#include "platform/thread/CEvent.h"
#include "platform/thread/CMessageQueue.h"
#include "platform/thread/CWinThread.h"
#include "platform/thread/CWorkerThread.h"
#include "platform/thread/ThreadMessages.h"
#include "platform/thread/ThreadPayload.h"
#include "platform/thread/ThreadTimers.h"
#include "platform/thread/ThreadTypes.h"
#include "platform/thread/UIThread.h"
