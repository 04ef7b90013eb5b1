// The Part View pane: every enabled instrument as a tree of its part groups, parts with channel and
// sound, sub-parts and pages. Selecting or opening a node opens the instrument's window of it; the
// context menus reach the instrument's settings, MIDI connection, sound assignment and look-up
// table.
#pragma once

#include <cstdint>

#include <QMenu>
#include <QPointer>

#include "app/shared/InstrumentIds.h"
#include "app/ui/views/CViewTree.h"
#include "platform/ui/CDockablePane.h"

class CViewApplication;
class CInstrument;

class CPartView : public CDockablePane {
public:
    CPartView();

    // The application (the installed one when none is given).
    void SetApplication(CViewApplication* app) { m_pApp = app; }
    CViewApplication* GetApplication() const;

    // Rebuilds the tree of instruments and parts.
    void FillPartView();
    // The rows of the tree; false (nodes empty) after a message when the instruments do not fit.
    static bool BuildPartNodes(CViewApplication* app, VIEW_NODES* nodes);
    // The word of a node; ids and parts of 256 or more are reported in a box first.
    static DWORD MakeItemData(int part, int subPart, int instrumentId, int kind, CViewApplication* app);
    // Opens the window of the selected node; fromSelection: called by a selection change.
    void OpenSelectedItem(BOOL fromSelection);
    // While 1 the pane follows the selection of its tree.
    void SetSelectionTracking(BYTE on) { m_bSelectionTracking = on; }
    BYTE GetSelectionTracking() const { return m_bSelectionTracking; }

    CViewTree* GetTree() { return &m_wndTree; }
    // The menu of the last context-menu request, while it is open.
    QMenu* GetOpenMenu() const;
    // Opens the context menu for a row (null: from the keyboard) at a global point.
    void ShowContextMenu(QTreeWidgetItem* item, QPoint global);
    int GetMenuInstrumentId() const { return m_MenuInstrumentId; }
    int GetMenuKind() const { return m_MenuKind; }

    // Commands.
    void OnOpenWindow();
    void OnInstrumentSettings();
    void OnCloseInstrumentWindows();
    void OnOpenInstrumentWindows();
    void OnInstrumentMidiDevice();
    void OnResetSoundAssignment();
    void OnDrumsPart();
    void OnShowSubstitutionTable();
    void OnResetSubstitutionTable();
    void OnSongMode();
    void OnUpdateInstrumentSettings(CCmdUI* ui);
    void OnUpdateInstrumentMidiDevice(CCmdUI* ui);
    void OnUpdateDrumsPart(CCmdUI* ui);
    void OnUpdateShowSubstitutionTable(CCmdUI* ui);
    void OnUpdateResetSubstitutionTable(CCmdUI* ui);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The node the commands act on: the row right-clicked for the last menu until the user selects
    // a row, else the selected one, else the remembered id and kind. False when there is none (or
    // its id is INSTRUMENT_NONE).
    bool CommandNode(DWORD* word) const;
    CInstrument* CommandInstrument(int* part, int* subPart, int* kind) const;
    void AdjustLayout();

    QWidget* m_pContent = nullptr;
    CViewTree m_wndTree;
    CViewApplication* m_pApp = nullptr;
    BYTE m_bSelectionTracking = 0;
    BYTE m_bToolBar = 0;
    std::int16_t m_MenuInstrumentId = INSTRUMENT_NONE;
    int m_MenuKind = -1;
    // The word of the row right-clicked for the last menu (m_MenuNode: there is one).
    DWORD m_MenuWord = 0;
    bool m_MenuNode = false;
    QPointer<QMenu> m_pMenu;

    DECLARE_MESSAGE_MAP()
};
