// "Select the Mode of the Zorvan QL" (dialog 627): seven buttons, one per way of using the
// arranger; a press ends the dialog with OK and its mode (the two "Local Off" buttons give 8, no
// mode: the callers ask again). The dialog cannot be cancelled: OK, Cancel, Enter, Escape and the
// close box either ask to keep the current mode (when that is allowed) or insist on a choice.
#pragma once

#include "platform/ui/CDialog.h"

// The result of the two "Local Off" buttons.
constexpr int MODE_CHOICE_LOCAL_OFF = 8;

class CDialogSettingsModeQL : public CDialog {
public:
    CDialogSettingsModeQL(int currentMode, bool keepAllowed, bool moduleEnabled, bool songEditorEnabled,
                          bool styleEditorEnabled, bool liveEnabled, CWnd* parent = nullptr);

    int m_SelectedMode;

protected:
    void BuildDialog() override;
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnCommand(UINT id) override;

private:
    // OK and Cancel alike.
    void OnClose();

    bool m_KeepAllowed;
    bool m_ModuleEnabled;
    bool m_SongEditorEnabled;
    bool m_StyleEditorEnabled;
    bool m_LiveEnabled;
    int m_InitialMode;
};
