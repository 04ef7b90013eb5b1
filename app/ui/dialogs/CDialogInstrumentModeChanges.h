// "Settings for new Mode" (dialog 706): the recommended settings of an instrument's 16 MIDI
// channels for an operation mode (MIDI THRU through the program, Local Control of the song and of
// the style parts, sound substitution), one row per part, with the settings of the selected
// part's channel to change, and what the mode needs in the instrument itself. The settings come
// from the instrument; after IDOK the caller takes the four columns (CopyColumns). Escape ends
// it with IDCANCEL; there is no Cancel button.
#pragma once

#include "app/instruments/CModeChangeSettings.h"
#include "platform/ui/CColumnList.h"
#include "platform/ui/CColumnListRows.h"
#include "platform/ui/CDialog.h"

class CWorkspaceSettings;

class CDialogInstrumentModeChanges : public CDialog {
public:
    // flag: without effect.
    CDialogInstrumentModeChanges(CInstrument* instrument, int mode, const CWorkspaceSettings* settings, bool flag,
                                 CWnd* parent = nullptr);

    const CModeChangeSettings& Settings() const { return m_Settings; }
    void CopyColumns(int (*columns)[MODE_CHANNELS]) const { m_Settings.CopyTo(columns); }
    int GetSelectedPart() const { return m_SelectedPart; }

protected:
    void BuildDialog() override;
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnCommand(UINT id) override;

private:
    void FillList();
    void ShowSelectedPart();
    void OnSelectionChanged();

    CModeChangeSettings m_Settings;
    int m_SelectedPart = 0;
    CColumnList* m_pList = nullptr;
    CColumnListTexts m_Rows;
    bool m_Filling = false;
};
