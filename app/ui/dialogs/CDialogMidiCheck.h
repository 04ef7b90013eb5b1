// The base of the pages of the MIDI-settings check: a modal dialog for one QL arranger that tells
// how to reach one MIDI menu on the arranger's front panel, shows the values that menu must have
// for the current operation mode (read-only), and offers check buttons on some pages: receive tests
// that play notes through the program, or the MIDI supervisor. The pages change no settings of the
// program; Continue goes on to the next page, Cancel ends the check.
//
// A page describes its menu path, rows and buttons; the base lays them out, exchanges the values
// and runs what the buttons ask for.
#pragma once

#include <vector>

#include "app/arranger/CInstrumentQL.h"
#include "app/arranger/MidiCheckSteps.h"
#include "platform/base/CString.h"
#include "platform/ui/CDialog.h"

class CInstrument;
class CInstrumentApplication;

class CDialogMidiCheck : public CDialog, public CMidiCheckPage {
public:
    // page: QL_MIDI_CHECK_PAGE; app null: the installed application.
    CDialogMidiCheck(UINT templateId, int page, CInstrument* arranger, CInstrumentApplication* app);

    // Whether the page applies to the current operation mode.
    bool GetRequiredChecks() override;
    INT_PTR DoModal() override { return CDialog::DoModal(); }

    // One row of required settings: its label, its values, and the text of its check button ("" none).
    struct Row {
        CString label;
        std::vector<CString> values;
        CString button;
    };
    // What the page shows now (for tests).
    const std::vector<Row>& GetRows() const { return m_Rows; }

protected:
    // The submenus after "MIDI" on the arranger ("Edit System", "Parameters").
    virtual std::vector<CString> MenuPath() const = 0;
    // The rows for the current mode.
    virtual std::vector<Row> MakeRows() = 0;
    // A line below the rows ("" none).
    virtual CString Note() const { return CString(); }
    // "Check All Parts" and the "Current Test" line.
    virtual bool HasCheckAll() const { return false; }
    virtual bool HasCurrentTest() const { return false; }
    // A row's check button (row), or "Check All Parts" (-1).
    virtual void OnCheck(int /*row*/) {}

    void BuildDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnCommand(UINT id) override;
    void OnCancel() override;

    // Shows the box, then runs the steps: texts into "Current Test", messages to the arranger,
    // pauses that keep the window alive; the buttons rest meanwhile.
    void RunReceiveTest(const CString& box, const std::vector<MIDI_CHECK_STEP>& steps);
    // The MIDI supervisor for all parts (mode 1 MIDI THRU, else MIDI OUT).
    void OpenSupervisor(int mode, bool style);
    // The arranger's channel of a kind (0, 1 style control; 2, 3 performance), -1 unknown.
    int ArrangerChannel(int kind) const;
    int Mode() const;

    CInstrument* m_pArranger;
    CInstrumentApplication* m_pApp;

private:
    int m_Page;
    std::vector<Row> m_Rows;
    bool m_Testing = false;
};
