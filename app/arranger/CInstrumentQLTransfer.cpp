// CInstrumentQL: the read of the arranger's performance names, loading and applying one
// performance of a list, selecting a performance on the arranger, the operation modes the editors
// need, and the redraws of the performance and styles pages.
#include <cstring>
#include <string>
#include <vector>

#include "app/arranger/ArrangerPages.h"
#include "app/arranger/CArrangerApplication.h"
#include "app/arranger/CInstrumentQL.h"
#include "app/instruments/CInputMIDI.h"
#include "app/instruments/CInstrumentApplication.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/MessageTables.h"
#include "app/shared/CWorkspaceSettings.h"
#include "app/shared/OperationMode.h"
#include "app/shared/TaskState.h"
#include "platform/base/Log.h"
#include "platform/base/MessageBox.h"

namespace {

// Moves performances between the lists, the arranger's state and the instrument. Loading checks
// the list, the running task and the input thread, clears the patches, lets ApplyPerformance work
// through the record byte by byte, and then offers an operation mode that suits the linked song or
// style. Selecting sends only a message to the instrument and leaves the lists alone. The parts
// and the control are changed under the data lock, the input thread's tables under their own
// locks, and message boxes are shown after these locks are released. The editors call the mode
// checks before they open their work.
constexpr const char* kProgramName = "VEXA";
// The same bank number that AddPerformanceStyle gives to the styles made from performances.
constexpr int kPerformanceBank = 122;
constexpr int kArrangerModeCandidates = 9;

// Without an application the box falls back to the global AfxMessageBox, so the user's answer is
// available in both cases.
int Box(CInstrumentApplication* app, const char* text, UINT style)
{
    return app ? app->ShowMessageBox(text, style) : AfxMessageBox(text, style);
}

const char* ModeName(int mode)
{
    return OperationModeName(mode);
}

// A mode outside the name table, such as the unset -1, gives an empty text instead of an access
// outside the array.
const char* ArrangerModeName(int mode)
{
    return mode >= 0 && mode < ARRANGER_MODE_NAMES ? ArrangerModeNames[mode] : "";
}

} // namespace

// ---- Reading the performance names --------------------------------------------------------------

int CInstrumentQL::ReadPerformances(CInstrumentApplication* app, int flag)
{
    app = AppOrCurrent(app);
    CPerformanceNameList& names = m_PerformanceLists.Names();
    if (names.GetCount() > 0) {
        if (Box(app, "Your currently loaded performance list will be overwritten!\nDo you really want to continue?",
                MB_YESNO | MB_ICONQUESTION) != IDYES)
            return 1;
        names.Empty();
    }
    // The state is read under the lock and the question asked after its release, so the lock is
    // not held while the user decides; it is taken again for the change.
    bool dropStyles;
    {
        auto data = LockData();
        dropStyles = m_Control.m_PerformanceStylesShown && m_StyleCounts[STYLE_KIND_PERFORMANCE] > 0;
    }
    if (dropStyles) {
        if (Box(app,
                "You are currently using external styles referenced in the\nperformances to load the styles from the "
                "USB stick.\nIf you change the list it will nno longer\be possible to load these styles from the USB "
                "stick.\n\nDo you want to continue anyway?",
                MB_YESNO | MB_ICONQUESTION) != IDYES)
            return 1;
        auto data = LockData();
        // The styles go together with the flag that shows them, under one lock, so no other holder
        // of it sees the flag set with an empty list.
        ResizeStyleArray(0, STYLE_KIND_PERFORMANCE, app);
        m_Control.m_PerformanceStylesShown = 0;
    }
    LogWrite(LogCategory::Midi, "%s", "");
    if (app)
        app->ReportProgress("Reading performances from QL started ...", 0, m_TypeId);
    names.Reset();
    // A result of 0 means that the request went out, not that names have arrived: nothing here
    // waits for an answer. A failure of the list name request that follows does not change the
    // result.
    if (!SendPredefinedMessage(REQUEST_PERFORMANCES_IN_LIST))
        return 1;
    RequestListName(app, flag);
    return 0;
}

int CInstrumentQL::RequestListName(CInstrumentApplication* app, int)
{
    // The application only serves the progress display; the request is sent without one too.
    app = AppOrCurrent(app);
    if (app) {
        ArrangerApplication(app).UpdateOutputWindow(m_TypeId);
        app->ReportProgress("Name of currently loaded performance list in QL requested ...", 0, m_TypeId);
    }
    return SendPredefinedMessage(REQUEST_PERFORMANCE_LIST_NAME) ? 0 : 1;
}

// ---- One performance ----------------------------------------------------------------------------

int CInstrumentQL::ApplyPerformance(CPerformanceList* list, int index, CInstrumentApplication* app, bool showMessages)
{
    app = AppOrCurrent(app);
    if (!list)
        list = &m_PerformanceLists.List();
    // The index is checked against the chosen list, which is the instrument's own if none was
    // given. Nothing has been changed up to here.
    if (index < 0 || index >= list->GetCount())
        return 1;
    QL_PERFORMANCE record{};
    list->GetPerformanceData(index, record.Bytes, nullptr, this, nullptr, nullptr);
    {
        auto data = LockData();
        for (int p = 0; p < m_PartCount; ++p) {
            if (!PartExists(p))
                continue;
            m_Parts[p]->ResetState();
            // The part's direct output stays its own: a part off its MFX goes there.
            InitPartOutputSlots(m_Parts[p], p);
        }
        // All candidates start at 1 before the bytes are worked through; those still at 1
        // afterwards are weighed below. The reset therefore has to stay ahead of the byte loop.
        std::memset(m_Control.m_ArrangerModeCandidates, 1, sizeof(m_Control.m_ArrangerModeCandidates));
    }
    // The first byte that fails ends the call with 1. Nothing is rolled back: the parts have
    // already been reset by then.
    for (int position = 0; position < QL_PERFORMANCE_SIZE; ++position)
        if (CPerformanceList::DescribeByte(this, &record, position, BYTE_MAP_APPLY, nullptr, nullptr, app) != 0)
            return 1;

    // The parts' patches into the input thread's tables, under each table's lock.
    if (CInputMIDI* input = GetInputThread()) {
        // Bounded by both counts, since the instrument and the input thread may hold different
        // numbers of parts.
        for (int p = 0; p < m_PartCount && p < input->GetPartLutCount(); ++p) {
            if (!PartExists(p))
                continue;
            const BYTE* bytes = m_Parts[p]->m_Patch;  // bank MSB, bank LSB, program
            // A patch byte above 127 is no valid MIDI value and leaves the table as it is.
            // LoadPerformance fills the patches with 0xFF beforehand, so a part that the record
            // gives no patch is skipped here.
            if (bytes[0] > 127 || bytes[1] > 127 || bytes[2] > 127)
                continue;
            // The last value packs the three bytes into one number: 122, 2 and 44 give 44 + 122 *
            // 256 + 2 * 65536 = 162348, or 0x027A2C.
            MIDI_PATCH_TYPE patch{bytes[0], bytes[1], bytes[2], bytes[2] | bytes[0] << 8 | bytes[1] << 16};
            PART_LUT* lut = input->GetPartLut(p);
            CPartLutLock lock(lut);
            SubPartLutSetPatches(&lut->DefaultSubPart, &patch, 1, nullptr, 0, nullptr, 0);
        }
    }

    // The arranger mode: the last candidate wins unless the mode is fixed; then the user is told.
    std::vector<CString> messages;
    {
        auto data = LockData();
        CArrangerControl& c = m_Control;
        for (int candidate = 0; candidate < kArrangerModeCandidates; ++candidate) {
            if (c.m_ArrangerModeCandidates[candidate] != 1)
                continue;
            // With candidates 2 and 5 and a mode that is not fixed, the result is 5. With a fixed
            // mode still at -1, candidate 2 is taken and 5 only leads to a message naming both.
            if (c.m_ArrangerMode == -1 || c.m_ArrangerModeFixed != 1) {
                c.m_ArrangerMode = candidate;
            } else if (showMessages) {
                CString text;
                if (candidate == c.m_ArrangerMode)
                    text.Format("Arranger type saved in performance\ncannot be sent via MIDI. \nPlease select the "
                                "arranger type\n\"%s\" manually at the QL!",
                                ArrangerModeName(candidate));
                else
                    text.Format("Arranger type saved in performance\nis not unique.\nEither \"%s\" or \"%s\".\nPlease "
                                "select manually at the QL!",
                                ArrangerModeName(c.m_ArrangerMode), ArrangerModeName(candidate));
                // The texts are collected and shown after the block, because a box shown here
                // would hold the data lock until the user answers.
                messages.push_back(text);
            }
        }
        // Turns an unsigned byte into a signed transposition: 250 becomes -6, while values up to
        // 127 stay.
        if (m_Transpose >= 128)
            m_Transpose -= 256;
    }
    for (const CString& text : messages)
        Box(app, text, MB_OK | MB_ICONINFORMATION);
    return 0;
}

// Results: 9 for an empty list, 16 for an index outside it, 5 while another task runs, 1 without
// an input thread or when applying fails, and 0 on success. The checks come first, so a refused
// call changes neither the parts nor the task state.
int CInstrumentQL::LoadPerformance(CPerformanceList* list, int index, bool open, CInstrumentApplication* app)
{
    app = AppOrCurrent(app);
    if (!list)
        list = &m_PerformanceLists.List();
    if (list->GetCount() <= 0) {
        Box(app, "Performance list is empty. It is not\npossible to start the requested data transfer!",
            MB_OK | MB_ICONERROR);
        return 9;
    }
    if (index < 0 || index >= list->GetCount()) {
        Box(app, "Selected performance not found. It is not\npossible to start the requested data transfer!",
            MB_OK | MB_ICONERROR);
        return 16;
    }
    // Without an application there is no task to collide with, so the state counts as ready.
    const int state = app ? app->GetTaskState() : TASK_READY;
    // An export may load performances while it runs. Its state is then left alone, both here and
    // at the end; only a ready state is switched to loading and back.
    if (state != TASK_READY && state != TASK_EXPORTING) {
        Box(app, "Due to other tasks already running it is not\npossible to start the requested data transfer!",
            MB_OK | MB_ICONERROR);
        return 5;
    }
    // The parts' values live in the input thread's tables: without it nothing is changed.
    if (!GetInputThread()) {
        LogWrite(LogCategory::Midi, "%s: performance %d not loaded: no input thread", m_ModelName.GetString(), index);
        Box(app, "Error while loading performance!", MB_OK | MB_ICONERROR);
        return 1;
    }
    if (state == TASK_READY && app)
        app->SetTaskState(TASK_LOADING_PERFORMANCE);
    {
        auto data = LockData();
        for (int p = 0; p < m_PartCount; ++p)
            if (PartExists(p))
                std::memset(m_Parts[p]->m_Patch, 0xFF, sizeof(m_Parts[p]->m_Patch));
    }
    QL_PERFORMANCE record{};
    CString styleText, songText;
    // ApplyPerformance reads the record again for itself; this read is for the style and song
    // texts, which it does not hand out.
    list->GetPerformanceData(index, record.Bytes, nullptr, this, &styleText, &songText);
    // The messages about the arranger type are switched off, so while loading, a fixed mode wins
    // silently over other candidates.
    const int result = ApplyPerformance(list, index, app, false);
    int selectedKind;
    int flags;
    {
        auto data = LockData();
        selectedKind = m_Control.m_SelectedKind;
        flags = m_SongBank;
        // Unless an internal style is selected, the current style takes its path and name from the
        // performance's text. With the slashes unified, "\A\B" becomes path "/A" and name "B"; a
        // text without a slash is all name and gives an empty path.
        if (selectedKind != STYLE_KIND_INTERNAL) {
            CString style = styleText;
            style.Replace('\\', '/');
            int slash = style.ReverseFind('/');
            StyleSetPath(&m_CurrentStyle, slash > 0 ? CString(style.Left(slash)) : CString());
            StyleSetName(&m_CurrentStyle, slash >= 0 ? CString(style.Mid(slash + 1)) : style);
        }
    }
    if (result == 0 && open && app) {
        int mode = app->GetOperationMode();
        // Both bits of the mask, 0x40 and 0x10, must be set: 0x40 alone does not count.
        const bool bothSongBits = (flags & 0x50) == 0x50;
        const bool songModeBit = (flags & 0x10000) != 0;
        if (mode != OPERATION_MODE_SONGS_INSTRUMENT && mode != OPERATION_MODE_SONGS_THRU &&
            (!songText.IsEmpty() || bothSongBits || songModeBit)) {
            CString text;
            if (!songText.IsEmpty())
                text.Format("The selected performance is linked to the song\n\"%s\".", songText.GetString());
            else if (bothSongBits)
                text = "Error 0x50.\nThe selected performance is based on a spng (SMF).";
            else
                text = "Error 0x50.\nThe selected performance is defined with a song (SMF).";
            // The change of mode keeps the kind: styles thru leads to songs thru, and other modes
            // to the songs mode with the instrument.
            const int target =
                mode == OPERATION_MODE_STYLES_THRU ? OPERATION_MODE_SONGS_THRU : OPERATION_MODE_SONGS_INSTRUMENT;
            text.AppendFormat("\nBut currently %s is in a style based operation mode.\nDo you want to change the "
                              "operation mode of %s to %s?",
                              kProgramName, kProgramName, ModeName(target));
            if (Box(app, text, MB_YESNO | MB_ICONQUESTION) == IDYES)
                ArrangerApplication(app).SelectOperationMode(target);
        }
        // Read again, because the user may just have agreed to a change of mode.
        mode = app->GetOperationMode();
        const bool styleBit = (flags & 0x20) != 0;
        if (mode != OPERATION_MODE_STYLES_INSTRUMENT && mode != OPERATION_MODE_STYLES_THRU &&
            (!styleText.IsEmpty() || styleBit || !songModeBit)) {
            CString text;
            if (!styleText.IsEmpty())
                text.Format("The selected performance is linked to the style\n\"%s\".", styleText.GetString());
            else if (styleBit)
                text = "Error 0x20.\nThe selected performance is based on a style.";
            else
                text = "Error 0-1.\nThe selected performance is defined with a style.";
            const int target =
                mode == OPERATION_MODE_SONGS_THRU ? OPERATION_MODE_STYLES_THRU : OPERATION_MODE_STYLES_INSTRUMENT;
            text.AppendFormat("\nBut currently %s is in a song based operation mode.\nDo you want to change the "
                              "operation mode of %s to %s?",
                              kProgramName, kProgramName, ModeName(target));
            if (Box(app, text, MB_YESNO | MB_ICONQUESTION) == IDYES)
                ArrangerApplication(app).SelectOperationMode(target);
        }
    }
    if (app) {
        app->RequestRedraw();
        // Done whether or not applying worked, as a state left at loading would make the next call
        // end with 5.
        if (state == TASK_READY)
            app->SetTaskState(TASK_READY);
    }
    // Shown last, when the task state is already restored, so the open box does not keep other
    // tasks blocked.
    if (result != 0)
        Box(app, "Error while loading performance!", MB_OK | MB_ICONERROR);
    return result;
}

void CInstrumentQL::SelectPerformance(int program, int bankLSB, CInstrumentApplication* app)
{
    app = AppOrCurrent(app);
    // Read once, so that the checks and the bytes built below use the same channel even if it
    // changes meanwhile.
    const int channel = m_PerformanceLists.m_PerformanceChannel.load();
    // With no channel set, the selection travels as a parameter message that carries bank and
    // program, and no channel messages are sent.
    if (channel == -1) {
        PARAMETER_MESSAGE_TYPE message;
        ParameterMessageInit(&message);
        message.Kind = 410;
        message.Value1 = 20;
        message.Value2 = 0x51;
        SendPartParameterFull(-1, -1, bankLSB, program, nullptr, &message, app);
        return;
    }
    // Data bytes in MIDI have 7 bits and a channel 4, so larger values would spill into the status
    // byte or look like one.
    if (channel < 0 || channel > 15 || program < 0 || program > 127 || bankLSB < 0 || bankLSB > 127) {
        LogWrite(LogCategory::Midi, "%s: performance %d/%d not selected on channel %d", m_ModelName.GetString(),
                 bankLSB, program, channel);
        return;
    }
    // The two bank controllers must precede the program change, since a bank takes effect only
    // with the next program change. For channel 2, bank 2 and program 44 the bytes are B2 20 02,
    // B2 00 7A and C2 2C.
    const BYTE messages[3][3] = {{static_cast<BYTE>(0xB0 | channel), 32, static_cast<BYTE>(bankLSB)},
                                 {static_cast<BYTE>(0xB0 | channel), 0, kPerformanceBank},
                                 {static_cast<BYTE>(0xC0 | channel), static_cast<BYTE>(program), 0}};
    for (int i = 0; i < 3; ++i) {
        MIDI_MESSAGE message;
        // A program change has a single data byte; the third byte of its row only fills the array
        // and is not sent.
        message.Length = i == 2 ? 2 : 3;
        std::memcpy(message.Data, messages[i], static_cast<size_t>(message.Length));
        SendMessage(&message, 0, -1, -1, 0);
    }
}

// ---- Operation modes of the editors -------------------------------------------------------------

bool CInstrumentQL::EnsurePerformanceEditorMode(CInstrumentApplication* app, bool* changed)
{
    app = AppOrCurrent(app);
    CWorkspaceSettings* settings = app ? app->GetWorkspaceSettings() : nullptr;
    if (changed)
        *changed = false;
    if (!settings || !settings->GetInstrumentSettings(m_TypeId))
        return false;
    const int mode = settings->m_OperationMode.load();
    // These four modes already suit the performance editor, so the user is not asked and changed
    // stays false.
    if (mode == OPERATION_MODE_STYLES_INSTRUMENT || mode == OPERATION_MODE_STYLES_THRU ||
        mode == OPERATION_MODE_SONGS_INSTRUMENT || mode == OPERATION_MODE_SONGS_THRU)
        return true;
    int chosen = mode;
    // Only modes above the song editor's need a new choice; lower ones go on with the mode they
    // have.
    if (mode > OPERATION_MODE_SONG_EDITOR) {
        CString text;
        text.Format("%s's Performance Editor needs access to the \nreal-time parts in the QL (\"Tone Parts\").\nPlease "
                    "switch %s to one of the appropriate operation modes\n",
                    kProgramName, kProgramName);
        if (Box(app, text, MB_OKCANCEL | MB_ICONINFORMATION) != IDOK)
            return false;
        // The dialog comes back, starting from the last choice, until a mode no higher than the
        // song editor's is chosen. Closing it ends the call with the old mode still in place.
        do {
            chosen = ArrangerApplication(app).ShowOperationModeDialog(chosen);
            if (chosen < 0)
                return false;  // the dialog closed without a mode
        } while (chosen > OPERATION_MODE_SONG_EDITOR);
    }
    if (chosen == OPERATION_MODE_STYLE_EDITOR || chosen == OPERATION_MODE_SONG_EDITOR || chosen != mode) {
        int columns[4][16] = {};
        // The loop has no other way out than a true result. The columns live outside it, so what
        // one round leaves in them is there for the next.
        while (!ArrangerApplication(app).ShowInstrumentModeChanges(this, chosen, columns)) {
        }
    }
    // Stored only after the dialogs are through, so cancelling earlier leaves the workspace's mode
    // as it was.
    settings->m_OperationMode.store(chosen);
    if (changed)
        *changed = chosen != mode;
    return true;
}

bool CInstrumentQL::EnsureStyleEditorMode(CInstrumentApplication* app, bool* changed)
{
    app = AppOrCurrent(app);
    CWorkspaceSettings* settings = app ? app->GetWorkspaceSettings() : nullptr;
    if (changed)
        *changed = false;
    if (!settings || !settings->GetInstrumentSettings(m_TypeId))
        return false;
    // If the mode is already that of the style editor, the call succeeds without a dialog and
    // changed stays false.
    if (settings->m_OperationMode.load() != OPERATION_MODE_STYLE_EDITOR) {
        int columns[4][16] = {};
        while (!ArrangerApplication(app).ShowInstrumentModeChanges(this, OPERATION_MODE_STYLE_EDITOR, columns)) {
        }
        if (changed)
            *changed = true;
    }
    return true;
}

// ---- Redraws ------------------------------------------------------------------------------------

void CInstrumentQL::OnPerformancesChanged(CInstrumentApplication* app, int kind)
{
    app = AppOrCurrent(app);
    // Kind 2 only sets flags, so the two pages are drawn later, and several changes in a row can
    // share one redraw. Kind 1 invalidates at once; other kinds do nothing.
    if (kind == 2) {
        SetRefreshFlag(QL_REFRESH_PERFORMANCES, true);
        SetRefreshFlag(QL_REFRESH_STYLES, true);
        return;
    }
    if (kind != 1)
        return;
    CArrangerPageRoutines* r = GetArrangerPageRoutines();
    CArrangerApplication& arrangerApp = ArrangerApplication(app);
    CMiruvoView* performances =
        arrangerApp.FindInstrumentView(m_TypeId, VIEW_KIND_INSTRUMENT_PAGE, ARRANGER_PAGE_PERFORMANCES, -1);
    // Either page may be closed, and the page routines may be absent, so both are tested before
    // drawing.
    if (r && performances) {
        r->InvalidatePanelRect(performances, 160, 82, 1160, 325);
        r->InvalidatePanelRect(performances, 305, 622, 866, 647);
    }
    // Runs even if no page is open, so that the filtered list follows the changed performances and
    // not just the display.
    m_PerformanceLists.ApplyLetterFilter();
    CMiruvoView* styles = arrangerApp.FindInstrumentView(m_TypeId, VIEW_KIND_INSTRUMENT_PAGE, ARRANGER_PAGE_STYLES, -1);
    if (r && styles) {
        r->InvalidatePanelRect(styles, 290, 560, 920, 796);
        r->InvalidatePanelRect(styles, 160, 82, 1160, 325);
    }
}
