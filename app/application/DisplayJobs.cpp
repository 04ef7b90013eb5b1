/*
 * Spreads display refreshes over timer ticks, so that a tick ends at the first job that finds
 * work. DisplayTimerTick picks one of two job rounds by the part window mode and steps through it,
 * while the job functions ask the host what is dirty and report back whether they did anything.
 * The position in the round and the counters live in the caller's DISPLAY_TIMER_STATE, which must
 * therefore persist between ticks.
 */
#include "app/application/DisplayJobs.h"

#include "app/instruments/ParameterMessage.h"
#include "app/shared/TaskState.h"

namespace {

constexpr int kMainPage = VIEW_KIND_PART_MAIN;
constexpr int kSubpage = VIEW_KIND_INSTRUMENT_PAGE;

// "Part Window Mode" 1.
constexpr int kFollowSubpages[8] = {5, 4, 0, 8, 1, 6, 7, 2};
constexpr int kFollowLast = 11;
constexpr int kFollowRecheckRounds = 11;

// One window per part: jobs 0 to 27 as (kind, part or subpage); kind 0 marks the part pane.
struct Refresh {
    int kind;
    int part;
};
constexpr Refresh kPartJobs[28] = {
    {kMainPage, 16}, {kMainPage, 3},  {kSubpage, 5},   {kMainPage, 1},  {kSubpage, 1},   {kMainPage, 17},
    {kMainPage, 5},  {kSubpage, 4},   {kMainPage, 2},  {kMainPage, 18}, {kSubpage, 0},   {kMainPage, 10},
    {kMainPage, 4},  {kSubpage, 6},   {kMainPage, 19}, {kMainPage, 11}, {kSubpage, 8},   {kMainPage, 6},
    {kMainPage, 12}, {kSubpage, 2},   {kMainPage, 14}, {kMainPage, 7},  {kSubpage, 7},   {kMainPage, 13},
    {kMainPage, 15}, {0, 0},          {kMainPage, 8},  {kMainPage, 9},
};
constexpr int kPartsPanes = 28;
constexpr int kPartsFirstExtra = 29;  // Main pages of parts 20 to 23
constexpr int kPartsTable = 33;
constexpr int kPartsLast = 34;
constexpr int kPartsRecheckRounds = 6;

// Both panes are handled in the same tick; the first does not put off the second.
bool Panes(CDisplayJobHost* host)
{
    bool did = false;
    if (host->IsTrackPaneDirty()) {
        host->UpdateTrackPane(DISPLAY_PANE_CODE);
        did = true;
    }
    if (host->IsTablePaneDirty()) {
        host->RefreshTablePane(DISPLAY_PANE_CODE);
        did = true;
    }
    return did;
}

bool PartPane(CDisplayJobHost* host)
{
    if (!host->IsPartPaneDirty())
        return false;
    host->UpdatePartPane(-1);
    return true;
}

bool PendingTablePosition(CDisplayJobHost* host)
{
    int instrument = 0;
    int part = 0;
    int item = 0;
    // Without an open dialog the position stays pending and is tried again in a later round.
    if (!UnpackTablePosition(host->GetPendingTablePosition(), &instrument, &part, &item) || !host->HasLookUpTableDialog())
        return false;
    host->ShowLookUpTableDialog(instrument, part, item);
    host->ClearPendingTablePosition();
    return true;
}

bool CountRound(DISPLAY_TIMER_STATE* state, CDisplayJobHost* host, int every)
{
    // Returning false on the other rounds lets the tick go on to job -1. Both modes share the
    // Rounds counter, so a mode change does not restart the count.
    if (++state->Rounds % every != 0)
        return false;
    host->RecheckConnections();
    return true;
}

// Runs one job; true when it had something to do.
bool RunFollowJob(int job, DISPLAY_TIMER_STATE* state, CDisplayJobHost* host)
{
    if (job == -1)
        return host->RefreshViews(kMainPage, -1) > 0;
    if (job < 8)
        return host->RefreshViews(kSubpage, kFollowSubpages[job]) > 0;
    switch (job) {
    case 8:
        return PartPane(host);
    case 9:
        return Panes(host);
    case 10:
        return PendingTablePosition(host);
    default:
        return CountRound(state, host, kFollowRecheckRounds);
    }
}

bool RunPartsJob(int job, DISPLAY_TIMER_STATE* state, CDisplayJobHost* host)
{
    if (job == -1)
        return host->RefreshViews(kMainPage, 0) > 0;
    if (job < kPartsPanes) {
        const Refresh& refresh = kPartJobs[job];
        if (refresh.kind == 0)
            return PartPane(host);
        return host->RefreshViews(refresh.kind, refresh.part) > 0;
    }
    if (job == kPartsPanes)
        return Panes(host);
    // Jobs 29 to 32 map to parts 20 to 23: job 31 gives 20 + 31 - 29 = 22.
    if (job < kPartsTable)
        return host->RefreshViews(kMainPage, 20 + job - kPartsFirstExtra) > 0;
    if (job == kPartsTable)
        return PendingTablePosition(host);
    return CountRound(state, host, kPartsRecheckRounds);
}

} // namespace

int DisplayTimerTick(DISPLAY_TIMER_STATE* state, CDisplayJobHost* host)
{
    // A resting tick leaves the job position and the counters as they were.
    if (!state || !host || host->GetTaskState() == TASK_CLOSING || host->IsSoundScanRunning())
        return 0;
    const bool follow = host->GetPartWindowMode() == 1;
    const int last = follow ? kFollowLast : kPartsLast;
    // The mode can change between ticks: job 20 of the longer round lies beyond 11, so the follow
    // round starts over at -1.
    if (state->Job < -1 || state->Job > last)
        state->Job = -1;
    const int start = state->Job;
    bool did = false;
    do {
        const int job = state->Job;
        // Job advances before the work runs, so the next tick resumes after the job that ended
        // this one. With nothing to do, a follow tick starting at 5 runs 5 to 11, then -1 to 4,
        // and stops when Job is 5 again.
        state->Job = job >= last ? -1 : job + 1;
        did = follow ? RunFollowJob(job, state, host) : RunPartsJob(job, state, host);
    } while (!did && state->Job != start);
    // Ticks starts at 64, so the first checks go out when it reaches 72.
    if (++state->Ticks % 8 == 0)
        host->SendConnectionChecks(true);
    return follow ? DISPLAY_TIMER_FOLLOW_MS : DISPLAY_TIMER_PARTS_MS;
}
