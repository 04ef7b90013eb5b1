// The Table View pane: for every enabled instrument the look-up tables its MIDI input thread keeps
// per channel (the sound received on each channel and sub-channel, the sound that replaces it, the
// controller values received, defined and sent). Its commands delete or re-initialise the tables,
// mute a part, open the look-up-table dialog and choose what the tree shows.
//
// The tables belong to the input thread: the pane reads them under their lock and changes them
// only under that lock or by a command to the thread.
#pragma once

#include <cstdint>

#include <QMenu>
#include <QPointer>
#include <vector>

#include "app/ui/views/CViewTree.h"
#include "app/ui/views/ViewWords.h"
#include "platform/ui/CDockablePane.h"
#include "platform/ui/CToolBar.h"

class CViewApplication;
class CInstrument;
class CInstrumentPart;
struct PART_LUT;

// What a rebuild of the Table View keeps between rebuilds.
struct TABLE_VIEW_STATE {
    std::vector<std::uint64_t> Expanded;
    bool ExpandAll = true;
};

class CTableView : public CDockablePane {
public:
    CTableView();

    void SetApplication(CViewApplication* app) { m_pApp = app; }
    CViewApplication* GetApplication() const;

    // Update type 19 forgets the expanded rows (no rebuild), 69 rebuilds keeping them, any other
    // type forgets them and rebuilds.
    void UpdateView(int updateType);
    // Forgets the expanded rows; no rebuild.
    void ResetSelection();
    void ClearExpandedItems();
    void FillTableView();
    // The rows (the expand-all flag of the state is read, not cleared).
    static void BuildTableNodes(CViewApplication* app, const TABLE_VIEW_STATE& state, VIEW_NODES* nodes);
    // The part of the channel's table is muted (its receive switch defined off).
    static bool IsPartMuted(CInstrument* instrument, int channel);

    CViewTree* GetTree() { return &m_wndTree; }
    CToolBar* GetToolBar() { return &m_wndToolBar; }
    const TABLE_VIEW_SELECTION& GetSelection() const { return m_Selection; }
    const TABLE_VIEW_STATE& GetState() const { return m_State; }
    QMenu* GetOpenMenu() const { return m_pMenu.data(); }
    void ShowContextMenu(QTreeWidgetItem* item, QPoint global);

    // Commands.
    void OnDeleteAll();
    void OnReinitAll();
    void OnShowLutAll();
    void OnShowSubstitutes();
    void OnUpdateShowSubstitutes(CCmdUI* ui);
    void OnDeleteChannel();
    void OnReinitChannel();
    void OnMuteChannel();
    void OnShowLutChannel();
    void OnDeleteSubChannel();
    void OnReinitSubChannel();
    void OnShowLutSubChannel();
    void OnDeleteController();
    void OnDeleteSubstitution();
    void OnShowControllers();
    void OnShowChannels();
    void OnShowOriginal();
    void OnRefresh();
    void OnUpdateCommand(CCmdUI* ui);
    void OnUpdateMuteChannel(CCmdUI* ui);
    void OnUpdateShowLut(CCmdUI* ui);
    void OnUpdateShowControllers(CCmdUI* ui);
    void OnUpdateShowChannels(CCmdUI* ui);
    void OnUpdateShowOriginal(CCmdUI* ui);

private:
    void OnSelection(QTreeWidgetItem* item);
    void OnExpansion(std::uint64_t word, bool expanded);
    // The selection's instrument and the part of its channel; null when missing or out of range.
    CInstrument* SelectedInstrument(CInstrumentPart** part) const;
    void ToggleSetting(BYTE* setting);
    // Posts a TM_IN_LUT_SET_CC command for the selected controller of the selected table.
    void PostControllerCommand(int code);

    CToolBar m_wndToolBar;
    CViewTree m_wndTree;
    CViewApplication* m_pApp = nullptr;
    TABLE_VIEW_SELECTION m_Selection;
    TABLE_VIEW_STATE m_State;
    QPointer<QMenu> m_pMenu;

    DECLARE_MESSAGE_MAP()
};
