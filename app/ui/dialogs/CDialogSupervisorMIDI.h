// "MIDI Supervisor": watches an arranger's MIDI IN through the program's input thread. In MIDI OUT
// mode it lists per part whether anything arrived on the part's channel; in MIDI THRU mode whether
// the program's loop probe came back (the arranger's own THRU echoes). The list is read again every
// 500 ms. While it is open the input thread passes no notes through the internal MIDI THRU, so that
// a correctly set arranger stays silent; however it closes, notes pass again.
#pragma once

#include "platform/ui/CColumnList.h"
#include "platform/ui/CColumnListRows.h"
#include "platform/ui/CDialog.h"

class CInstrumentApplication;
class CInstrumentQL;

class CDialogSupervisorMIDI : public CDialog {
public:
    // part 0 or less: all parts, n: part n - 1; mode 1 MIDI THRU, else MIDI OUT; style 1: the style
    // parts, 0 the song parts.
    CDialogSupervisorMIDI(int part, int ignored, int mode, int instrumentId, BYTE style, CInstrumentApplication* app,
                          CWnd* parent = nullptr);

    // The rows shown.
    const CColumnListTexts& Rows() const { return m_Rows; }

protected:
    void BuildDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnTimer(UINT_PTR id) override;
    void OnDestroy() override;
    void OnRestart();

private:
    CInstrumentQL* Arranger() const;
    void FillList();
    // The input thread's note THRU: on (closing) or off (opening).
    void PassNotes(bool on);

    int m_PartFilter;
    int m_Mode;
    int m_InstrumentId;
    BYTE m_Style;
    CInstrumentApplication* m_pApp;
    bool m_Opened = false;
    UINT_PTR m_Timer = 0;
    CColumnList* m_pList = nullptr;
    CColumnListTexts m_Rows;

    DECLARE_MESSAGE_MAP()
};
