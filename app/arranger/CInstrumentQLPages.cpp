// CInstrumentQL: the page dispatch over the panel's arranger page routines, the style-control
// commands, the redraws of the styles and performance pages, page availability per operation
// mode, the part-sound marking and the forwarding of a channel's parameter to its tone parts.
#include <atomic>

#include "app/arranger/ArrangerPages.h"
#include "app/arranger/CArrangerApplication.h"
#include "app/arranger/CInstrumentQL.h"
#include "app/instruments/CInstrumentApplication.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/ParameterMessage.h"
#include "app/instruments/SoundModule.h"
#include "app/instruments/SoundRecord.h"
#include "app/shared/CWorkspaceSettings.h"
#include "app/shared/OperationMode.h"
#include "platform/base/Log.h"
#include "platform/base/MessageBox.h"

namespace {

// One set of routines serves all instruments, and it is null until one is installed. Callers load
// the pointer once into a local variable and test that, so an exchange during a call cannot turn
// it null between the test and the use.
std::atomic<CArrangerPageRoutines*> g_PageRoutines{nullptr};

// Style-control programs per variation 0 to 3.
constexpr int kVariationPrograms[4] = {0, 1, 8, 9};
// The position in each table is the variation, so the three tables have to stay in step: variation
// 2 has program 8, intro 64 and ending 72.
constexpr int kIntroPrograms[4] = {66, 67, 64, 65};
constexpr int kEndingPrograms[4] = {74, 75, 72, 73};
// These two commands are not programs. SendArrangerCommand replaces them with the intro or ending
// program of the current variation.
constexpr int kCommandIntro = 21;
constexpr int kCommandEnding = 22;

int IndexIn(const int (&programs)[4], int program)
{
    for (int i = 0; i < 4; ++i)
        if (programs[i] == program)
            return i;
    return -1;
}

// The variation a style-control program belongs to; -1 for any other program.
int VariationOfProgram(int program)
{
    // No program stands in two tables, so the order of the search does not matter. Program 67
    // gives 1 and program 73 gives 3, while the command 21 gives -1.
    for (const int (*table)[4] : {&kVariationPrograms, &kIntroPrograms, &kEndingPrograms})
        if (int i = IndexIn(*table, program); i >= 0)
            return i;
    return -1;
}

// The caller gets an initialised page even without an application or a view, or when the view has
// no page. The page is initialised in the failing cases alone, as a successful GetViewPage has
// filled it.
PANEL_PAGE_TYPE PageOf(CInstrumentApplication* app, CMiruvoView* view)
{
    PANEL_PAGE_TYPE page;
    if (!app || !view || !app->GetViewPage(view, &page))
        PanelPageInit(&page);
    return page;
}

} // namespace

// Returns the former routines, so that the caller can put them back or dispose of them; nothing is
// deleted here. Null takes the routines away, and the page methods then do nothing.
CArrangerPageRoutines* SetArrangerPageRoutines(CArrangerPageRoutines* routines)
{
    return g_PageRoutines.exchange(routines);
}

CArrangerPageRoutines* GetArrangerPageRoutines()
{
    return g_PageRoutines.load();
}

// GetPageLayout hands these counts to CreateControls before any layout routine runs. A control
// added to a page therefore needs its count raised here as well. Unknown kinds and subpages get
// zeros.
PANEL_CONTROL_COUNTS ArrangerPageControlCounts(int viewKind, int subpage)
{
    if (viewKind == VIEW_KIND_PART_MAIN)
        return {36, 4, 3, 8, 71, 12};
    if (viewKind == VIEW_KIND_PART_MISC)
        return {6, 0, 4, 4, 26, 25};
    if (viewKind != VIEW_KIND_INSTRUMENT_PAGE)
        return {};
    switch (subpage) {
    case ARRANGER_PAGE_MIXER:
        return {97, 0, 32, 19, 83, 122};
    case ARRANGER_PAGE_STYLE_MIXER:
    case ARRANGER_PAGE_SONG_MIXER:
        return {72, 0, 32, 10, 75, 122};
    case ARRANGER_PAGE_STYLES:
        return {59, 0, 0, 8, 42, 0};
    case ARRANGER_PAGE_SONG_PARTS:
        return {64, 0, 32, 0, 65, 96};
    case ARRANGER_PAGE_EFFECTS:
        return {10, 0, 0, 10, 65, 50};
    case ARRANGER_PAGE_PERFORMANCES:
        return {34, 0, 0, 16, 39, 0};
    case ARRANGER_PAGE_SETUP:
        return {7, 0, 4, 23, 20, 27};
    default:
        return {};
    }
}

// ---- Page dispatch ------------------------------------------------------------------------------

int CInstrumentQL::GetPageLayout(CMiruvoView* view, CInstrumentApplication* app)
{
    // The method returns 0 when the page is laid out, 2 for a subpage this instrument does not lay
    // out, and 1 for other view kinds, missing routines or controls that could not be created.
    app = AppOrCurrent(app);
    const PANEL_PAGE_TYPE page = PageOf(app, view);
    const int kind = page.ViewKind;
    const int subpage = page.Page;
    if (!IsPartViewKind(kind) && kind != VIEW_KIND_INSTRUMENT_PAGE)
        return 1;
    // The expansion subpage lies inside the numeric range of the arranger pages, so it has to be
    // excluded by name.
    if (kind == VIEW_KIND_INSTRUMENT_PAGE &&
        (subpage < 0 || subpage == SOUND_MODULE_PAGE_EXPANSION || subpage > ARRANGER_PAGE_SETUP))
        return 2;
    CArrangerPageRoutines* r = GetArrangerPageRoutines();
    // The controls come first, as the layout routines below work on the page they belong to. If
    // they cannot be created, no layout routine is called.
    if (!r || r->CreateControls(view, this, ArrangerPageControlCounts(kind, subpage)) != 0)
        return 1;
    if (kind == VIEW_KIND_PART_MAIN) {
        r->ArrangerPartMainPageLayout(this, view);
    } else if (kind == VIEW_KIND_PART_MISC) {
        r->ArrangerPartMiscPageLayout(this, view);
    } else {
        switch (subpage) {
        // This page is put together from three sections; the mixers and the effects page below
        // reuse the effects and strip sections without the main one.
        case ARRANGER_PAGE_MIXER:
            r->ArrangerMainPageLayout(this, view);
            r->ArrangerEffectsSectionLayout(this, view);
            r->ArrangerMixerStripsLayout(this, view, -1);
            break;
        case ARRANGER_PAGE_STYLE_MIXER:
        case ARRANGER_PAGE_SONG_MIXER:
        case ARRANGER_PAGE_SONG_PARTS:
            r->ArrangerEffectsSectionLayout(this, view);
            r->ArrangerMixerStripsLayout(this, view, -1);
            break;
        case ARRANGER_PAGE_STYLES:
            r->ArrangerStylesPageLayout(this, view);
            break;
        case ARRANGER_PAGE_EFFECTS:
            r->ArrangerEffectsSectionLayout(this, view);
            break;
        case ARRANGER_PAGE_PERFORMANCES:
            r->ArrangerPerformancePageLayout(this, view);
            break;
        case ARRANGER_PAGE_SETUP:
            r->ArrangerSetupPageLayout(this, view);
            break;
        default:
            break;
        }
    }
    return 0;
}

// Draws the page by calling the routines of its sections in order. The result is 0 in every case,
// also when there are no routines or the page is not one of these.
int CInstrumentQL::DrawPage(CDC* dc, CMiruvoView* view, CInstrumentApplication* app)
{
    CArrangerPageRoutines* r = GetArrangerPageRoutines();
    if (!r)
        return 0;
    // The draw routines receive just the instrument and the view, so the device context has to be
    // prepared here before the first of them runs.
    r->PrepareDeviceContext(dc, view);
    const PANEL_PAGE_TYPE page = PageOf(AppOrCurrent(app), view);
    if (page.ViewKind == VIEW_KIND_PART_MAIN) {
        r->ArrangerPartMainPageDraw(this, view);
    } else if (page.ViewKind == VIEW_KIND_PART_MISC) {
        r->ArrangerPartMiscPageDraw(this, view);
    } else if (page.ViewKind == VIEW_KIND_INSTRUMENT_PAGE) {
        switch (page.Page) {
        case ARRANGER_PAGE_MIXER:
            r->ArrangerMainPageDraw(this, view);
            r->ArrangerEffectsSectionDraw(this, view);
            r->ArrangerMixerStripsDraw(this, view);
            break;
        case ARRANGER_PAGE_STYLE_MIXER:
        case ARRANGER_PAGE_SONG_MIXER:
            // Both show the style parts' effect blocks: a block the model lacks is covered.
            r->ArrangerEffectsSectionDraw(this, view);
            r->ArrangerMixerStripsDraw(this, view);
            break;
        case ARRANGER_PAGE_SONG_PARTS:
            r->ArrangerMixerStripsDraw(this, view);
            break;
        case ARRANGER_PAGE_STYLES:
            r->ArrangerStylesPageDraw(this, view);
            break;
        case ARRANGER_PAGE_EFFECTS:
            r->ArrangerEffectsSectionDraw(this, view);
            break;
        case ARRANGER_PAGE_PERFORMANCES:
            r->ArrangerPerformancePageDraw(this, view);
            break;
        case ARRANGER_PAGE_SETUP:
            r->ArrangerSetupPageDraw(this, view);
            break;
        default:  // the expansion subpage draws nothing
            break;
        }
    }
    return 0;
}

// The arguments have two readings. For a control on a mixer page, x and y are handed on as the
// position; otherwise x is the action, y the index and flags the value. The result is that of the
// page routine, or 0 if nothing handles the command.
int CInstrumentQL::DispatchPageCommand(CMiruvoView* view, int x, int y, UINT flags, int control,
                                       CInstrumentApplication* app)
{
    CArrangerPageRoutines* r = GetArrangerPageRoutines();
    if (!r)
        return 0;
    const PANEL_PAGE_TYPE page = PageOf(AppOrCurrent(app), view);
    const int action = x;
    const int index = y;
    const int value = static_cast<int>(flags);
    // A page's own routine, then the effect routine.
    auto withEffects = [&](int result) {
        // The effect routine runs even when the page's own routine has reported a result, but the
        // page's result wins: 1 and 3 give 1, 0 and 3 give 3.
        const int edit = r->ArrangerEditMfxParameters(this, view, action, index, value);
        return result != 0 ? result : edit;
    };
    if (page.ViewKind == VIEW_KIND_PART_MAIN)
        return withEffects(r->ArrangerPartMainPageMouse(this, view, action, index, value));
    if (page.ViewKind == VIEW_KIND_PART_MISC)
        return withEffects(r->ArrangerPartMiscPageMouse(this, view, action, index, value));
    if (page.ViewKind != VIEW_KIND_INSTRUMENT_PAGE)
        return 0;
    const int subpage = page.Page;
    const bool mixer = IsArrangerMixerPage(subpage);
    // This test stands before the switch because the mixer pages would otherwise treat the
    // position as an action and an index.
    if (control >= 0 && mixer)
        return r->ArrangerMixerControlMouse(this, view, x, y, nullptr);
    switch (subpage) {
    case ARRANGER_PAGE_MIXER:
        return withEffects(r->ArrangerMainPageMouse(this, view, action, index, value));
    // These pages have no mouse routine of their own, so the effect routine is called directly and
    // its result returned.
    case ARRANGER_PAGE_STYLE_MIXER:
    case ARRANGER_PAGE_SONG_MIXER:
    case ARRANGER_PAGE_EFFECTS:
        return r->ArrangerEditMfxParameters(this, view, action, index, value);
    case ARRANGER_PAGE_STYLES:
        return r->ArrangerStylesPageMouse(this, view, action, index, value);
    case ARRANGER_PAGE_PERFORMANCES:
        return r->ArrangerPerformancePageMouse(this, view, action, index, value);
    case ARRANGER_PAGE_SETUP:
        return r->ArrangerSetupPageMouse(this, view, action, index, value);
    default:
        return 0;
    }
}

int CInstrumentQL::RefreshPartStrip(CMiruvoView* view)
{
    CArrangerPageRoutines* r = GetArrangerPageRoutines();
    return r ? r->ArrangerRefreshPartStrip(this, view) : 0;
}

// Returns -1 when the view shows no mixer page or no routines are installed; otherwise the routine
// decides. It is the same routine that DispatchPageCommand calls with a null rectangle.
int CInstrumentQL::MixerControlHitTest(CMiruvoView* view, int x, int y, PANEL_RECT* redraw)
{
    // The rectangle is set to -1 before any test, so a caller that gets -1 back does not read old
    // coordinates.
    if (redraw)
        *redraw = PANEL_RECT{-1, -1, -1, -1};
    CArrangerPageRoutines* r = GetArrangerPageRoutines();
    const PANEL_PAGE_TYPE page = PageOf(AppOrCurrent(nullptr), view);
    const bool mixer = IsArrangerMixerPage(page.Page);
    if (!r || page.ViewKind != VIEW_KIND_INSTRUMENT_PAGE || !mixer)
        return -1;
    return r->ArrangerMixerControlMouse(this, view, x, y, redraw);
}

namespace {
// Without routines or a view nothing happens, so callers can pass a view they have not checked.
void Invalidate(CMiruvoView* view, int left, int top, int right, int bottom)
{
    if (CArrangerPageRoutines* r = GetArrangerPageRoutines(); r && view)
        r->InvalidatePanelRect(view, left, top, right, bottom);
}
} // namespace

// Brings the style filter and the styles page in line with the style counts. The data lock is
// taken twice for short stretches, and the search for the view and the invalidating run outside
// it.
void CInstrumentQL::LayoutStylePage(CInstrumentApplication* app)
{
    app = AppOrCurrent(app);
    {
        auto data = LockData();
        // A list without styles cannot stay shown. This comes before the search for the view, so
        // the switches are corrected even if no styles page is open.
        if (m_StyleCounts[STYLE_KIND_EXTERNAL] <= 0)
            m_Control.m_ExternalStylesShown = 0;
        if (m_StyleCounts[STYLE_KIND_PERFORMANCE] <= 0)
            m_Control.m_PerformanceStylesShown = 0;
    }
    CMiruvoView* view =
        ArrangerApplication(app).FindInstrumentView(m_TypeId, VIEW_KIND_INSTRUMENT_PAGE, ARRANGER_PAGE_STYLES, -1);
    if (!view)
        return;
    Invalidate(view, 290, 560, 920, 796);
    {
        auto data = LockData();
        // The filter runs before the two rectangles below are invalidated, so that their redraw
        // shows the filtered styles.
        m_Control.ApplyStyleFilter(this);
    }
    Invalidate(view, 30, 5, 1160, 320);
    Invalidate(view, 26, 330, 885, 547);
}

// Stores the choice and redraws nothing. LayoutStylePage applies it, and sets it back to 0 if
// there are no external styles.
void CInstrumentQL::SetExternalStylesShown(bool shown)
{
    auto data = LockData();
    m_Control.m_ExternalStylesShown = shown ? 1 : 0;
}

// ---- Style-control commands ---------------------------------------------------------------------

void CInstrumentQL::SendArrangerCommand(CMiruvoView* view, int command, CInstrumentApplication* app)
{
    app = AppOrCurrent(app);
    const int subpage = PageOf(app, view).ViewKind == VIEW_KIND_INSTRUMENT_PAGE ? PageOf(app, view).Page : -1;
    // What goes out, decided under the data lock and sent after it.
    int program = -1;
    // 0 stands for the usual program change. Another value replaces it with an arranger message
    // further down.
    int arrangerCommand = 0;
    int channel;
    {
        auto data = LockData();
        CArrangerControl& c = m_Control;
        channel = c.m_StyleChannel;
        // A variation outside 0 to 3 counts as 0, because the value is used as an index into the
        // program tables.
        const int current = c.m_Variation >= 0 && c.m_Variation < 4 ? c.m_Variation : 0;
        if (command == kCommandIntro) {
            // With the variation at 2 this gives program 64. The armed flag is not toggled on this
            // path, unlike for a command that names an intro program directly.
            program = kIntroPrograms[current];
        } else if (command == kCommandEnding) {
            program = kEndingPrograms[current];
        } else {
            program = command;
            if (int i = IndexIn(kIntroPrograms, command); i >= 0) {
                // Pressing the armed intro again disarms it, and pressing another one moves the
                // arming there. With intro 0 armed, command 66 disarms it, while 67 keeps the flag
                // set and leads to m_IntroVariation 1 below.
                bool disarm = c.m_IntroArmed && c.m_IntroVariation == i;
                c.m_IntroArmed = disarm ? 0 : 1;
            } else if (int e = IndexIn(kEndingPrograms, command); e >= 0) {
                bool disarm = c.m_EndingArmed && c.m_EndingVariation == e;
                c.m_EndingArmed = disarm ? 0 : 1;
            }
        }
        const int index = VariationOfProgram(program);
        // A command in none of the tables ends here with nothing sent. No state has changed
        // either, since the toggles above act on table programs alone.
        if (index < 0)
            return;
        bool variation = IndexIn(kVariationPrograms, program) >= 0;
        // Intro and ending exclude each other, so arming one disarms the other. A disarmed intro
        // has two outcomes: for the active variation it becomes arranger command 5, and for
        // another it is booked as a change of variation, with the intro program still going out.
        if (IndexIn(kIntroPrograms, program) >= 0) {
            if (c.m_IntroArmed) {
                c.m_EndingArmed = 0;
                c.m_IntroVariation = index;
            } else if (index == c.m_ActiveVariation) {
                arrangerCommand = 5;
            } else {
                variation = true;
            }
        } else if (IndexIn(kEndingPrograms, program) >= 0) {
            if (c.m_EndingArmed) {
                c.m_IntroArmed = 0;
                c.m_EndingVariation = index;
            } else if (c.m_ActiveVariation == -1) {
                arrangerCommand = 6;
            } else {
                variation = true;
            }
        }
        // Keeps the three variations together. With nothing armed and variation 0 active, command
        // 8 has index 2 and sets the active, current, intro and ending variations to 2. While an
        // intro or ending is armed, the active variation stays as it was.
        if (variation) {
            // On the styles page, choosing another variation drops the arming first, so the next
            // test makes it the active one at once.
            if (subpage == ARRANGER_PAGE_STYLES && index != c.m_ActiveVariation)
                c.m_IntroArmed = c.m_EndingArmed = 0;
            if (!c.m_IntroArmed && !c.m_EndingArmed)
                c.m_ActiveVariation = index;
            c.m_Variation = c.m_IntroVariation = c.m_EndingVariation = index;
        }
    }
    // The lock is released by now, and the sends use the local copies. An arranger message goes
    // out whatever the style channel is.
    if (arrangerCommand != 0) {
        int bytes[12] = {};
        bytes[0] = arrangerCommand;
        SendArrangerMessage(3, bytes, 0x51, app);
    } else if (channel >= 0 && channel <= 15) {
        // One press, one program change.
        MIDI_MESSAGE change;
        // A program change has two bytes: on channel 9, program 8 goes out as C9 08.
        change.Length = 2;
        change.Data[0] = static_cast<BYTE>(0xC0 | channel);
        change.Data[1] = static_cast<BYTE>(program);
        SendMessage(&change, 0, -1, -1, 0);
    } else {
        // Without a valid channel the press is logged and not sent, but the state changed above
        // and the redraws below still apply.
        LogWrite(LogCategory::Style, "%s: no style-control channel; program %d not sent", m_ModelName.GetString(),
                 program);
    }
    // Just the area of the style controls is redrawn, and it lies elsewhere on each of the two
    // pages. On other subpages nothing is invalidated here.
    if (subpage == ARRANGER_PAGE_MIXER)
        Invalidate(view, 361, 94, 618, 371);
    else if (subpage == ARRANGER_PAGE_STYLES)
        Invalidate(view, 910, 380, 1180, 575);
    if (m_ConnectionCheck)
        m_RedrawRequest.store(1);
}

// ---- Page availability, part sound, tone-part forwarding -----------------------------------------

bool CInstrumentQL::IsPageAvailable(const CWorkspaceSettings* settings, int part, CInstrumentApplication* app)
{
    app = AppOrCurrent(app);
    int mode;
    // The given settings go before the application's mode. With neither the mode is unknown, and
    // the page counts as not available.
    if (settings)
        mode = settings->m_OperationMode.load();
    else if (app)
        mode = app->GetOperationMode();
    else
        return false;
    // Tone parts are told by their index here: from 16 up to the part count.
    const bool tone = part >= 16 && part < m_PartCount;
    switch (mode) {
    case OPERATION_MODE_STYLES_INSTRUMENT:
    case OPERATION_MODE_STYLES_THRU:
    case OPERATION_MODE_STYLE_EDITOR:
        // The style modes offer those of the first 16 parts that are style parts, and all tone
        // parts. A part below 16 that plays songs alone has no page.
        return (part >= 0 && part < 16 && IsStylePart(part)) || tone;
    case OPERATION_MODE_SONGS_INSTRUMENT:
    case OPERATION_MODE_SONGS_THRU:
    case OPERATION_MODE_SOUND_MODULE:
    case OPERATION_MODE_CONTROLLERS:
        return true;
    // The song editor hides the tone parts. Any other index is accepted, as the part number is not
    // checked further.
    case OPERATION_MODE_SONG_EDITOR:
        return !tone;
    // An unknown mode shows a message box on each call, so a caller that asks for many parts in a
    // loop would show one per part.
    default: {
        const char* text = "The page for this mode is not available!\nPLease waitf for next update or contact the MIRUVO "
                           "Support";
        if (app)
            app->ShowMessageBox(text, MB_OK | MB_ICONINFORMATION);
        else
            AfxMessageBox(text, MB_OK | MB_ICONINFORMATION);
        return false;
    }
    }
}

// The page itself does not matter, just the part in the argument. If the application has no
// workspace settings, the call above falls back to the application's mode.
bool CInstrumentQL::IsPageAvailable(const PANEL_PAGE_TYPE*, int argument, CInstrumentApplication* app)
{
    app = AppOrCurrent(app);
    return IsPageAvailable(app ? app->GetWorkspaceSettings() : nullptr, argument, app);
}

// Passes the choice on to SelectPartSound and returns its result unchanged. The marking is added
// for result 1, and a caller can suppress it with mark false.
int CInstrumentQL::SetPartSound(CInstrumentPart* partObject, int part, int subPart, const int* key, const BYTE* patch,
                                bool store, int mode, bool mark, CInstrumentApplication* app)
{
    const int result = SelectPartSound(partObject, part, subPart, key, patch, store, mode, app);
    if (result == 1 && mark) {
        m_Modified.store(1);
        SetRefreshFlag(QL_REFRESH_STYLE_PARTS, true);
        SetRefreshFlag(QL_REFRESH_SUBPAGE_2, true);
        // The modified and refresh flags belong to the instrument and are set without an
        // application; the panes need one, so they are skipped if there is none.
        if ((app = AppOrCurrent(app))) {
            app->SetPartPaneDirty();
            ArrangerApplication(app).SetTrackAndTablePanesDirty();
        }
    }
    return result;
}

void CInstrumentQL::SetPartSound(CInstrumentPart* part, int key, CInstrumentApplication* app)
{
    // The address of the local key is enough here, as the call returns before the parameter goes
    // out of scope. A null part is ignored.
    if (part)
        SetPartSound(part, part->GetIndex(), -1, &key, nullptr, false, 1, true, app);
}

// Passes a parameter that arrived on a channel to each tone part that receives on it, with the
// value the part itself holds. Nothing is forwarded without a message or while the arranger mode
// is active.
void CInstrumentQL::ForwardToneParameter(int channel, int, int, int* patchBytes, const PARAMETER_MESSAGE_TYPE* message,
                                         CInstrumentApplication* app)
{
    if (!message || IsArrangerModeActive(nullptr, app))
        return;
    PARAMETER_MESSAGE_TYPE copy = *message;
    // The copy goes out under another kind, so the test for a sound below has to read the kind of
    // the original message.
    copy.Kind = 569;
    const int entry = message->Id;
    const bool sound = message->Kind == 270 || message->Kind == 271;
    for (int p = 16; p < m_PartCount; ++p) {
        if (!PartExists(p))
            continue;
        CInstrumentPart* part = m_Parts[p];
        // Tone parts that the editor modes leave unused (role 3) take nothing.
        if (part->m_Kind == PART_KIND_OTHER || part->GetRxChannel() != channel)
            continue;
        int value;
        const int* bytes = nullptr;
        if (sound) {
            value = 2000;
            // The caller's buffer needs room for three values and is overwritten for each part, in
            // the order bank MSB, program, bank LSB. If no sound is found or no buffer was given,
            // the message still goes out, with a null patch.
            if (const SOUND_TYPE* found = FindPartSound(p, GetActiveSubPart(p)); found && patchBytes) {
                patchBytes[0] = found->Patch.BankMSB;
                patchBytes[1] = found->Patch.Program;
                patchBytes[2] = found->Patch.BankLSB;
                bytes = patchBytes;
            }
        } else {
            value = part->GetControllerValue(entry, -1, nullptr, false);
            // A negative value means the part has nothing to send for this entry, so the loop
            // moves on to the next part.
            if (value < 0)
                continue;
        }
        // Each part gets a fresh copy, because the send takes a pointer it could write through,
        // and a change would otherwise carry over to the next part.
        PARAMETER_MESSAGE_TYPE send = copy;
        SendPartParameterFull(p, -1, entry, value, bytes, &send, app);
    }
}
