// The performance-list commands in the command table: new list per model, load, save, the
// Performance List Manager, the read over MIDI (also the MIDI menu's transfer item) and where the
// USB memory is mounted, each with its update handler. The application routes these ids here
// (OnCmdMsg / OnUpdateCmdUI); the work is the performance transfer's.
#pragma once

#include "platform/ui/CCmdTarget.h"

class CPerformanceTransfer;

class CPerformanceCommands : public CCmdTarget {
public:
    explicit CPerformanceCommands(CPerformanceTransfer* transfer) : m_pTransfer(transfer) {}

    void OnNewListQL3();
    void OnNewListQL4m();
    void OnNewListQL6();
    void OnLoadList();
    void OnSaveListAs();
    void OnListManager();
    void OnReadList();
    void OnUsbMountedAtQL();
    void OnUsbMountedAtPC();
    // One handler serves every update: the transfer knows each id's state.
    void OnUpdateCommand(CCmdUI* ui);

private:
    void Run(UINT id);

    CPerformanceTransfer* const m_pTransfer;

    DECLARE_MESSAGE_MAP()
};
