/*
 * Passes the panel views' requests on to a CInstrumentQL and turns a null arranger into a neutral
 * answer: -1, null, false, 0 or no action. Many of the functions are one guarded call. Those that
 * write members themselves hold LockData() while they write, look the effect block up before
 * taking it, and treat a missing block like a missing arranger. The menu names work the other way
 * round: ArrangerMenuNames hands out callbacks that query the arranger only when a menu calls
 * them, so the arranger must outlive them.
 */
#include "app/ui/panel/PanelArranger.h"

#include <cstring>
#include <functional>
#include <iterator>

#include "app/arranger/CInstrumentQL.h"
#include "app/instruments/CEffectUnit.h"

namespace {

// The names of an effect table's types in type order, up to the first type without a name.
std::vector<std::string> TypeNames(const std::function<CString(int type)>& nameOf)
{
    // A name's position equals its type number, because the loop starts at 0 and stops at the
    // first gap: names for types 0, 1 and 2 and none for 3 give three entries, even if type 4 has
    // a name. The loop has no other end, so nameOf must answer empty at some point.
    std::vector<std::string> types;
    for (int type = 0;; ++type) {
        const CString name = nameOf(type);
        if (name.IsEmpty())
            break;
        types.emplace_back(name.GetString());
    }
    return types;
}

// The MFX types of menu 565 by submenu (a type may stand in more than one), and the type at the
// end of its top level.
struct MFX_GROUP {
    // The key of a group: the MfxTypes callback compares it by text, so the menu must pass exactly
    // this spelling.
    const char* Caption;
    std::vector<int> Types;
};

const std::vector<MFX_GROUP>& MfxGroups()
{
    // Built once on the first call; the returned reference stays valid. The order within a group
    // is the order in which its names are returned. Types 28, 31, 50 and 74 each stand in two
    // groups.
    static const std::vector<MFX_GROUP> groups = {
        {"Equalizer / Filter", {1, 2, 42, 43, 44, 45, 8, 65, 77}},
        {"Enhancer", {3, 4, 33, 34, 35}},
        {"Reverb", {25, 26}},
        {"Chorus", {12, 13, 14, 15, 75, 36, 38, 39, 41}},
        {"Flanger", {16, 17, 76, 37, 40, 28, 31}},
        {"Delay", {18, 19, 20, 21, 22, 56, 57, 58, 59, 60, 61, 74}},
        {"3D Effects", {73, 74}},
        {"Dynamics", {10, 11, 70, 71, 72}},
        {"Overdrive", {5, 27, 28, 29}},
        {"Distortion", {6, 30, 31, 32, 53, 54, 55}},
        {"Modulation", {46, 47, 48, 50}},
        {"Rotary", {9, 78}},
        {"Pan", {49, 50}},
        {"Phaser", {7, 62, 63, 64}},
        {"Pitch", {23, 24, 66, 67, 68, 69}},
        {"LoFi", {51, 52}},
        {"Piano", {79, 80, 82, 83}},
    };
    return groups;
}

// Stands in none of the groups above, so the MfxTypes callback does not return it; LastMfxType
// delivers it separately.
constexpr int kLastMfxType = 81;

} // namespace

int ArrangerStyleListPosition(CInstrumentQL* arranger, int subpage)
{
    return arranger ? arranger->GetStyleListPosition(subpage) : -1;
}

void ArrangerSetStyleListPosition(CInstrumentQL* arranger, int subpage, int position)
{
    if (arranger)
        arranger->SetStyleListPosition(subpage, position);
}

int ArrangerEffectType(CInstrumentQL* arranger, const PARAMETER_MESSAGE_TYPE* message)
{
    return arranger ? arranger->GetEffectType(message) : -1;
}

CEffectUnit* ArrangerEffectBlock(CInstrumentQL* arranger, const PARAMETER_MESSAGE_TYPE* message)
{
    return arranger ? arranger->GetEffectBlock(message, nullptr) : nullptr;
}

CEffectUnit* ArrangerEffectBlockByType(CInstrumentQL* arranger, int code)
{
    return arranger ? arranger->GetEffectBlockByType(code) : nullptr;
}

void ArrangerEnableMfx(CInstrumentQL* arranger, int code, const std::function<bool()>& ask,
                       CInstrumentApplication* app)
{
    // A null arranger also comes back as a null block, so the one test below covers both and the
    // arranger can be used after it.
    CEffectUnit* block = ArrangerEffectBlockByType(arranger, code);
    if (!block)
        return;
    bool on;
    {
        auto data = arranger->LockData();
        on = block->m_Valid != 0;
    }
    // The question is asked without the data lock: a job may need it meanwhile.
    const bool enabled = !on && ask && ask();
    {
        // The lock is taken afresh, and the block is written in both outcomes: a declined question
        // still brings the flag and the sign of the type into agreement.
        auto data = arranger->LockData();
        block->m_Valid = on || enabled ? 1 : 0;
        // The sign is removed first and then set from the state, so repeated calls do not flip it.
        // Type -12 becomes 12 after a yes and stays -12 after a no; a block that is off but holds
        // 12 gets -12.
        const int type = block->m_Type < 0 ? -block->m_Type : block->m_Type;
        block->m_Type = on || enabled ? type : -type;
    }
    // True only for a block that was off and got a yes; one that was already on is not sent again.
    if (!enabled)
        return;
    // As the block's own switch does: the arranger switches the block on, the pages show it.
    arranger->SendEffect(code, -1, true, false, 0, app, 0, nullptr);
    arranger->SetRefreshFlag(QL_REFRESH_EFFECTS, true);
}

bool ArrangerHasOneToneMfx(CInstrumentQL* arranger)
{
    // A null arranger gives false too, so false alone does not prove that there are two units.
    return arranger && arranger->m_ToneMfxCount == 1;
}

bool ArrangerHasTwoSongMfx(CInstrumentQL* arranger)
{
    return arranger && arranger->m_SongMfxCount == 2;
}

PANEL_MENU_NAMES ArrangerMenuNames(CInstrumentQL* arranger)
{
    PANEL_MENU_NAMES names;
    if (!arranger)
        return names;
    // The lambdas hold the plain pointer and fetch the names at each call, so a menu built later
    // shows the names of that moment.
    names.ToneReverbTypes = [arranger] {
        return TypeNames([arranger](int type) { return arranger->GetReverbTypeName(true, type); });
    };
    names.ToneChorusTypes = [arranger] {
        return TypeNames([arranger](int type) { return arranger->GetChorusTypeName(true, type); });
    };
    names.MfxTypes = [arranger](const char* group) {
        std::vector<std::pair<int, std::string>> types;
        // An unknown caption matches no entry and gives an empty list. The caption must not be
        // null, as strcmp reads it.
        for (const MFX_GROUP& entry : MfxGroups()) {
            if (std::strcmp(entry.Caption, group) != 0)
                continue;
            for (int type : entry.Types) {
                const CString name = arranger->GetMfxTypeName(type);
                // A type without a name is skipped here and does not end the list. The number
                // travels with the name because positions say nothing about types: the third entry
                // of the first group is type 42.
                if (!name.IsEmpty())
                    types.emplace_back(type, name.GetString());
            }
        }
        return types;
    };
    names.LastMfxType = [arranger] {
        // Without a name the pair is 0 and an empty string, which tells the caller that there is
        // no such item.
        const CString name = arranger->GetMfxTypeName(kLastMfxType);
        return std::pair<int, std::string>(name.IsEmpty() ? 0 : kLastMfxType, name.GetString());
    };
    return names;
}

bool ArrangerMfxSlotNames(CInstrumentQL*, int, std::string[5])
{
    // The arranger's MFX type table names each type's parameters but gives them no control slot:
    // there is nothing the five items of the menu could stand for.
    return false;
}

void ArrangerSetStyleControlChannels(CInstrumentQL* arranger, int channel, int secondChannel)
{
    if (arranger)
        arranger->SetStyleControlChannels(channel, secondChannel);
}

void ArrangerSetPerformanceChannels(CInstrumentQL* arranger, int channel, int listChannel)
{
    if (arranger)
        arranger->SetPerformanceChannels(channel, listChannel);
}

void ArrangerSelectEffectType(CInstrumentQL* arranger, int effectKind, int subPart, int type, CMiruvoView* view,
                              CInstrumentApplication* app)
{
    if (arranger)
        arranger->SelectEffectType(effectKind, subPart, type, true, true, true, view, app, 1);
}

void ArrangerUpdatePartEffect(CInstrumentQL* arranger, CInstrumentApplication* app, CMiruvoView* view, int part,
                              int subPart)
{
    if (arranger)
        arranger->UpdatePartEffect(app, view, part, subPart, 1, true);
}

bool ArrangerSetToneChorusOutput(CInstrumentQL* arranger, int output)
{
    CEffectUnit* chorus = ArrangerEffectBlockByType(arranger, QL_CODE_TONE_CHORUS);
    if (!chorus)
        return false;
    // The guard lives until the function returns, so the parameter is set under the lock.
    auto data = arranger->LockData();
    chorus->SetParameter(1, output);
    return true;
}

void ArrangerSendPartStatus(CInstrumentQL* arranger, int code, int part, CInstrumentApplication* app)
{
    if (arranger)
        arranger->SendPartStatus(code, part, app);
}

bool ArrangerSetMenuValue(CInstrumentQL* arranger, int menuCode, int index, int value,
                          const PARAMETER_MESSAGE_TYPE* message)
{
    if (!arranger)
        return false;
    // The effect block of the menu's message.
    const bool ofBlock = menuCode == PANEL_MENU_CODE_CHANNEL || menuCode == PANEL_MENU_CODE_EFFECT_CONTROL_SOURCE ||
                         menuCode == PANEL_MENU_CODE_EFFECT_CONTROL_SLOT;
    // Only the three block codes use the message; for the others it is not looked at.
    CEffectUnit* block = ofBlock ? ArrangerEffectBlock(arranger, message) : nullptr;
    // Held over the whole switch, so each case writes under the lock and its return releases it.
    auto data = arranger->LockData();
    switch (menuCode) {
    case PANEL_MENU_CODE_CHANNEL:
        // A value outside 0 to 15 is refused and leaves the block as it was.
        if (!block || value < 0 || value > 15)
            return false;
        block->m_Count = value;
        return true;
    case PANEL_MENU_CODE_EFFECT_CONTROL_SOURCE:
    case PANEL_MENU_CODE_EFFECT_CONTROL_SLOT:
        if (!block || index < 0 || index > 3)
            return false;
        // The two codes share the index check and differ only in the row: index 2 goes to
        // m_Small[0][2] for the source code and to m_Small[2][2] for the slot code.
        block->m_Small[menuCode == PANEL_MENU_CODE_EFFECT_CONTROL_SOURCE ? 0 : 2][index] = value;
        return true;
    case PANEL_MENU_CODE_ARRANGER_MODE:
        // The cases with a single member store the value as it comes and ignore the index.
        arranger->m_Control.m_ArrangerMode = value;
        return true;
    case PANEL_MENU_CODE_TRANSPOSE_MODE:
        arranger->m_TransposeMode = value;
        return true;
    case PANEL_MENU_CODE_HARMONY_TYPE:
        arranger->m_HarmonyType = value;
        return true;
    case PANEL_MENU_CODE_SYSTEM_CONTROLLER:
        if (index < 0 || index > 3)
            return false;
        // The index is checked above because it selects one of four elements; a refused index
        // changes nothing.
        arranger->m_SystemControllers[index] = value;
        return true;
    case PANEL_MENU_CODE_TONE_CONTROLLER:
        if (index < 0 || index > 3)
            return false;
        arranger->m_ToneControllers[index] = value;
        return true;
    case PANEL_MENU_CODE_TONE_CONTROL_MODE:
        arranger->m_ToneControlMode = value;
        return true;
    case PANEL_MENU_CODE_COMPRESSOR_PRESET:
        arranger->m_MasteringCompressor.ValueA = value;
        return true;
    case PANEL_MENU_CODE_EQUALIZER_PRESET:
        arranger->m_MasteringEqualizer.Preset = value;
        return true;
    case PANEL_MENU_CODE_MIDI_SET:
        arranger->m_MidiSet = value;
        return true;
    case PANEL_MENU_CODE_MASTER_EQ_LOW_FREQ:
    case PANEL_MENU_CODE_MASTER_EQ_MID_FREQ:
    case PANEL_MENU_CODE_MASTER_EQ_HIGH_FREQ:
        // Relies on the three codes being consecutive and in band order: the mid code 61 less the
        // low code 60 gives element 1. Renumbering them in the header would write to the wrong
        // band.
        arranger->m_MasteringEqualizer.BandFirst[menuCode - PANEL_MENU_CODE_MASTER_EQ_LOW_FREQ] = value;
        return true;
    case PANEL_MENU_CODE_MASTER_EQ_MID_Q:
        arranger->m_MasteringEqualizer.ValueC = value;
        return true;
    default:
        // The arranger keeps no member for the other codes' values (style-part choice, control
        // flags).
        return false;
    }
}

int ArrangerPageCommand(CInstrumentQL* arranger, CMiruvoView* view, int action, int index, int value,
                        CInstrumentApplication*)
{
    // The value is passed unsigned, so a negative one arrives as a large number: -1 becomes the
    // highest UINT.
    return arranger ? arranger->DispatchPageCommand(view, action, index, static_cast<UINT>(value), -1) : 0;
}
