// CMiruvoView: the context menus of value displays and what their items do. Each menu code has a
// rule in kMenuRules: the menu it opens (or the function that picks one from the part, the mode or
// the model) and the handler that applies the item chosen.
#include "app/ui/panel/CMiruvoView.h"

#include <functional>

#include <QMenu>

#include "app/arranger/ArrangerPages.h"
#include "app/arranger/CInstrumentQL.h"
#include "app/instruments/CEffectUnit.h"
#include "app/instruments/CInstrument.h"
#include "app/instruments/CInstrumentApplication.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/PartLut.h"
#include "app/instruments/SoundModule.h"
#include "app/instruments/SoundRecord.h"
#include "app/shared/OperationMode.h"
#include "app/ui/panel/CPanelWindows.h"
#include "app/ui/panel/PanelArranger.h"
#include "app/ui/panel/PanelMenus.h"
#include "platform/base/MessageBox.h"

namespace {

// Configuration bits the menus send with.
constexpr int kSendArrangerType = 0x200000;

constexpr const char* kChorusOutputMessage =
    "The output of the chorus of song or style parts\ncan only be connected to the Main OUT!";
constexpr const char* kMfxDisabledQuestion = "Selected MFX is currently disabled.\nDo you want to enable it?";
constexpr const char* kControllerModeFixedMessage =
    "The currrently selected operation mode\n\"%s\" requires the control mode \"%s\"\nfor the selected part .\n"
    "Therefore it is not possible to \nchange control mode of this part!";

// The part filters of CInstrumentPart::AllocateFilters.
constexpr int kFavoriteFilter = 4;

// Output ports of a part (PART_PARAMETER_OUTPUT_PORT): the MFX, the direct outputs of the tone
// parts and of the others.
constexpr int kMfxOutput = 0;
constexpr int kToneDirectOutput = 1;
constexpr int kBackingDirectOutput = 3;
// The item of the MFX assignment menus that takes the part off its MFX.
constexpr int kMfxOff = 0;

// The set-up page's display of the tone control mode.
constexpr int kToneControlModeDisplay = 18;

// What the commands of a menu work on: the part the display concerns and the view's services.
struct MENU_CONTEXT {
    CMiruvoView* View = nullptr;
    CInstrumentApplication* App = nullptr;
    CInstrument* Instrument = nullptr;
    CInstrumentQL* Arranger = nullptr;
    const PARAMETER_MESSAGE_TYPE* Message = nullptr;  // the display's message
    int Part = -1;
    int SubPart = -1;
    CInstrumentPart* PartObject = nullptr;
    bool TonePart = false;
    int Mode = OPERATION_MODE_STYLES_INSTRUMENT;
    // Sends a value to a part and sub-part (-1: none) with the display's message.
    std::function<void(int part, int subPart, int value)> Send;

    // A value of the part's table: that sub-part's, else the active one's, else the default one.
    bool WritePartValue(int entry, int value) const { return PartObject && PartEntry(entry).Write(value); }
    int ReadPartValue(int entry, int fallback) const
    {
        int value = fallback;
        return PartObject && PartEntry(entry).Read(&value) ? value : fallback;
    }
    CPanelValue PartEntry(int entry) const
    {
        // A sub-part the part does not have (the mixers' sub-part 0) is the table the part plays.
        const bool own = SubPart >= 0 && Instrument && SubPart < Instrument->GetSubPartCount(Part);
        CPanelValue target;
        target.BindPart(Instrument, Part, own ? SubPart : PANEL_SUBPART_ACTIVE, entry);
        return target;
    }

    int Box(const char* text, UINT style) const
    {
        return App ? App->ShowMessageBox(text, style) : AfxMessageBox(text, style);
    }

    bool OnSubpage(int subpage) const
    {
        return View->GetViewKind() == VIEW_KIND_INSTRUMENT_PAGE && View->GetPart() == subpage;
    }
};

struct MENU_RULE;
using MenuPicker = int (*)(const MENU_CONTEXT& context);
using MenuHandler = void (*)(const MENU_CONTEXT& context, const MENU_RULE& rule, int item);

// One menu code: the menu it opens, or the picker that decides (0: none), and what the item chosen
// does (null: nothing).
struct MENU_RULE {
    int Code;
    int Menu;
    MenuPicker Pick;
    MenuHandler Apply;
    int Argument = 0;  // the part entry, the effect block, or the message value of the first slot
    int SlotStep = 1;  // message values per slot
};

// ---- Menus that depend on the part, the mode or the model ------------------------------------------

// The channels, for a part the mode plays.
int ChannelMenu(const MENU_CONTEXT& c)
{
    return c.Instrument && c.Instrument->IsPartActiveInMode(c.Part, c.App) ? PANEL_MENU_CHANNELS : 0;
}

// The parts the operation mode plays.
int PartMenu(const MENU_CONTEXT& c)
{
    if (c.Mode <= OPERATION_MODE_STYLES_THRU)
        return PANEL_MENU_STYLE_MODE_PARTS;
    if (c.Mode == OPERATION_MODE_STYLE_EDITOR)
        return PANEL_MENU_STYLE_EDITOR_PARTS;
    if (c.Mode <= OPERATION_MODE_SONG_EDITOR)
        return PANEL_MENU_SONG_MODE_PARTS;
    return PANEL_MENU_CHANNELS;
}

// Only the tone parts' chorus has outputs to choose; for the others a message says so.
int ChorusOutputMenu(const MENU_CONTEXT& c)
{
    if (c.TonePart)
        return PANEL_MENU_CHORUS_OUTPUTS;
    c.Box(kChorusOutputMessage, MB_OK | MB_ICONINFORMATION);
    return 0;
}

// The MFX units of the part's kind that the model has.
int MfxAssignmentMenu(const MENU_CONTEXT& c)
{
    if (c.TonePart)
        return ArrangerHasOneToneMfx(c.Arranger) ? PANEL_MENU_TONE_MFX_1 : PANEL_MENU_TONE_MFX_2;
    return ArrangerHasTwoSongMfx(c.Arranger) ? PANEL_MENU_SONG_MFX_2 : PANEL_MENU_SONG_MFX_3;
}

// The controller modes, unless the operation mode fixes the part's: then a message says so.
int ControllerModeMenu(const MENU_CONTEXT& c)
{
    if (!c.PartObject)
        return 0;
    if (!c.Arranger || !CInstrumentQL::IsControllerModeFixed(c.Mode, c.Part))
        return PANEL_MENU_CONTROLLER_MODES;
    CString text;
    text.Format(kControllerModeFixedMessage, OperationModeName(c.Mode),
                c.ReadPartValue(PART_PARAMETER_CONTROLLER_MODE, 0) != 0 ? "CC" : "SYS-EX");
    c.Box(text, MB_OK | MB_ICONINFORMATION);
    return 0;
}

// No menu: the part's Main page opens.
int OpenMainPage(const MENU_CONTEXT& c)
{
    if (CPanelWindows* windows = c.View->GetWindows(); windows && c.Instrument)
        windows->OpenInstrumentPage(c.Instrument->m_TypeId, VIEW_KIND_PART_MAIN, c.View->GetPart(),
                                    c.View->GetSubPart());
    return 0;
}

// ---- What the item chosen does ---------------------------------------------------------------------
// The channel menus' items are 1 to 16 for channels 0 to 15.

// The part's receive channel; on the style mixers the style control channel; on the effects page
// the control channel of the display's effect block.
void ApplyChannel(const MENU_CONTEXT& c, const MENU_RULE& rule, int item)
{
    const int channel = item - 1;
    if (c.PartObject) {
        const int old = c.PartObject->GetRxChannel();
        c.PartObject->SetRxChannel(channel, PART_KIND_UNSET, true, false, c.App);  // the part's own kind
        // Declined (or a part without a channel): the question is not asked again for the song.
        if (old < 0 || c.PartObject->GetRxChannel() != channel)
            return;
        if (CSubstituteList* owner = c.App ? c.App->GetSettingsOwner(c.PartObject->m_SubstitutionCache) : nullptr)
            c.Instrument->SetPartRxChannel(owner, c.Part, old, channel, c.App);
    } else if ((c.OnSubpage(ARRANGER_PAGE_MIXER) || c.OnSubpage(ARRANGER_PAGE_STYLE_MIXER)) && c.Instrument &&
               c.Part == c.Instrument->m_PartCount + 1) {
        ArrangerSetStyleControlChannels(c.Arranger, channel, -1);
    } else if (c.OnSubpage(ARRANGER_PAGE_EFFECTS) && c.Arranger) {
        if (ArrangerSetMenuValue(c.Arranger, rule.Code, 0, channel, c.Message))
            c.Send(-1, -1, channel);
    }
}

// The part a mixer subpage shows, else the part the part pages show (items: part + 1).
void ApplyPartChoice(const MENU_CONTEXT& c, const MENU_RULE&, int item)
{
    if (!c.PartObject)
        return;
    if (c.View->GetViewKind() == VIEW_KIND_INSTRUMENT_PAGE)
        ArrangerSetStyleListPosition(c.Arranger, c.View->GetPart(), item - 1);
    else
        c.Instrument->ShowPartInViews(item - 1, -1, false, c.View, c.App);
}

// The part entry of the rule, sent to the part's sub-part.
void ApplySubPartValue(const MENU_CONTEXT& c, const MENU_RULE& rule, int item)
{
    if (c.WritePartValue(rule.Argument, item))
        c.Send(c.Part, c.SubPart, item);
}

// The part entry of the rule, sent to the part.
void ApplyPartValue(const MENU_CONTEXT& c, const MENU_RULE& rule, int item)
{
    if (c.WritePartValue(rule.Argument, item))
        c.Send(c.Part, -1, item);
}

// The part entry of the rule, not sent.
void WritePartValue(const MENU_CONTEXT& c, const MENU_RULE& rule, int item)
{
    c.WritePartValue(rule.Argument, item);
}

// The part entry of the rule, sent with the arranger's part status.
void ApplyPartStatus(const MENU_CONTEXT& c, const MENU_RULE& rule, int item)
{
    if (c.WritePartValue(rule.Argument, item) && c.Arranger)
        ArrangerSendPartStatus(c.Arranger, item, c.Part, c.App);
}

void ApplyChorusOutput(const MENU_CONTEXT& c, const MENU_RULE&, int item)
{
    if (ArrangerSetToneChorusOutput(c.Arranger, item))
        c.Send(-1, -1, item);
}

// Off: the part's direct output. An MFX (the item is its block): the part's output goes to it,
// the MFX is switched on when the user agrees. Either way the part's effect is shown anew and sent.
void ApplyMfxAssignment(const MENU_CONTEXT& c, const MENU_RULE&, int item)
{
    if (!c.PartObject)
        return;
    if (item == kMfxOff) {
        if (!c.WritePartValue(PART_PARAMETER_OUTPUT_PORT, c.TonePart ? kToneDirectOutput : kBackingDirectOutput))
            return;
    } else {
        if (!c.WritePartValue(PART_PARAMETER_OUTPUT_PORT, kMfxOutput))
            return;
        c.WritePartValue(PART_PARAMETER_EFFECT_MODULE, item);
        ArrangerEnableMfx(
            c.Arranger, item, [&c] { return c.Box(kMfxDisabledQuestion, MB_YESNO | MB_ICONQUESTION) == IDYES; },
            c.App);
    }
    c.PartObject->m_Redraw[PART_REDRAW_EFFECT] = 1;
    ArrangerUpdatePartEffect(c.Arranger, c.App, c.View, c.Part, c.SubPart);
}

// The type of the rule's effect block. The type brings its own parameter values: the whole page
// is drawn anew, since a part page shows the block's levels away from the type's display.
void ApplyEffectType(const MENU_CONTEXT& c, const MENU_RULE& rule, int item)
{
    ArrangerSelectEffectType(c.Arranger, rule.Argument, c.SubPart, item, c.View, c.App);
    if (c.View)
        c.View->InvalidatePanelRect(-1, -1, -1, -1);
}

// The arranger's member of the code, indexed by the item, not sent.
void ApplyArrangerValue(const MENU_CONTEXT& c, const MENU_RULE& rule, int item)
{
    ArrangerSetMenuValue(c.Arranger, rule.Code, item, item, c.Message);
}

// The arranger's member of the code, sent.
void ApplyArrangerValueSent(const MENU_CONTEXT& c, const MENU_RULE& rule, int item)
{
    if (ArrangerSetMenuValue(c.Arranger, rule.Code, 0, item, c.Message))
        c.Send(-1, -1, item);
}

// The slot (0 to 3) of the display's message value, sent.
void ApplyArrangerSlotValue(const MENU_CONTEXT& c, const MENU_RULE& rule, int item)
{
    const int slot = (c.Message->Value4 - rule.Argument) / rule.SlotStep;
    if (slot >= 0 && slot <= 3 && ArrangerSetMenuValue(c.Arranger, rule.Code, slot, item, c.Message))
        c.Send(-1, -1, item);
}

// The arranger mode goes out with the arranger's configuration.
void ApplyArrangerMode(const MENU_CONTEXT& c, const MENU_RULE& rule, int item)
{
    if (ArrangerSetMenuValue(c.Arranger, rule.Code, 0, item, c.Message))
        c.Instrument->SendConfiguration(kSendArrangerType, -1, -1, 0, c.App, 0, nullptr, 0);
}

// The Harmovia mode: the page shows its notice.
void ApplyHarmonyType(const MENU_CONTEXT& c, const MENU_RULE& rule, int item)
{
    if (ArrangerSetMenuValue(c.Arranger, rule.Code, item, item, c.Message))
        ArrangerPageCommand(c.Arranger, c.View, PANEL_ACTION_DISPLAY, 0, item, c.App);
}

// The page shows or hides the tone controllers.
void ApplyToneControlMode(const MENU_CONTEXT& c, const MENU_RULE& rule, int item)
{
    if (!ArrangerSetMenuValue(c.Arranger, rule.Code, 0, item, c.Message))
        return;
    ArrangerPageCommand(c.Arranger, c.View, PANEL_ACTION_DISPLAY, kToneControlModeDisplay, item, c.App);
    if (CPanelDisplay* display = c.View->GetDisplay(kToneControlModeDisplay))
        c.View->InvalidateControlRect(display->GetRedrawRect());
    c.Send(-1, -1, item);
}

// The page takes the preset's values as its display's command.
void ApplyEqualizerPreset(const MENU_CONTEXT& c, const MENU_RULE& rule, int item)
{
    if (!ArrangerSetMenuValue(c.Arranger, rule.Code, 0, item, c.Message))
        return;
    if (CPanelDisplay* display = c.View->GetTrackedDisplay())
        ArrangerPageCommand(c.Arranger, c.View, PANEL_ACTION_DISPLAY, display->GetIndex(), display->GetValue(), c.App);
}

void ApplyStyleChannel(const MENU_CONTEXT& c, const MENU_RULE&, int item)
{
    ArrangerSetStyleControlChannels(c.Arranger, item - 1, -1);
}

void ApplySecondStyleChannel(const MENU_CONTEXT& c, const MENU_RULE&, int item)
{
    ArrangerSetStyleControlChannels(c.Arranger, -1, item - 1);
}

void ApplyPerformanceChannel(const MENU_CONTEXT& c, const MENU_RULE&, int item)
{
    ArrangerSetPerformanceChannels(c.Arranger, item - 1, -1);
}

void ApplyPerformanceListChannel(const MENU_CONTEXT& c, const MENU_RULE&, int item)
{
    ArrangerSetPerformanceChannels(c.Arranger, -1, item - 1);
}

// The favourite rank (1 to the part's count of ranks) of the sound the page names for the part (the
// one it plays; none for a part with sub-parts shown as a whole): stored, written out, and the sound
// shown or hidden by the part's favourite filter.
void ApplyFavoriteRank(const MENU_CONTEXT& c, const MENU_RULE&, int item)
{
    CInstrumentPart* part = c.PartObject;
    if (!part || !c.Instrument || item < 1 || item > part->m_FilterCounts[kFavoriteFilter])
        return;
    if (c.SubPart < 0 && c.Instrument->GetSubPartCount(c.Part) > 0)
        return;
    SOUND_TYPE* sound = c.Instrument->FindPartSound(c.Part, c.SubPart);
    if (!sound || !SoundSetFavoriteRank(sound, item))
        return;
    if (CPanelWindows* windows = c.View->GetWindows(); windows && windows->m_WriteFavorites)
        windows->m_WriteFavorites(c.Instrument->m_TypeId, sound->Index);
    const std::int32_t* favourites = part->m_Filters[kFavoriteFilter];
    SoundSetShown(sound, favourites && favourites[item - 1] != 0);
}

// ---- The rules -----------------------------------------------------------------------------------------

constexpr MENU_RULE kMenuRules[] = {
    // Code, menu, picker, handler, part entry / effect block / first slot value, slot step.
    {PANEL_MENU_CODE_CHANNEL, 0, ChannelMenu, ApplyChannel},
    {PANEL_MENU_CODE_PART, 0, PartMenu, ApplyPartChoice},
    {PANEL_MENU_CODE_EQ_SWITCH, PANEL_MENU_EQ_SWITCH, nullptr, ApplySubPartValue, PART_PARAMETER_EQ_ENABLED},
    {PANEL_MENU_CODE_MODULE_EQ_LOW_FREQ, PANEL_MENU_MODULE_EQ_LOW_FREQ, nullptr, ApplySubPartValue,
     PART_PARAMETER_EQ_LOW_FREQ},
    {PANEL_MENU_CODE_EQ_LOW_FREQ, PANEL_MENU_EQ_LOW_FREQ, nullptr, ApplySubPartValue, PART_PARAMETER_EQ_LOW_FREQ},
    {PANEL_MENU_CODE_EQ_MID_FREQ, PANEL_MENU_EQ_MID_FREQ, nullptr, ApplySubPartValue, PART_PARAMETER_EQ_MID_FREQ},
    {PANEL_MENU_CODE_MODULE_EQ_HIGH_FREQ, PANEL_MENU_MODULE_EQ_HIGH_FREQ, nullptr, ApplySubPartValue,
     PART_PARAMETER_EQ_HIGH_FREQ},
    {PANEL_MENU_CODE_EQ_HIGH_FREQ, PANEL_MENU_EQ_HIGH_FREQ, nullptr, ApplySubPartValue, PART_PARAMETER_EQ_HIGH_FREQ},
    {PANEL_MENU_CODE_EQ_MID_Q, PANEL_MENU_EQ_MID_Q, nullptr, ApplySubPartValue, PART_PARAMETER_EQ_MID_Q},
    {PANEL_MENU_CODE_OUTPUT_PORT, PANEL_MENU_OUTPUT_PORTS, nullptr, ApplyPartValue, PART_PARAMETER_OUTPUT_PORT},
    {PANEL_MENU_CODE_PART_OUTPUT, PANEL_MENU_PART_OUTPUTS, nullptr, ApplyPartValue, PART_PARAMETER_OUTPUT_PORT},
    {PANEL_MENU_CODE_CHORUS_OUTPUT, 0, ChorusOutputMenu, ApplyChorusOutput},
    {PANEL_MENU_CODE_MFX_ASSIGNMENT, 0, MfxAssignmentMenu, ApplyMfxAssignment},
    {PANEL_MENU_CODE_MFX_1_TYPE, PANEL_MENU_MFX_TYPES, nullptr, ApplyEffectType, QL_CODE_MFX_1},
    {PANEL_MENU_CODE_MFX_2_TYPE, PANEL_MENU_MFX_TYPES, nullptr, ApplyEffectType, QL_CODE_MFX_2},
    {PANEL_MENU_CODE_MFX_A_TYPE, PANEL_MENU_MFX_TYPES, nullptr, ApplyEffectType, QL_CODE_MFX_A},
    {PANEL_MENU_CODE_MFX_B_TYPE, PANEL_MENU_MFX_TYPES, nullptr, ApplyEffectType, QL_CODE_MFX_B},
    {PANEL_MENU_CODE_MFX_C_TYPE, PANEL_MENU_MFX_TYPES, nullptr, ApplyEffectType, QL_CODE_MFX_C},
    {PANEL_MENU_CODE_TONE_REVERB_TYPE, PANEL_MENU_TONE_REVERB_TYPES, nullptr, ApplyEffectType, QL_CODE_TONE_REVERB},
    {PANEL_MENU_CODE_TONE_CHORUS_TYPE, PANEL_MENU_TONE_CHORUS_TYPES, nullptr, ApplyEffectType, QL_CODE_TONE_CHORUS},
    {PANEL_MENU_CODE_SONG_REVERB_TYPE, PANEL_MENU_SONG_REVERB_TYPES, nullptr, ApplyEffectType, QL_CODE_SONG_REVERB},
    {PANEL_MENU_CODE_SONG_CHORUS_TYPE, PANEL_MENU_SONG_CHORUS_TYPES, nullptr, ApplyEffectType, QL_CODE_SONG_CHORUS},
    {PANEL_MENU_CODE_AFTERTOUCH, PANEL_MENU_AFTERTOUCH, nullptr, ApplyPartStatus, PART_PARAMETER_AFTERTOUCH},
    {PANEL_MENU_CODE_MONO_POLY, PANEL_MENU_MONO_POLY, nullptr, ApplyPartValue, PART_PARAMETER_MONO_POLY},
    {PANEL_MENU_CODE_MODULE_OCTAVE_SHIFT, PANEL_MENU_MODULE_OCTAVE_SHIFT, nullptr, ApplyPartValue,
     PART_PARAMETER_OCTAVE_SHIFT},
    {PANEL_MENU_CODE_OCTAVE_SHIFT, PANEL_MENU_OCTAVE_SHIFT, nullptr, ApplyPartValue, PART_PARAMETER_OCTAVE_SHIFT},
    {PANEL_MENU_CODE_C1_CONTROLLER, PANEL_MENU_CONTROLLER_NUMBERS, nullptr, ApplyPartValue, PART_PARAMETER_C1},
    {PANEL_MENU_CODE_ARRANGER_MODE, PANEL_MENU_ARRANGER_MODES, nullptr, ApplyArrangerMode},
    {PANEL_MENU_CODE_STYLE_PART, PANEL_MENU_STYLE_PARTS, nullptr, ApplyArrangerValue},
    {PANEL_MENU_CODE_STYLE_SECOND_CHANNEL, PANEL_MENU_CHANNELS, nullptr, ApplySecondStyleChannel},
    {PANEL_MENU_CODE_STYLE_CHANNEL, PANEL_MENU_CHANNELS, nullptr, ApplyStyleChannel},
    {PANEL_MENU_CODE_ARRANGER_CHANNEL, PANEL_MENU_CHANNELS, nullptr, ApplyArrangerValue},
    {PANEL_MENU_CODE_TRANSPOSE_MODE, PANEL_MENU_TRANSPOSE_MODES, nullptr, ApplyArrangerValue},
    {PANEL_MENU_CODE_HARMONY_TYPE, PANEL_MENU_HARMONY_TYPES, nullptr, ApplyHarmonyType},
    {PANEL_MENU_CODE_PERFORMANCE_CHANNEL, PANEL_MENU_CHANNELS, nullptr, ApplyPerformanceChannel},
    {PANEL_MENU_CODE_PERFORMANCE_LIST_CHANNEL, PANEL_MENU_CHANNELS, nullptr, ApplyPerformanceListChannel},
    {PANEL_MENU_CODE_CONTROLLER_MODE, 0, ControllerModeMenu, WritePartValue, PART_PARAMETER_CONTROLLER_MODE},
    {PANEL_MENU_CODE_FAVORITE_RANK, PANEL_MENU_FAVORITE_RANKS, nullptr, ApplyFavoriteRank},
    {PANEL_MENU_CODE_HOLD_PEDAL, PANEL_MENU_HOLD_PEDAL, nullptr, WritePartValue, PART_PARAMETER_HOLD_PEDAL},
    {PANEL_MENU_CODE_MONO_OFF_ON_TONE, PANEL_MENU_MONO_OFF_ON_TONE, nullptr, ApplyPartValue, PART_PARAMETER_MONO_POLY},
    {PANEL_MENU_CODE_BENDER_RANGE, PANEL_MENU_BENDER_RANGE, nullptr, ApplyPartValue, PART_PARAMETER_BENDER_RANGE},
    {PANEL_MENU_CODE_MIDI_SET, PANEL_MENU_MIDI_SETS, nullptr, ApplyArrangerValue},
    // Control sources 0 to 3 have the message values 5, 7, 9, 11.
    {PANEL_MENU_CODE_EFFECT_CONTROL_SOURCE, PANEL_MENU_EFFECT_CONTROLLERS, nullptr, ApplyArrangerSlotValue, 5, 2},
    {PANEL_MENU_CODE_SYSTEM_CONTROLLER, PANEL_MENU_SYSTEM_CONTROLLERS, nullptr, ApplyArrangerSlotValue, 32},
    {PANEL_MENU_CODE_TONE_CONTROLLER, PANEL_MENU_TONE_CONTROLLERS, nullptr, ApplyArrangerSlotValue, 74},
    {PANEL_MENU_CODE_TONE_CONTROL_MODE, PANEL_MENU_TONE_CONTROL_MODES, nullptr, ApplyToneControlMode},
    {PANEL_MENU_CODE_MONO_POLY_TONE, PANEL_MENU_MONO_POLY_TONE, nullptr, ApplyPartValue, PART_PARAMETER_MONO_POLY},
    {PANEL_MENU_CODE_LEGATO, PANEL_MENU_LEGATO, nullptr, ApplyPartValue, PART_PARAMETER_LEGATO},
    {PANEL_MENU_CODE_VOICE_RESERVE, PANEL_MENU_VOICE_RESERVE, nullptr, ApplyPartValue, PART_PARAMETER_VOICE_RESERVE},
    {PANEL_MENU_CODE_EFFECT_CONTROL_SLOT, PANEL_MENU_CONTROL_SLOTS, nullptr, ApplyArrangerSlotValue, 13},
    {PANEL_MENU_CODE_COMPRESSOR_PRESET, PANEL_MENU_COMPRESSOR_PRESETS, nullptr, ApplyArrangerValueSent},
    {PANEL_MENU_CODE_OPEN_MAIN_PAGE, 0, OpenMainPage, nullptr},
    {PANEL_MENU_CODE_EQUALIZER_PRESET, PANEL_MENU_EQUALIZER_PRESETS, nullptr, ApplyEqualizerPreset},
    {PANEL_MENU_CODE_MASTER_EQ_LOW_FREQ, PANEL_MENU_MASTER_EQ_LOW_FREQ, nullptr, ApplyArrangerValueSent},
    {PANEL_MENU_CODE_MASTER_EQ_MID_FREQ, PANEL_MENU_EQ_MID_FREQ, nullptr, ApplyArrangerValueSent},
    {PANEL_MENU_CODE_MASTER_EQ_HIGH_FREQ, PANEL_MENU_MASTER_EQ_HIGH_FREQ, nullptr, ApplyArrangerValueSent},
    {PANEL_MENU_CODE_MASTER_EQ_MID_Q, PANEL_MENU_EQ_MID_Q, nullptr, ApplyArrangerValueSent},
    {PANEL_MENU_CODE_MASTER_EQ_HIGH_BAND, PANEL_MENU_MASTER_EQ_HIGH_BAND, nullptr, ApplyArrangerValueSent},
    {PANEL_MENU_CODE_MASTER_EQ_LOW_BAND, PANEL_MENU_MASTER_EQ_LOW_BAND, nullptr, ApplyArrangerValueSent},
};

// The rule of a menu code; null for a code without one.
const MENU_RULE* FindMenuRule(int code)
{
    for (const MENU_RULE& rule : kMenuRules)
        if (rule.Code == code)
            return &rule;
    return nullptr;
}

} // namespace

void CMiruvoView::ShowContextMenu(int menuCode, const PARAMETER_MESSAGE_TYPE* message, CPoint windowPoint,
                                  const RECT& first, const RECT* second, const RECT* third)
{
    m_MenuCode = menuCode;
    if (message)
        ParameterMessageCopy(&m_MenuMessage, message);
    else
        ParameterMessageReset(&m_MenuMessage);
    m_MenuRects[0] = first;
    m_MenuRectCount = 1;
    if (second)
        m_MenuRects[m_MenuRectCount++] = *second;
    if (third)
        m_MenuRects[m_MenuRectCount++] = *third;
    int menuId = 0;
    DispatchMenuCommand(0, &menuId);
    if (menuId <= 0)
        return;
    const QPoint screen = viewport()->mapToGlobal(windowPoint.ToQPoint());
    PANEL_MENU menu = PanelBuildMenu(menuId, ArrangerMenuNames(m_pArranger));
    if (menuId == PANEL_MENU_CONTROL_SLOTS) {
        std::string names[5];
        if (!ArrangerMfxSlotNames(m_pArranger, ArrangerEffectType(m_pArranger, &m_MenuMessage), names) ||
            !PanelFillSlotMenu(&menu, names))
            return;
    }
    if (m_pMenu)
        delete m_pMenu.data();
    m_pMenu = PanelMakeQMenu(menu, this, [this](UINT id) { OnCmdMsg(id); });
    m_pMenu->popup(screen);
}

BOOL CMiruvoView::OnCmdMsg(UINT id)
{
    int code = 0;
    if (PanelMenuCodeOfCommand(id, &code)) {
        DispatchMenuCommand(code);
        return TRUE;
    }
    return CScrollView::OnCmdMsg(id);
}

void CMiruvoView::SendMenuValue(int part, int subPart, int code)
{
    if (m_pInstrument)
        m_pInstrument->SendPartParameterFull(part, subPart, -1, code, nullptr, &m_MenuMessage,
                                             m_pWindows ? m_pWindows->GetApplication() : nullptr);
}

void CMiruvoView::CleanUpMenu()
{
    if (m_pTrackedDisplay) {
        m_pTrackedDisplay->SetHighlighted(0);
        InvalidateControlRect(m_pTrackedDisplay->GetRedrawRect());
        m_pTrackedDisplay = nullptr;
    }
    for (int i = 0; i < m_MenuRectCount && i < 3; ++i)
        InvalidateControlRect(m_MenuRects[i]);
    m_MenuRectCount = 0;
    ParameterMessageReset(&m_MenuMessage);
    m_MenuCode = -1;
}

void CMiruvoView::DispatchMenuCommand(int code, int* menuId)
{
    MENU_CONTEXT context;
    context.View = this;
    context.App = m_pWindows ? m_pWindows->GetApplication() : nullptr;
    context.Instrument = m_pInstrument;
    context.Arranger = m_pArranger;
    context.Message = &m_MenuMessage;
    // The part the display concerns: a part page's, or the one a mixer subpage shows.
    if (IsPartViewKind(m_ViewKind)) {
        context.Part = m_Part;
        context.SubPart = m_SubPart;
    } else if (m_ViewKind == VIEW_KIND_INSTRUMENT_PAGE && IsSoundModulePage() && m_Part == SOUND_MODULE_PAGE_MIXER) {
        context.Part = SoundModuleGetMixerPart(m_Part);
    } else if (m_ViewKind == VIEW_KIND_INSTRUMENT_PAGE && IsArrangerMixerPage(m_Part)) {
        context.Part = ArrangerStyleListPosition(m_pArranger, m_Part);
        context.SubPart = 0;
    }
    CInstrument* instrument = m_pInstrument;
    const int part = context.Part;
    context.PartObject = instrument && part >= 0 && part < instrument->m_PartCount && instrument->m_Parts
                             ? instrument->m_Parts[part]
                             : nullptr;
    context.TonePart = instrument && context.PartObject && instrument->IsTonePart(part, nullptr);
    context.Mode = context.App ? context.App->GetOperationMode() : OPERATION_MODE_STYLES_INSTRUMENT;
    context.Send = [this](int toPart, int toSubPart, int value) { SendMenuValue(toPart, toSubPart, value); };

    const MENU_RULE* rule = FindMenuRule(m_MenuCode);
    if (menuId) {
        *menuId = !rule ? 0 : rule->Pick ? rule->Pick(context) : rule->Menu;
        return;
    }
    if (rule && rule->Apply)
        rule->Apply(context, *rule, code);
    CleanUpMenu();
}

QMenu* CMiruvoView::GetOpenMenu() const
{
    return m_pMenu && m_pMenu->isVisible() ? m_pMenu.data() : nullptr;
}
