// One tab of the message window or the MIDI monitor: a report list of the rows of one instrument
// (or of the general lines), with the tab's display settings, its commands (context menu 182 or
// 185) and the export of a monitor tab's messages.
//
// Rows are added on the user-interface thread only; the pane hands them over from other threads.
#pragma once

#include <memory>

#include <QTreeView>

#include "app/shared/InstrumentIds.h"
#include "app/ui/frame/COutputRowModel.h"
#include "platform/base/CString.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/ui/CWndT.h"

class CCommandActions;
class QMenu;
struct MONITOR_STATE_TYPE;

class COutputTab : public CWndT<QTreeView> {
public:
    COutputTab();
    ~COutputTab() override;

    // Makes the slot a tab of the instrument: a monitor tab (monitor in a kind-1 pane) with its 13
    // columns when the id has an instrument, else a message tab with its columns; scale widens the
    // monitor's columns. Sets every display setting to its start value and empties the list.
    void InitTab(int instrumentId, int paneKind, bool monitor, double scale);
    // Frees the slot; its rows stay until it is made a tab again.
    void ReleaseTab() { m_bInUse = 0; }

    // A monitor row set: the message's rows at m_LineCount (shown at the next FlushRows). time is
    // the timeGetTime() of its arrival; direction 0 received, 1 sent.
    void AddMonitorLine(const BYTE* bytes, int length, int direction, DWORD time);
    // A message row: source kind 0 the general tab, 1 or 2 an instrument's tab.
    void AddMessageLine(int sourceKind, int instrumentId, int category, const char* text);
    // Shows the rows added since the last flush; scrolls to the last one while auto-scrolling.
    void FlushRows();

    // The name of a program change on the channel (0-15) from the bank memory of the direction;
    // empty when none is found.
    CString DescribeProgramChange(int channel, int program, int direction) const;

    // Commands (also reached from the application's menu).
    void OnClearDisplay();
    void OnAutoScroll();
    // Repaints; with ask set and rows present, asks question A first and clears on Yes.
    void ApplyDisplaySettings(BOOL ask);
    void ToggleMonitors(BOOL ask, BOOL stop, BOOL midiIn, BOOL midiOut);
    void OnMonitorMidiIn();
    void OnMonitorMidiOut();
    // 1 CSV, 2 Standard MIDI File, 3 MMH.
    void ExportDisplay(int kind);
    // Repaints the rows in the current colour mode.
    void Redraw();
    // The width that shows every column whole (the last at its own width), with the list's frame
    // and its vertical scroll bar; 0 without columns.
    int ColumnsWidth() const;

    // The context menu of the tab (182 or 185) with its items' states; for the tab's right click.
    std::unique_ptr<QMenu> CreateContextMenu();
    // Runs the update handler of a command on a check item; for the pane's toolbar.
    COutputRowModel* GetModel() const { return m_pModel; }
    bool HasInstrument() const { return m_bHasInstrument; }
    bool IsController() const { return m_InstrumentId <= -101 && m_InstrumentId >= -103; }

    // The last bank select MSB (controller 0) and LSB (controller 32) per channel, sent and
    // received; 0xFF none.
    BYTE m_BankMsbSent[16];
    BYTE m_BankLsbSent[16];
    BYTE m_BankMsbReceived[16];
    BYTE m_BankLsbReceived[16];
    int m_InstrumentId = INSTRUMENT_NONE;
    int m_Kind = 0;
    int m_Format = 2;  // 1 decimal, 2 hexadecimal
    BYTE m_bInUse = 0;
    MONITOR_STATE_TYPE* m_pMonitorState = nullptr;
    int m_ColourMode = 2;  // 0 none, 1 directions, 2 event types
    BYTE m_bAutoScroll = 1;
    BYTE m_bSysExDescriptions = 0;
    int m_LineCount = 0;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    void OnHide();
    void OnShowOnNewMessages();
    void OnColoursNone();
    void OnColoursEvents();
    void OnColoursDirections();
    void OnFormatDecimal();
    void OnFormatHex();
    void OnSysExDescriptions();
    void OnFilterNote();
    void OnFilterControl();
    void OnFilterProgram();
    void OnFilterChannelPressure();
    void OnFilterPolyPressure();
    void OnFilterPitchBend();
    void OnFilterSysEx();
    void OnFilterRequests();
    void OnFilterFixed() {}
    void OnExportCsv() { ExportDisplay(1); }
    void OnExportMid() { ExportDisplay(2); }
    void OnExportMmh() { ExportDisplay(3); }
    void OnUpdateMonitorMidiIn(CCmdUI* ui);
    void OnUpdateMonitorMidiOut(CCmdUI* ui);
    void OnUpdateAutoScroll(CCmdUI* ui);
    void OnUpdateShowOnNewMessages(CCmdUI* ui);
    void OnUpdateColoursNone(CCmdUI* ui);
    void OnUpdateColoursEvents(CCmdUI* ui);
    void OnUpdateColoursDirections(CCmdUI* ui);
    void OnUpdateFormatDecimal(CCmdUI* ui);
    void OnUpdateFormatHex(CCmdUI* ui);
    void OnUpdateSysExDescriptions(CCmdUI* ui);
    void OnUpdateFilterNote(CCmdUI* ui);
    void OnUpdateFilterControl(CCmdUI* ui);
    void OnUpdateFilterProgram(CCmdUI* ui);
    void OnUpdateFilterChannelPressure(CCmdUI* ui);
    void OnUpdateFilterPolyPressure(CCmdUI* ui);
    void OnUpdateFilterPitchBend(CCmdUI* ui);
    void OnUpdateFilterSysEx(CCmdUI* ui);
    void OnUpdateFilterMidiClock(CCmdUI* ui);
    void OnUpdateFilterActiveSensing(CCmdUI* ui);
    void OnUpdateFilterRequests(CCmdUI* ui);
    void OnUpdateExport(CCmdUI* ui);

    DECLARE_MESSAGE_MAP()

private:
    void ToggleFilter(int which);
    void UpdateFilter(CCmdUI* ui, int which, bool enabled);
    void ApplyColumns(const std::vector<COutputRowModel::Column>& columns);
    COLORREF LineColour(int instrumentId) const;

    COutputRowModel* m_pModel = nullptr;
    bool m_bHasInstrument = false;
    bool m_bArranger = false;
    std::unique_ptr<CCommandActions> m_pMenuActions;
};
