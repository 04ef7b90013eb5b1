// The pictures of the arranger's transfer dialogs, drawn from recipes the first time a window shows
// them.
#pragma once

// Registers what is not registered yet; every window that shows them calls it before loading.
void RegisterDialogBitmaps();
