// "Initialise Parts" (dialog 802): resets the ticked controllers of the chosen parts of an
// instrument, as control changes or as SysEx data sets. "Apply" sends on a worker while the
// progress window shows; the dialog closes with OK when the messages are out. Cancel closes it
// unless a send runs.
#pragma once

#include <memory>

#include "app/arranger/ArrangerJobs.h"
#include "app/instruments/PartInit.h"
#include "platform/ui/CComboBox.h"
#include "platform/ui/CDialog.h"

class CInstrument;
class CInstrumentApplication;

class CDialogPartInit : public CDialog {
public:
    // labelArgument: handed to the part labels (CInstrument::FormatPartLabel).
    CDialogPartInit(CInstrument* instrument, int labelArgument, CInstrumentApplication* app, CWnd* parent = nullptr);
    ~CDialogPartInit() override;

    // The values taken from the controls (the part choice once the list is filled).
    const PART_INIT_CHOICE& GetChoice() const { return m_Choice; }
    bool IsSending() const { return m_Sending; }

protected:
    void BuildDialog() override;
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    // "Apply".
    void OnOK() override;
    void OnCancel() override;
    void OnSelectAll() { SelectGroups(true); }
    void OnSelectNone() { SelectGroups(false); }
    void OnControlChange();
    void OnSysEx();

private:
    void FillParts();
    void SelectGroups(bool on);
    void EnableControlChangeGroups();
    void Finished();

    CInstrument* m_pInstrument;
    CInstrumentApplication* m_pApp;
    int m_LabelArgument;
    PART_INIT_CHOICE m_Choice;
    // The radio pair: 0 "CC MIDI Messages", 1 "Sys Ex MIDI Messages".
    int m_ModeButton = 0;
    bool m_Filled = false;
    bool m_Sending = false;
    CComboBox m_Parts;
    QMetaObject::Connection m_Changed;
    CArrangerJobs m_Worker;
    // Cleared when the dialog goes, so that a finish posted late does nothing.
    std::shared_ptr<bool> m_Alive = std::make_shared<bool>(true);

    DECLARE_MESSAGE_MAP()
};
