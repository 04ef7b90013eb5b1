// The pictures of the sound dialogs, drawn the first time a window shows them: the row pictures of
// the substitutes' list (eight of 16 x 15) and the three pictures of the sound selection's rows (an
// entry of the substitution table: none, taken without asking, offered).
#pragma once

class CImageList;

// Registers what is not registered yet.
void RegisterSoundDialogBitmaps();
// The substitutes' pictures into images (made 16 x 15 first).
void LoadLookUpTablesImages(CImageList* images);
