// The pictures of the mode dialog, drawn from recipes the first time a window shows them: the three
// ways of using the arranger beside the mode buttons.
#pragma once

// Registers what is not registered yet; every window that shows them calls it before loading.
void RegisterSettingsBitmaps();
