// "Style Export" (dialog 792): the elements of the style workspace as a filtered list; all of them,
// the listed ones or the selected ones go one after another into a new song, saved as a Standard
// MIDI File.
#pragma once

#include "app/ui/dialogs/CStyleElementDialog.h"

class CExportStyleInSong : public CStyleElementDialog {
public:
    CExportStyleInSong(CSongApplication* app, CEditorStyle* style, CWnd* parent = nullptr);

    // mode: STYLE_EXPORT_ALL, _VISIBLE or _SELECTED; the result of SaveStyleExport.
    int Export(int mode);
    int GetLastResult() const { return m_LastResult; }

protected:
    void BuildDialog() override;
    BOOL OnCommand(UINT id) override;

private:
    int m_LastResult = -1;
};
