// "Sound Mode" (dialog 780): the sound mode of the QL arranger's tone, song and style parts. Only
// "Off" and "On" can be chosen; a stored mode 2 to 4 stays unless the user picks one of the two.
// "Send" sends the three modes to the arranger (01 00 00 0C tone, 01 00 00 18 style, 01 00 00 00
// song) and ends with OK; Cancel sends nothing.
#pragma once

#include "platform/ui/CDialog.h"

class CInstrumentApplication;
class CInstrumentQL;

// The modes' order in the arranger's stored triple and in the hook: song, tone, style.
constexpr int SOUND_MODE_SONG = 0;
constexpr int SOUND_MODE_TONE = 1;
constexpr int SOUND_MODE_STYLE = 2;

class CDialogSoundMode : public CDialog {
public:
    CDialogSoundMode(CInstrumentQL* arranger, const int modes[3], CInstrumentApplication* app, CWnd* parent = nullptr);

    // Song, tone, style.
    int m_Modes[3] = {};

protected:
    void BuildDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;

private:
    CInstrumentQL* m_pArranger;
    CInstrumentApplication* m_pApp;
};
