// The display timer's jobs: each tick of the user-interface thread's display timer refreshes one
// kind of dirty instrument page or pane. A tick runs the jobs from the next one on until one had
// something to do or the round is back where the tick began; the timer is then armed again (500 ms
// with "Part Window Mode" 1, else 250 ms).
//
// With "Part Window Mode" 1 a round is: job -1 all Main pages; 0 to 7 the subpages 5, 4, 0, 8, 1,
// 6, 7, 2; 8 the part pane; 9 the track and the table pane; 10 the pending table position in the
// look-up-table dialog; 11 counts the round and every 11th round rechecks the connections.
// Otherwise a round is: job -1 the Main page of part 0; 0 to 27 Main pages and subpages by the
// table of the implementation (parts 1 to 19, subpages 0, 1, 2, 4, 5, 6, 7, 8); 25 the part pane;
// 28 the track and table panes; 29 to 32 the Main pages of parts 20 to 23; 33 the pending table
// position; 34 counts the round and every sixth round rechecks the connections.
// Every eighth tick also sends the arrangers' connection checks.
#pragma once

#include "platform/base/Types.h"

// What the jobs do, on the application.
class CDisplayJobHost {
public:
    virtual ~CDisplayJobHost() = default;

    virtual int GetTaskState() = 0;
    // The sound scan's output file is open: the timer rests until the scan ends.
    virtual bool IsSoundScanRunning() = 0;
    virtual int GetPartWindowMode() = 0;
    // Redraws the dirty pages of a kind (2 Main pages, 4 subpages) and part or subpage (-1 any)
    // of any instrument: the number of views redrawn.
    virtual int RefreshViews(int kind, int part) = 0;
    virtual bool IsPartPaneDirty() = 0;
    virtual void UpdatePartPane(int code) = 0;
    virtual bool IsTrackPaneDirty() = 0;
    virtual void UpdateTrackPane(int code) = 0;
    virtual bool IsTablePaneDirty() = 0;
    virtual void RefreshTablePane(int code) = 0;
    // PackTablePosition; 0 none.
    virtual DWORD GetPendingTablePosition() = 0;
    virtual void ClearPendingTablePosition() = 0;
    virtual bool HasLookUpTableDialog() = 0;
    virtual void ShowLookUpTableDialog(int instrument, int part, int item) = 0;
    virtual void RecheckConnections() = 0;
    virtual void SendConnectionChecks(bool repeat) = 0;
};

// A table position for the look-up-table dialog: bit 31 set, the instrument id in bits 20 to 30 (11
// bits with their sign), part + 1 in bits 12 to 19 and item + 1 in bits 0 to 11, so that part 0,
// item 0 and -1 (none) all travel; 0 is no position.
constexpr DWORD TABLE_POSITION_SET = 0x80000000u;
constexpr DWORD PackTablePosition(int instrument, int part, int item)
{
    return TABLE_POSITION_SET | (static_cast<DWORD>(instrument) & 0x7FFu) << 20 |
           (static_cast<DWORD>(part + 1) & 0xFFu) << 12 | (static_cast<DWORD>(item + 1) & 0xFFFu);
}
// false for no position.
inline bool UnpackTablePosition(DWORD position, int* instrument, int* part, int* item)
{
    if (!(position & TABLE_POSITION_SET))
        return false;
    int id = static_cast<int>(position >> 20 & 0x7FF);
    if (id & 0x400)
        id -= 0x800;
    *instrument = id;
    *part = static_cast<int>(position >> 12 & 0xFF) - 1;
    *item = static_cast<int>(position & 0xFFF) - 1;
    return true;
}

struct DISPLAY_TIMER_STATE {
    int Job = -1;     // the next job
    int Ticks = 64;   // ticks so far
    int Rounds = 0;   // rounds counted by the last job
};

constexpr int DISPLAY_TIMER_FOLLOW_MS = 500;  // "Part Window Mode" 1
constexpr int DISPLAY_TIMER_PARTS_MS = 250;   // one window per part
constexpr int DISPLAY_PANE_CODE = 69;

// One tick: the ms to arm the timer again, 0 when it rests (task state 11, sound scan).
int DisplayTimerTick(DISPLAY_TIMER_STATE* state, CDisplayJobHost* host);
