// "Performance List Manager" (dialog 585), modeless: the performances of a list from a *.ups file
// (mode 1), with the operations on the selected ones and on the list, or the names of the
// arranger's list (mode 2), of which one is chosen on the arranger. The application sets it up for
// a list whenever its performance commands open it or change the list.
#pragma once

#include <cstdint>
#include <vector>

#include "app/shared/InstrumentIds.h"
#include "platform/base/CString.h"
#include "platform/ui/CDialog.h"

class CInstrument;
class CInstrumentQL;
class CMiruvoApp;
class CPerformanceList;

class CDialogPerformanceList : public CDialog {
public:
    CDialogPerformanceList();
    ~CDialogPerformanceList() override;

    // Makes the modeless window, a tool window of the owner's window when given; FALSE when it
    // exists.
    using CDialog::Create;
    BOOL Create(CWnd* owner = nullptr);
    // Binds the list (mode 1) or the arranger's names (mode 2) of the instrument; the selection is
    // cleared, the controls and rows follow.
    void Setup(CPerformanceList* list, int instrumentId, int mode, CMiruvoApp* app);
    void FillList();
    void UpdateControls();

    // The list box's selection (ascending row indices).
    std::vector<int> GetSelection() const;

    // The handlers of the controls.
    void OnSelectionChanged();
    void OnLoadPerformanceInArranger();
    void OnSendPerformance();
    void OnAddPerformance();
    void OnCopySelected() { CopyOrMoveSelected(false); }
    void OnMoveSelected() { CopyOrMoveSelected(true); }
    void OnRenamePerformance();
    void OnDeleteSelected();
    void OnExportSelected();
    void OnExportList();
    void OnImportList();
    void OnLoadList();
    void OnSaveList();
    void OnReloadFromArranger();

    int GetMode() const { return m_Mode; }
    int GetInstrumentId() const { return m_InstrumentId; }
    int GetSelectedIndex() const { return m_SelectedIndex; }
    int GetSelectionCount() const { return m_SelectionCount; }

    CString m_WorkingText;
    CMiruvoApp* m_pApp = nullptr;
    CPerformanceList* m_pList = nullptr;
    std::int16_t m_InstrumentId = INSTRUMENT_NONE;
    CInstrument* m_pInstrument = nullptr;
    CInstrumentQL* m_pArranger = nullptr;
    std::int32_t m_SelectedIndex = -1;
    std::int32_t m_SelectionCount = 0;
    std::int32_t m_Mode = 1;
    BYTE m_Filled = 0;

protected:
    void BuildDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnCommand(UINT id) override;

private:
    void CopyOrMoveSelected(bool move);
    // The list after a change: selection cleared, rows and controls anew.
    void Refill();
};
