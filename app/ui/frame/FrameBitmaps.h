// The pictures and the link cursor of the small windows, registered under their FrameIds.h ids.
#pragma once

// Registers what is not registered yet; every window that shows them calls it before loading.
void RegisterFrameBitmaps();
