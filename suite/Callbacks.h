// Per-thread callbacks through which library code reports progress to the program's user
// interface. A callback registered on one thread is invisible on every other thread.
#pragma once

#include "suite/MiruvoApi.h"

typedef int (*PROGRESS_BAR_CALLBACK)(int position, int range);
typedef int (*CONNECT_DEVICE_CALLBACK)(int request, int instrument);

struct CALLBACK_VARIABLES {
    PROGRESS_BAR_CALLBACK pProgressBarUpdate;
    CONNECT_DEVICE_CALLBACK pConnectDevice;
};

// The calling thread's block (created zeroed when the thread has none).
MIRUVO_API CALLBACK_VARIABLES* CallbackGetVariables();
// Store the callback for the calling thread and in the caller's record (when given); 0.
MIRUVO_API int CallbackSetProgressBarUpdate(PROGRESS_BAR_CALLBACK callback, CALLBACK_VARIABLES* copy);
MIRUVO_API int CallbackSetConnectDevice(CONNECT_DEVICE_CALLBACK callback, CALLBACK_VARIABLES* copy);
// The calling thread's progress callback with (position, range): its result, or 0 when the range
// is 0 or the thread has none.
MIRUVO_API int ProgressBarUpdate(int position, int range);
// The calling thread's connect-device callback: its result, or 0 when the thread has none.
MIRUVO_API int ConnectDevice(int request, int instrument);
