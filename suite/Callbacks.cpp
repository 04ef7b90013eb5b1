/*
 * Keeps two function pointers per thread and calls them on request, so library code can reach the
 * user interface without knowing it. The setters and the calling functions use the calling
 * thread's block, so a callback must be registered on the thread that will report.
 */
#include "suite/Callbacks.h"

#include "platform/base/ThreadLocal.h"

namespace {

class CCallbackThread;
using CallbackBlocks = CThreadGlobal<CCallbackThread, CALLBACK_VARIABLES>;

} // namespace

CALLBACK_VARIABLES* CallbackGetVariables()
{
    return CallbackBlocks::Get();
}

int CallbackSetProgressBarUpdate(PROGRESS_BAR_CALLBACK callback, CALLBACK_VARIABLES* copy)
{
    CallbackBlocks::Get()->pProgressBarUpdate = callback;
    if (copy)
        copy->pProgressBarUpdate = callback;
    return 0;
}

int CallbackSetConnectDevice(CONNECT_DEVICE_CALLBACK callback, CALLBACK_VARIABLES* copy)
{
    CallbackBlocks::Get()->pConnectDevice = callback;
    if (copy)
        copy->pConnectDevice = callback;
    return 0;
}

int ProgressBarUpdate(int position, int range)
{
    // Leaves before the callback is looked up, so a callback can divide by range.
    if (range == 0)
        return 0;
    PROGRESS_BAR_CALLBACK callback = CallbackBlocks::Get()->pProgressBarUpdate;
    return callback ? callback(position, range) : 0;
}

int ConnectDevice(int request, int instrument)
{
    CONNECT_DEVICE_CALLBACK callback = CallbackBlocks::Get()->pConnectDevice;
    return callback ? callback(request, instrument) : 0;
}
