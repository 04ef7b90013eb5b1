// CInstrumentQL: the object, the model set-up, parts, names, roles and addresses, styles and the
// small operations.
#include "app/arranger/CInstrumentQL.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "app/arranger/ArrangerJobs.h"
#include "app/arranger/CArrangerApplication.h"
#include "app/instruments/CInputMIDI.h"
#include "app/instruments/CInstrumentApplication.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/COutputMIDI.h"
#include "app/instruments/InstrumentPause.h"
#include "app/instruments/MessageTables.h"
#include "app/instruments/SoundRecord.h"
#include "app/instruments/SysExAddressMaps.h"
#include "app/midi/AppMidi.h"
#include "app/midi/KeyOperations.h"
#include "app/shared/CWorkspaceSettings.h"
#include "app/shared/OperationMode.h"
#include "app/shared/ThreadMessages.h"
#include "data/patchcharts/PatchCharts.h"
#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/base/MessageBox.h"
#include "platform/thread/ThreadMessages.h"

namespace {

// Short and long names of parts 0 to 23; empty where the part has none.
constexpr const char* kLongNames[24] = {
    "ACC 1", "BASS", "ACC 2", "", "ACC 3", "", "ACC 4", "ACC 5", "ACC 6", "DRUMS", "", "", "",
    "",      "",     "",      "UP 1", "UP 2", "LWR", "MBS", "UP 3", "LW 2", "HV", "FULL"};
// Indexed by the same part number as kLongNames, so the two tables must keep the same order.
constexpr const char* kShortNames[24] = {
    "AC1", "BAS", "AC2", "", "AC3", "", "AC4", "AC5", "AC6", "DRM", "", "", "",
    "",    "",    "",    "UP1", "UP2", "LWR", "MBS", "UP3", "LW2", "HVA", "FLL"};

const PANEL_RECT kPartRects[PART_ELEMENT_RECTS] = {
    {900, 640, 1180, 770}, {120, 560, 420, 595}, {26, 5, 1160, 547}, {40, 630, 400, 770}, {900, 380, 1170, 590}};

// Falls back to AfxMessageBox without an application, so the style arrays can report a memory
// failure even when their app argument is null.
int Box(CInstrumentApplication* app, const char* text, UINT style)
{
    return app ? app->ShowMessageBox(text, style) : AfxMessageBox(text, style);
}

// The effect tables below, in short.
PARAMETER_MESSAGE_TYPE Descriptor(int kind, int v1, int v2, int v3, int v4)
{
    return ParameterMessageMake(kind, v1, v2, v3, v4);
}

} // namespace

// Decides from the operation mode alone whether a check page has a meaning. The parameter and
// basic pages apply in each mode, the others only in the modes listed, and an unknown page never
// applies.
bool MidiCheckPageApplies(int page, int mode)
{
    switch (page) {
    case MIDI_CHECK_SYSTEM_PARAMETER:
    case MIDI_CHECK_SYSTEM_BASIC:
        return true;
    case MIDI_CHECK_SYSTEM_SYNC:
        return mode == OPERATION_MODE_STYLES_THRU || mode == OPERATION_MODE_SONGS_THRU;
    case MIDI_CHECK_SYSTEM_STYLE:
        return mode == OPERATION_MODE_STYLES_INSTRUMENT || mode == OPERATION_MODE_STYLES_THRU;
    case MIDI_CHECK_PARTS_STYLE_TX:
        return mode == OPERATION_MODE_STYLES_THRU;
    case MIDI_CHECK_PARTS_SONG_TX:
        return mode == OPERATION_MODE_SONGS_THRU;
    case MIDI_CHECK_PARTS_SONG_RX:
        return mode == OPERATION_MODE_STYLES_THRU || mode == OPERATION_MODE_STYLE_EDITOR ||
               mode == OPERATION_MODE_SONGS_THRU || mode == OPERATION_MODE_SONG_EDITOR ||
               mode == OPERATION_MODE_SOUND_MODULE;
    case MIDI_CHECK_PARTS_TONE_RX:
        return mode == OPERATION_MODE_STYLES_INSTRUMENT || mode == OPERATION_MODE_STYLES_THRU ||
               mode == OPERATION_MODE_SONGS_INSTRUMENT || mode == OPERATION_MODE_SONGS_THRU;
    default:
        return false;
    }
}

// The jobs object is created in the initialiser list, so it exists before the body runs and
// StopThreads can use it without a test. Part lists start with -1, a value that is no part number.
CInstrumentQL::CInstrumentQL() : m_Jobs(std::make_unique<CArrangerJobs>())
{
    MasteringCompressorInit(&m_MasteringEqualizer, &m_MasteringCompressor);
    StyleInit(&m_CurrentStyle);
    for (int list = 0; list < QL_PART_LISTS; ++list)
        std::fill(std::begin(m_PartLists[list]), std::end(m_PartLists[list]), -1);
    m_EffectAssignments[0] = Descriptor(351, 24, 0, 32, 41);
    m_EffectAssignments[1] = Descriptor(351, 24, 0, 32, 41);
    m_EffectAssignments[2] = Descriptor(351, 24, 0, 32, 42);
    m_EffectAssignments[3] = Descriptor(351, 24, 0, 32, 42);
    for (SUBPART_LUT& record : m_WideRecords)
        SubPartLutClear(&record);
    Reset(true);
}

// The threads must end while the members they read still exist, which is why this comes before the
// members are destroyed.
CInstrumentQL::~CInstrumentQL()
{
    StopThreads();
}

// ---- Parts of all three models ------------------------------------------------------------------

bool CInstrumentQL::IsSoundAllowedForPart(const SOUND_TYPE* sound, const CInstrumentPart* part) const
{
    // The filters of CInstrumentPart::AllocateFilters: 0 the categories, 1 one category, 5 and 6 one
    // program each (the sixth and the seventh filter).
    constexpr int kCategories = 0, kOneCategory = 1, kProgramA = 5, kProgramB = 6;
    // With nothing to compare there is nothing to exclude, so the sound is allowed.
    if (!sound || !part)
        return true;
    // A one-entry filter's value; its bit 16 marks that it follows the part's sound.
    auto first = [part](int filter, std::int32_t* value) {
        // A missing or empty filter reports false, and the callers below turn that into "allowed".
        if (part->m_FilterCounts[filter] < 1 || !part->m_Filters[filter])
            return false;
        *value = part->m_Filters[filter][0] & 0xFFFF;
        return true;
    };
    std::int32_t value = 0;
    // The mode picks which filter is compared: 1 a single category, 2 the category flags, 3 and 4
    // one program each. Other modes allow the sound.
    switch (part->m_SoundFilterMode) {
    case 1:
        // Only the low 16 bits take part: an entry of 0x10005 gives 5 and admits the sounds of
        // category 5, just as 0x00005 does.
        return !first(kOneCategory, &value) || sound->Category == value;
    case 2:
        // A category at or above the flag count has no flag and is allowed; below it, a flag of 0
        // hides the sound.
        return sound->Category >= part->m_FilterCounts[kCategories] || !part->m_Filters[kCategories] ||
               part->m_Filters[kCategories][sound->Category] != 0;
    case 3:
        return !first(kProgramA, &value) || sound->Patch.Program == value;
    case 4:
        return !first(kProgramB, &value) || sound->Patch.Program == value;
    default:
        return true;
    }
}

// ---- Model set-up -------------------------------------------------------------------------------

int CInstrumentQL::InitModel(int type, CInstrumentApplication* app)
{
    // Refused before anything is changed, so the present model survives a wrong type.
    if (!IsArrangerId(type))
        return 1;
    // A job still sending reads the parts and sounds about to be replaced.
    WaitForJobs(CArrangerJobs::kStopBound);
    // Held until the method returns, so that readers taking the same lock, such as
    // GetControlValues, do not see a half-built model.
    auto data = LockData();

    // 1. Names.
    m_TypeId = static_cast<std::int16_t>(type);
    m_Initialised = 1;
    m_MakerName = "Zorvan";
    m_ModelName = type == INSTRUMENT_QL_3 ? "QL-3" : type == INSTRUMENT_QL_6 ? "QL-6" : "QL-4m";
    static const char* const kLabels[INSTRUMENT_GROUP_LABELS] = {
        "Parts", "Tone Parts", "Song Parts", "Style Parts", "Part", "DRUMS",
        "Sound", "Category", "Technology", "Expansion", "Performances"};
    for (int i = 0; i < INSTRUMENT_GROUP_LABELS; ++i)
        m_GroupLabels[i] = kLabels[i];

    // 2. The arranger state block's defaults.
    for (int b : {291, 293, 295, 297, 299})
        m_ArrangerState[b] = 127;
    // The bounds of these loops are inclusive: 316 to 320 is five bytes, as are 389 to 393 and 394
    // to 398.
    for (int b = 316; b <= 320; ++b)
        m_ArrangerState[b] = 8;
    for (int b = 389; b <= 393; ++b)
        m_ArrangerState[b] = 1;
    for (int b = 394; b <= 398; ++b)
        m_ArrangerState[b] = 127;
    m_ArrangerState[655] = 127;
    m_ArrangerState[672] = 21;

    // 3. The arranger's own data.
    m_ToneMfxCount = m_SongMfxCount = 0;
    m_SplitFourth = 1;
    m_HarmonyStatus = 0;
    m_HarmonyType = 0;
    m_HarmonyThreshold = 0;
    m_HarmonyValue = 2;
    m_ToneControlMode = 1;
    static constexpr int kControllers[4] = {1, 97, 2, 4};
    std::copy(std::begin(kControllers), std::end(kControllers), m_ToneControllers);
    std::copy(std::begin(kControllers), std::end(kControllers), m_SystemControllers);
    // The starting part of each mixer subpage; PositionSlot gives the entry that belongs to a list
    // kind.
    m_SelectedParts[0] = 0;
    m_SelectedParts[1] = 16;
    m_SelectedParts[2] = 9;
    m_SelectedParts[3] = 3;
    m_Framing = 1;
    MidiMessageClear(&m_FramingMessages[0]);
    MidiMessageClear(&m_FramingMessages[1]);
    // The former model's styles go first. The internal list then grows from 0 in step 11, so each
    // of its records is a new one prepared by StyleInit.
    for (int kind = 0; kind < STYLE_KINDS; ++kind)
        ResizeStyleArray(0, kind, app);
    // This record is what GetStyle returns for a negative index. It starts as an external style
    // with tempo -1, which the tempo filter treats as unknown.
    StyleInit(&m_CurrentStyle);
    StyleSetCategory(&m_CurrentStyle, -1, -1);
    StyleSetSource(&m_CurrentStyle, STYLE_KIND_EXTERNAL);
    StyleSetTempo(&m_CurrentStyle, -1);
    m_Control.SetDefaults();
    // These atomics repeat the channels held in m_Control, so GetArrangerChannel can read them
    // without the data lock. The two copies must change together, as SetStyleControlChannels does.
    m_StyleControlChannels[0].store(m_Control.m_StyleChannel);
    m_StyleControlChannels[1].store(m_Control.m_SecondStyleChannel);
    std::fill(std::begin(m_EffectTables), std::end(m_EffectTables), nullptr);
    std::fill(std::begin(m_EffectTableCounts), std::end(m_EffectTableCounts), 0);
    for (int list = 0; list < QL_PART_LISTS; ++list)
        std::fill(std::begin(m_PartLists[list]), std::end(m_PartLists[list]), -1);
    m_MasterTune = 4400;
    m_Transpose = 64;
    m_TransposeMode = 2;
    m_SplitOn = 0;
    m_SplitNote = 48;
    m_HoldLeft = 0;
    m_SplitValue = 0;
    std::fill(std::begin(m_SoundModeValues), std::end(m_SoundModeValues), 1);
    m_PerformanceChannel.store(12);
    m_ListChannel.store(12);
    m_BusyCounter.store(0);
    m_RedrawRequest.store(0);

    // 4. Sounds: melodic sounds, then the drum sets.
    int drumSets = GetQLModelCapacity(type, 1);
    int melodic = GetQLModelCapacity(type, 0);
    int tableCount = 0;
    const QL_SOUND_RECORD* table = QLSoundTable(type, &tableCount);
    // The table must hold exactly as many records as the model's drum sets and melodic sounds
    // together, because the loop below writes one allocated sound for each record.
    if (!table || tableCount != drumSets + melodic || AllocateSounds(drumSets + melodic) != 0)
        return 1;
    m_DrumSetCount = drumSets;
    m_MelodicCount = melodic;
    // The chart is generated only when it does not exist yet. The QL-4m needs it here for its
    // sound numbers and later as its sound table.
    if (type == INSTRUMENT_QL_4M && !PatchCharts.Table)
        PatchChartsGenerate(true);
    // Starts at -1 so that highest + 1 is the size of the remap: 0 when no sound has a number, 128
    // when the numbers run up to 127.
    int highest = -1;
    for (int k = 0; k < tableCount; ++k) {
        const QL_SOUND_RECORD& record = table[k];
        SOUND_TYPE* sound = m_Sounds[k];
        int number = record.Number;
        // The QL-4m takes its numbers from the chart, by program, bank MSB and bank LSB, instead
        // of from the record. Without a chart the number is -1.
        if (type == INSTRUMENT_QL_4M)
            number = PatchCharts.Table ? PatchCharts.Table[record.Program][record.BankMSB][record.BankLSB] : -1;
        sound->Index = k;
        sound->ListIndex = number;
        SoundSetName(sound, record.Name);
        SoundSetCategory(sound, record.Category);
        // A drum program of 255 marks a melodic sound; any other value marks a drum set.
        SoundSetType(sound, record.DrumProgram != 255 ? 1 : 0);
        SoundSetPatch(sound, record.Program, record.BankMSB, record.BankLSB);
        // A drum set with drum program 25 refers to program 25, while a melodic sound refers to
        // its own program.
        sound->ReferenceProgram = record.DrumProgram != 255 ? record.DrumProgram : record.Program;
        highest = std::max(highest, number);
    }

    // 5. Effect tables: the QL-3 takes the second reverb and chorus tables for its tone parts too.
    bool ql3 = type == INSTRUMENT_QL_3;
    m_EffectTables[0] = QLEffectTable(EFFECT_TABLE_MFX, &m_EffectTableCounts[0]);
    m_EffectTables[1] = QLEffectTable(ql3 ? EFFECT_TABLE_REVERB_2 : EFFECT_TABLE_REVERB_1, &m_EffectTableCounts[1]);
    m_EffectTables[2] = QLEffectTable(EFFECT_TABLE_REVERB_2, &m_EffectTableCounts[2]);
    m_EffectTables[3] = QLEffectTable(ql3 ? EFFECT_TABLE_CHORUS_2 : EFFECT_TABLE_CHORUS_1, &m_EffectTableCounts[3]);
    m_EffectTables[4] = QLEffectTable(EFFECT_TABLE_CHORUS_2, &m_EffectTableCounts[4]);

    // 6. Parts (their tables are the input thread's, when it exists).
    if (CInputMIDI* input = GetInputThread())
        input->BindInstrument(nullptr);
    // The input thread was unbound just above because it must not go on using parts that are being
    // replaced.
    if (AllocateParts(24, app) != 0 || m_PartCount != 24)
        return 1;
    // Bound again only once all 24 parts exist; a failed allocation returns before this and leaves
    // the thread unbound.
    if (CInputMIDI* input = GetInputThread())
        input->BindInstrument(this);
    for (int i = 0; i < m_PartCount; ++i) {
        CInstrumentPart* part = m_Parts[i];
        // Part 9 keeps the filter mode it was given on allocation. The other parts start with mode
        // 1, which shows one category.
        part->m_SoundFilterMode = i == 9 ? part->m_SoundFilterMode : 1;
        // Display order starts equal to part order.
        m_PartOrder[i] = i;
        for (int r = 0; r < PART_ELEMENT_RECTS; ++r)
            part->m_ElementRects[r] = kPartRects[r];
    }

    // 7. MFX units per part group.
    m_ToneMfxCount = GetQLModelCapacity(type, 3);
    m_SongMfxCount = GetQLModelCapacity(type, 4);

    // 8. Effect units.
    struct UnitSetUp {
        // Index into m_EffectUnits, and the number from which EffectCodeOfUnit gets the unit's
        // effect code, so the order of the rows does not matter.
        int unit;
        PARAMETER_MESSAGE_TYPE messages[3];
        int indexes[3];
        const char* name;
        int startType;
        // Slot for the unit's first rectangle, 0 or 5 in the table below. The second rectangle,
        // page, goes into slot 6 for each unit.
        int rectSlot;
        PANEL_RECT rect;
        PANEL_RECT page;
    };
    // Fills the first message of the chorus and reverb units, which unlike the MFX units have no
    // descriptor there.
    const PARAMETER_MESSAGE_TYPE none = Descriptor(PARAMETER_KIND_NONE, 0, 0, 0, 0);
    const UnitSetUp units[QL_EFFECT_UNITS] = {
        {QL_UNIT_MFX_1,
         {Descriptor(350, 1, 0, 0, 51), Descriptor(QL_CODE_MFX_1, 24, 0, 2, 0), Descriptor(374, 24, 0, 2, 17)},
         {1, 2, 3}, "MFX 1", 0, 0, {260, 400, 490, 564}, {22, 290, 253, 745}},
        {QL_UNIT_MFX_2,
         {Descriptor(350, 1, 0, 0, 52), Descriptor(QL_CODE_MFX_2, 24, 0, 8, 0), Descriptor(374, 24, 0, 8, 17)},
         {1, 2, 3}, "MFX 2", 0, 0, {282, 260, 710, 420}, {253, 290, 484, 745}},
        {QL_UNIT_MFX_A,
         {Descriptor(350, 1, 0, 0, 60), Descriptor(QL_CODE_MFX_A, 24, 0, 114, 0), Descriptor(374, 24, 0, 114, 17)},
         {1, 2, 3}, "MFX A", 0, 5, {290, 210, 520, 370}, {484, 290, 715, 745}},
        {QL_UNIT_MFX_B,
         {Descriptor(350, 1, 0, 0, 61), Descriptor(QL_CODE_MFX_B, 24, 0, 116, 0), Descriptor(374, 24, 0, 116, 17)},
         {1, 2, 3}, "MFX B", 0, 5, {40, 380, 270, 560}, {715, 290, 946, 745}},
        {QL_UNIT_MFX_C,
         {Descriptor(350, 1, 0, 0, 62), Descriptor(QL_CODE_MFX_C, 24, 0, 118, 0), Descriptor(374, 24, 0, 118, 17)},
         {1, 2, 3}, "MFX C", 0, 5, {290, 380, 520, 560}, {946, 290, 1177, 745}},
        {QL_UNIT_SONG_CHORUS, {none, Descriptor(QL_CODE_SONG_CHORUS, 0, 0, 0, 0), Descriptor(407, 64, 1, 57, 0)},
         {-1, -1, -1}, "Chorus", 1, 5, {40, 570, 290, 750}, {721, 140, 952, 270}},
        {QL_UNIT_SONG_REVERB, {none, Descriptor(QL_CODE_SONG_REVERB, 0, 0, 0, 0), Descriptor(407, 64, 1, 49, 0)},
         {-1, -1, -1}, "Reverb", 1, 5, {40, 570, 290, 750}, {490, 140, 721, 270}},
        {QL_UNIT_TONE_CHORUS, {none, Descriptor(QL_CODE_TONE_CHORUS, 24, 0, 4, 0), Descriptor(374, 24, 0, 4, 4)},
         {1, 3, -1}, "Chorus", 4, 0, {496, 570, 720, 750}, {253, 140, 484, 270}},
        {QL_UNIT_TONE_REVERB, {none, Descriptor(QL_CODE_TONE_REVERB, 24, 0, 6, 0), Descriptor(374, 24, 0, 6, 3)},
         {1, -1, -1}, "Reverb", 3, 0, {260, 570, 490, 750}, {22, 140, 253, 270}},
    };
    // Reset comes first in each round, so that it cannot undo the values written after it. The
    // start type is selected last, when the unit has its messages, indexes and name.
    for (const UnitSetUp& setUp : units) {
        CEffectUnit& unit = m_EffectUnits[setUp.unit];
        unit.Reset();
        unit.SetParameter(0, 127);
        for (int m = 0; m < 3; ++m)
            unit.m_Messages[m] = setUp.messages[m];
        unit.SetIndexes(setUp.indexes[0], setUp.indexes[1], setUp.indexes[2]);
        unit.m_Name = setUp.name;
        unit.SetControlRect(setUp.rectSlot, setUp.rect);
        unit.SetControlRect(6, setUp.page);
        SelectEffectType(EffectCodeOfUnit(setUp.unit), -1, setUp.startType, false, true, false, nullptr, app, 0);
    }

    // 9. The effect-assignment templates.
    m_EffectAssignments[0] = Descriptor(351, 24, 0, 32, 41);
    m_EffectAssignments[1] = Descriptor(351, 24, 0, 32, 41);
    m_EffectAssignments[2] = Descriptor(351, 24, 0, 32, 42);
    m_EffectAssignments[3] = Descriptor(351, 24, 0, 32, 42);

    // 10. Rings of index = type.
    AssignRings();

    // 11. Internal styles.
    int styleCount = 0;
    const QL_STYLE_RECORD* styles = QLStyleTable(type, &styleCount);
    // A failure here does not fail the set-up: GrowStyleArray has shown its message and emptied
    // the list, and the model goes on without internal styles.
    if (styles && GrowStyleArray(styleCount, STYLE_KIND_INTERNAL, app) == 0) {
        for (int i = 0; i < styleCount; ++i) {
            STYLE_TYPE* style = m_Styles[STYLE_KIND_INTERNAL][i];
            const QL_STYLE_RECORD& record = styles[i];
            // A record with a negative number gets -1 for both values instead of its row and
            // number.
            if (record.Number < 0)
                StyleSetCategory(style, -1, -1);
            else
                StyleSetCategory(style, i, record.Number);
            StyleSetName(style, record.Name);
            style->Category = record.Category;
            StyleSetBank(style, record.BankMSB, record.BankLSB);
            StyleSetTempo(style, record.Tempo);
            style->Numerator = record.Numerator;
            style->Denominator = record.Denominator;
            StyleSetSource(style, STYLE_KIND_INTERNAL);
        }
    }

    // 12. The style-list filter, the tempo of a selected style.
    m_Control.AllocFilterArrays(STYLE_CATEGORY_COUNT, 1);
    if (STYLE_TYPE* selected = m_Control.GetSelectedStyle(this))
        m_Control.m_Tempo = selected->Tempo;
    // The performance lists: defaults, the model's record format, the letter filter.
    m_PerformanceLists.Reset();
    InitPerformanceRecordFormat(nullptr, app);
    m_PerformanceLists.AllocFilterArrays(PERFORMANCE_LETTER_CLASSES, 1);
    m_PerformanceLists.m_InstrumentId = static_cast<std::int16_t>(type);
    for (std::atomic<BYTE>& mode : m_ChannelSlotModes)
        mode.store(0);
    m_StyleIndicator.store(0);
    std::fill(std::begin(m_DynamicArranger), std::end(m_DynamicArranger), 0);
    m_SongBank = -1;
    m_MidiSet = 8;

    // 14. The connection check; the QL-4m's sound look-up table is PatchCharts'.
    if (const MIDI_SYS_EX_TYPE* check = FindPredefinedMessage(REQUEST_CONNECTION_STATUS))
        MidiMessageSet(&m_CheckMessage, check->Bytes, check->Length);
    m_ConnectionCheck = 1;
    // Points at the chart itself rather than at a copy, so the chart must stay in place as long as
    // this pointer is used. The other two models have none.
    m_SoundTable = type == INSTRUMENT_QL_4M ? PatchCharts.Table : nullptr;
    // The drum sets of all three models lie in bank MSB 111.
    m_SpecialBankMsb = 111;

    // 15. Sound-number remap and bank list.
    if (AllocateSoundRemap(highest + 1) == 0)
        BuildSoundRemap();
    // The old list is freed before building, so a second set-up does not work on top of the former
    // model's banks.
    FreeBanks();
    BuildBankList();

    // 16. Mode bytes, headers, framing, colours, records, refresh flags.
    m_ModeBytes[0].store(1);
    // While this byte is 0, MarkPartGroupModified reports song parts through m_Modified instead of
    // the style-part flag.
    m_ModeBytes[1].store(0);
    m_MakerId = 0x41;
    m_ModelByte = 0x54;
    // Cleared before the defaults are filled in, so nothing of the former model remains.
    // GetSetupValues later reads the master volume from record 1.
    for (SUBPART_LUT& record : m_WideRecords) {
        SubPartLutClear(&record);
        SubPartLutFillDefaults(&record, 0, 0, nullptr, true, true, app);
    }
    m_BusyCounter.store(0);
    m_Framing = 0;
    // A complete system-exclusive message from F0 to F7. Byte 12 is the checksum that brings bytes
    // 7 to 12 to a multiple of 128: 0F + 00 + 7F + 00 + 01 + 71 = 100 hex, or 256.
    static constexpr BYTE kFraming[14] = {0xF0, 0x41, 0x10, 0x00, 0x00, 0x54, 0x12,
                                          0x0F, 0x00, 0x7F, 0x00, 0x01, 0x71, 0xF7};
    MidiMessageSet(&m_FramingMessages[0], kFraming, 14);
    MidiMessageCopy(&m_FramingMessages[1], &m_FramingMessages[0]);
    // The second message differs in its value byte, so its checksum has to follow: one less in
    // byte 11 needs one more in byte 12, 72 instead of 71.
    m_FramingMessages[1].Data[11] = 0x00;
    m_FramingMessages[1].Data[12] = 0x72;
    m_Colours[0] = 13479755;
    // Cleared at the end, so that flags raised by the steps above do not outlast the set-up.
    for (std::atomic<BYTE>& flag : m_RefreshFlags)
        flag.store(0);
    LogWrite(LogCategory::General, "Bitmaps for support of Zorvan QL series loaded\n");
    return 0;
}

// Splits the parts into two groups. Tone parts except 22 get output slot 1 and module 0; part 22
// and the parts that are not tone parts get output slot 3 and module 3. Part 16, for example, is
// in the first group and part 9 in the second.
void CInstrumentQL::InitPartOutputSlots(CInstrumentPart* part, int number)
{
    const bool tone = IsTonePart(number, 24, nullptr);
    if (tone && number != 22)
        part->SetOutputPort(1, 0);
    if (!tone || number == 22) {
        part->SetOutputPort(3, 0);
        part->SetMfxModule(2, 3);
    } else {
        part->SetMfxModule(2, 0);
    }
}

// Connects a new part to its table and gives it its start values. The table is filled with
// defaults first, and the channels, drum flag and default key are written afterwards, because the
// defaults would otherwise replace them.
void CInstrumentQL::InitPart(CInstrumentPart* part, int number, CInstrumentApplication* app)
{
    if (!part)
        return;
    AttachPart(part, number);
    CInputMIDI* input = GetInputThread();
    // Null without an input thread or for a number past the limit. The steps that write to the
    // table directly are then skipped.
    PART_LUT* lut = input && number < INSTRUMENT_MAX_PARTS ? input->GetPartLut(number) : nullptr;
    part->SetPartLut(lut);

    const bool tone = IsTonePart(number, 24, nullptr);
    const bool style = IsStylePart(number);
    InitPartOutputSlots(part, number);
    part->m_Kind = tone ? PART_KIND_TONE : style ? PART_KIND_STYLE : PART_KIND_SONG;
    int block = 0, address = 0;
    // The part takes its device address as its number only when one is known; otherwise the number
    // it has stays.
    if (GetPartAddress(number, nullptr, &block, &address))
        part->m_Number = address;
    // A new model's part starts from the table defaults.
    if (lut)
        InitPartMapRecord(part, lut, 0, number == 9 ? 1 : 0, 0, app);

    // The receive channels: the song side for every part, the tone side for tone parts, the style
    // side for style parts (the table's values, without asking or sending).
    const int channel = MapTonePartToChannelPart(number) & 0x0F;
    // The channel is the low four bits of the mapped part, so it lies between 0 and 15. Tone parts
    // thus share the channels of the parts they map to.
    part->SetControllerValue(PART_PARAMETER_CHANNEL_SONG, -1, channel, false);
    if (tone || style)
        part->SetControllerValue(PART_PARAMETER_CHANNEL_STYLE_TONE, -1, channel, false);
    if (lut) {
        // Taken only for these two writes and released at the end of the block, before the filters
        // are allocated.
        CPartLutLock lock(lut);
        lut->DrumFlag = number == 9 ? 1 : 0;
        // The two keys differ in a single byte: part 9 has 6F there, which is 111, the number
        // InitModel stores as the drum sets' bank MSB.
        lut->DefaultSubPart.DefinedKey = static_cast<std::int32_t>(number == 9 ? 0x90046F00u : 0x90040000u);
    }
    part->AllocateFilters(38, 1, 0, 0, 1, 1, 5);
    // Filter mode 4 compares with the seventh filter's first entry.
    if (part->m_Filters[6] && part->m_FilterCounts[6] > 0)
        part->m_Filters[6][0] = 0;
    // The list starts with the category of the part's sound, whatever it plays.
    part->m_FollowCategory = 1;
}

// Puts a part's table at its defaults. With keep 0 the table is cleared beforehand; with any other
// value it is not, and the defaults go over what is there. A null table is ignored.
void CInstrumentQL::InitPartMapRecord(CInstrumentPart* part, PART_LUT* lut, int keep, int drumFlag, int,
                                      CInstrumentApplication* app)
{
    if (!lut)
        return;
    if (!keep)
        PartLutInit(lut, true, true, true);
    // These entries are left out of the defaults, so a call with keep set does not move a part to
    // another channel or change what it receives. InitPart sets the channels itself after this
    // call.
    constexpr int kKeepRxAndChannels = LUT_SKIP_CHANNEL_SONG | LUT_SKIP_CHANNEL_STYLE | LUT_SKIP_RX_SONG |
                                       LUT_SKIP_RX_STYLE | LUT_SKIP_CONTROLLER_MODE;  // 307
    // The defined half only: what was received stays as it is (unset after the clearing).
    PartLutInitDefaults(lut, kKeepRxAndChannels, static_cast<BYTE>(drumFlag), part, false, true, app);
}

// Answers with the drum flag of the part's table, read under the table's lock. A part without a
// table gives 0, the same as a part that is not a drum part.
int CInstrumentQL::GetPartMapState(int part)
{
    PART_LUT* lut = nullptr;
    if (GetPartLut(&lut, part) != 0 || !lut)
        return 0;
    CPartLutLock lock(lut);
    return lut->DrumFlag;
}

// Ends the users of the data before freeing it: first the jobs, then the processing thread, and
// only then the styles, lists and records. The destructor relies on this order.
void CInstrumentQL::StopThreads()
{
    m_Jobs->Stop();
    // The processing thread reads what is freed below: it ends first.
    StopProcessThread();
    {
        auto data = LockData();
        // Size 0 leaves a null array and count 0, so a second call finds no styles to free.
        for (int kind = 0; kind < STYLE_KINDS; ++kind)
            ResizeStyleArray(0, kind);
        m_PerformanceLists.Clear();
        for (SUBPART_LUT& record : m_WideRecords)
            SubPartLutClear(&record);
        m_Control.FreeFilterArrays();
        m_PerformanceLists.FreeFilterArrays();
    }
}

// ---- Names, roles and addresses -----------------------------------------------------------------

void CInstrumentQL::GetPartName(int part, int mode, CString* longName, CString* shortName)
{
    // Tone parts have their fixed names in each mode, style parts only in modes with the
    // style-parts flag. Other cases get a number counted from 1: part index 3 gives "Part 4" and
    // "P04".
    bool named = false;
    if (part >= 0 && part < 24) {
        if (IsTonePart(part, 24, nullptr))
            named = true;
        else if (IsStylePart(part))
            named = ModeFlag(mode, MODE_FLAG_STYLE_PARTS);
    }
    if (named) {
        // Either output may be null, which lets callers ask for just one of the two forms.
        if (longName)
            *longName = kLongNames[part];
        if (shortName)
            *shortName = kShortNames[part];
        return;
    }
    if (longName)
        longName->Format("Part %d", part + 1);
    if (shortName)
        shortName->Format("P%02d", part + 1);
}

// Here number counts from 1, unlike the part index of GetPartName. A sub-part of 0 or more adds a
// letter, so number 2 with sub-part 0 gives "Part 02-A" and "P02-A" in the numbered form.
void CInstrumentQL::FormatPartName(int mode, CString* longName, CString* shortName, bool numbered, int number,
                                   int subPart)
{
    if (numbered) {
        if (longName)
            longName->Format("Part %02d", number);
        if (shortName)
            shortName->Format("P%02d", number);
    } else {
        // Goes back to the index from 0 that GetPartName expects.
        GetPartName(number - 1, mode, longName, shortName);
    }
    if (subPart >= 0) {
        // The letters repeat after 26: sub-part 25 is Z and 26 is A again.
        char letter[2] = {static_cast<char>('A' + subPart % 26), 0};
        if (longName)
            longName->AppendFormat("-%s", letter);
        if (shortName)
            shortName->AppendFormat("-%s", letter);
    }
}

void CInstrumentQL::FormatPartName(int labelKind, CString* text, bool shortForm, int number, int subPart,
                                   const CWorkspaceSettings* settings)
{
    if (!text)
        return;
    // The current operation mode decides which names apply; without settings, labelKind takes its
    // place as the mode.
    int mode = settings ? settings->m_OperationMode.load() : labelKind;
    if (shortForm)
        FormatPartName(mode, nullptr, text, false, number, subPart);
    else
        FormatPartName(mode, text, nullptr, false, number, subPart);
}

// Works out the address block and part byte for messages to a part. The part byte is 0x10 plus the
// GS part number; the block depends on whether it is a tone, style or other part. Either output
// may be null.
bool CInstrumentQL::GetPartAddress(int part, const int* role, int* block, int* address)
{
    auto give = [&](int b, int a) {
        if (block)
            *block = b;
        if (address)
            *address = a;
    };
    // Both outputs are set to 0 for an unknown part, so they hold no old value even if the caller
    // ignores the result.
    if (part < 0 || part >= m_PartCount || part > 23) {
        give(0, 0);
        return false;
    }
    int slot = MapTonePartToChannelPart(part);
    int channel = slot + 1;  // 1 to 16
    // GS numbering puts channel 10 first, as part 0, and moves the channels after it down by one.
    // Channels 9, 10 and 11 give 9, 0 and 10, hence the part bytes 0x19, 0x10 and 0x1A.
    int gsPart = channel <= 9 ? channel : channel == 10 ? 0 : channel - 1;
    // A role given by the caller replaces the part's own, so an address can be asked for a role
    // the part does not have at present. A part that does not exist counts as a song part.
    int r = role ? *role : (PartExists(part) ? m_Parts[part]->GetKind() : PART_KIND_SONG);
    // Only for style parts does the role choose the block: 0x40 as a song part, 0x50 as a style
    // part, and 0 for another role, still with the result true.
    int b;
    if (IsTonePart(part, 24, nullptr))
        b = 0x50;
    else if (!IsStylePart(part))
        b = 0x40;
    else
        b = r == PART_KIND_SONG ? 0x40 : r == PART_KIND_STYLE ? 0x50 : 0;
    give(b, 0x10 + gsPart);
    return true;
}

// Turns a position in the display into a part number for the given mode. Positions outside the
// tables, and modes without either flag, come back unchanged.
int CInstrumentQL::MapPartForOperationMode(int mode, int position)
{
    // Holds each of the 24 parts once, so no part is lost or shown twice; a change must keep it
    // so. Position 0 shows part 9.
    static constexpr int kStyleOrder[24] = {9, 1, 0, 2, 4, 6, 7, 8, 16, 17, 20, 18,
                                            21, 19, 22, 23, 3, 5, 10, 11, 12, 13, 14, 15};
    static constexpr int kTones[8] = {16, 17, 20, 18, 21, 19, 22, 23};
    if (ModeFlag(mode, MODE_FLAG_STYLE_PARTS)) {
        if (position >= 0 && position < 24)
            return kStyleOrder[position];
        return position;
    }
    // In song modes the first 16 positions are the parts in order and only the tone parts are
    // rearranged: position 18 gives part 20.
    if (ModeFlag(mode, MODE_FLAG_SONG_PARTS) && position >= 16 && position < 24)
        return kTones[position - 16];
    return position;
}

// Gives the role a part plays in an operation mode. Parts 16 to 23 are tone parts in the
// instrument and thru modes and have no use in the editors or the sound-module mode.
int CInstrumentQL::PartRoleForMode(int mode, int part)
{
    bool tone = part >= 16 && part < 24;
    bool style = IsStylePart(part);
    switch (mode) {
    case OPERATION_MODE_STYLES_INSTRUMENT:
        return tone ? PART_KIND_TONE : style ? PART_KIND_STYLE : PART_KIND_OTHER;
    case OPERATION_MODE_STYLES_THRU:
        // Differs from the mode above for style parts only: here they are song parts, which also
        // changes their block in GetPartAddress.
        return tone ? PART_KIND_TONE : style ? PART_KIND_SONG : PART_KIND_OTHER;
    case OPERATION_MODE_STYLE_EDITOR:
        return tone ? PART_KIND_OTHER : style ? PART_KIND_STYLE : PART_KIND_OTHER;
    case OPERATION_MODE_SONGS_INSTRUMENT:
    case OPERATION_MODE_SONGS_THRU:
        return tone ? PART_KIND_TONE : PART_KIND_SONG;
    case OPERATION_MODE_SONG_EDITOR:
    case OPERATION_MODE_SOUND_MODULE:
        return tone ? PART_KIND_OTHER : PART_KIND_SONG;
    default:
        return PART_KIND_SONG;
    }
}

// ---- Change marking -----------------------------------------------------------------------------

bool CInstrumentQL::GetRefreshFlag(int flag) const
{
    // A flag number out of range reads as not set.
    return flag >= 0 && flag < QL_REFRESH_FLAGS && m_RefreshFlags[flag].load() != 0;
}

// Tells whether a subpage must be redrawn and clears its marks in the same call, so a second call
// without new changes gives false. One reader per subpage is assumed, since whoever asks first
// takes the mark.
bool CInstrumentQL::TakeSubpageRefresh(int subpage)
{
    bool dirty = false;
    // The exchange stands on the left of the "or" so that it runs even when dirty is already true.
    // Otherwise the second flag of subpage 4 would stay set and cause another redraw. Reading and
    // clearing in one step also keeps a mark set by another thread in between from being lost.
    auto take = [this, &dirty](int flag) { dirty = m_RefreshFlags[flag].exchange(0) != 0 || dirty; };
    switch (subpage) {
    case 0:
        take(QL_REFRESH_TONE_PARTS);
        break;
    case 1:
        take(QL_REFRESH_STYLE_PARTS);
        break;
    case 2:
        take(QL_REFRESH_SUBPAGE_2);
        break;
    case 4:
        take(QL_REFRESH_STYLES);
        take(QL_REFRESH_STYLES_2);
        break;
    case 5:
        dirty = m_Modified.exchange(0) != 0;
        break;
    case 6:
        take(QL_REFRESH_EFFECTS);
        break;
    case 7:
        take(QL_REFRESH_PERFORMANCES);
        break;
    case 8:
        take(QL_REFRESH_SETUP);
        break;
    // Leaving here also keeps an unknown number from being used as an index into m_Changed below.
    default:
        return false;
    }
    auto data = LockData();
    // Goes through all units without stopping at the first change, because each unit's mark for
    // this subpage has to be cleared.
    for (CEffectUnit& unit : m_EffectUnits) {
        if (unit.m_Changed[subpage]) {
            unit.m_Changed[subpage] = 0;
            dirty = true;
        }
    }
    return dirty;
}

// A flag number out of range is ignored.
void CInstrumentQL::SetRefreshFlag(int flag, bool on)
{
    if (flag >= 0 && flag < QL_REFRESH_FLAGS)
        m_RefreshFlags[flag].store(on ? 1 : 0);
}

void CInstrumentQL::MarkAllPartsModified()
{
    SetRefreshFlag(QL_REFRESH_TONE_PARTS, true);
    SetRefreshFlag(QL_REFRESH_STYLE_PARTS, true);
    SetRefreshFlag(QL_REFRESH_SUBPAGE_2, true);
}

// Marks by the part's number and then by its present role, as the two can differ. A style part
// that plays as a song part in a thru mode is thus reported through m_Modified.
void CInstrumentQL::MarkPartModified(int part)
{
    if (IsSongPart(part))
        m_Modified.store(1);
    if (IsTonePart(part, m_PartCount, nullptr))
        SetRefreshFlag(QL_REFRESH_TONE_PARTS, true);
    // A part that does not exist gets -1, which matches none of the roles below.
    int role = PartExists(part) ? m_Parts[part]->GetKind() : -1;
    if (role == PART_KIND_SONG)
        m_Modified.store(1);
    else if (role == PART_KIND_TONE)
        SetRefreshFlag(QL_REFRESH_TONE_PARTS, true);
    else if (role == PART_KIND_STYLE)
        SetRefreshFlag(QL_REFRESH_STYLE_PARTS, true);
}

// Goes by the part number alone, not by the role as MarkPartModified does. A style part also marks
// the styles subpage.
void CInstrumentQL::MarkPartGroupModified(int part)
{
    if (IsTonePart(part, m_PartCount, nullptr))
        SetRefreshFlag(QL_REFRESH_TONE_PARTS, true);
    if (IsStylePart(part)) {
        SetRefreshFlag(QL_REFRESH_STYLE_PARTS, true);
        SetRefreshFlag(QL_REFRESH_STYLES, true);
    }
    if (IsSongPart(part)) {
        // The mode byte sends song-part changes to the style-parts subpage instead of m_Modified.
        if (m_ModeBytes[1].load())
            SetRefreshFlag(QL_REFRESH_STYLE_PARTS, true);
        else
            m_Modified.store(1);
    }
}

// The tone-parts subpage is marked along with the effects subpage, so both are redrawn after an
// effect change.
void CInstrumentQL::MarkEffectPagesChanged()
{
    SetRefreshFlag(QL_REFRESH_EFFECTS, true);
    SetRefreshFlag(QL_REFRESH_TONE_PARTS, true);
}

// Applies one table entry to a part and, if asked, marks the subpages showing it. A given part
// takes precedence over partIndex; if neither leads to a part, nothing happens.
void CInstrumentQL::ApplyAndMarkPartParameter(CInstrumentPart* part, int partIndex, int subPart, int entry, int value,
                                              bool mark, CInstrumentApplication* app, FILE* report, int outputKind)
{
    CInstrumentPart* p = part ? part : (PartExists(partIndex) ? m_Parts[partIndex] : nullptr);
    if (!p)
        return;
    // Asked from the part itself, because partIndex need not fit when the caller passed a part.
    int index = p->GetIndex();
    ApplyPartParameter(p, index, subPart, entry, value, nullptr, app, report, outputKind);
    if (!mark)
        return;
    MarkPartChanged(index);
    // The range test must come first, since entry is the index into Controller4Parts. Only entries
    // with one of the low four change flags cause a redraw.
    if (entry >= 0 && entry < LUT_ENTRIES && (Controller4Parts[entry].ChangeFlags & 0xFu)) {
        if (IsTonePart(index, m_PartCount, nullptr))
            SetRefreshFlag(QL_REFRESH_TONE_PARTS, true);
        else if (IsStylePart(index))
            SetRefreshFlag(QL_REFRESH_STYLE_PARTS, true);
        else if (IsSongPart(index))
            m_Modified.store(1);
    }
}

// ---- Styles -------------------------------------------------------------------------------------

int CInstrumentQL::GetStyleCount(int kind) const
{
    // An unknown kind has no styles, so loops over the result simply do not run.
    return kind >= 0 && kind < STYLE_KINDS ? m_StyleCounts[kind] : 0;
}

// A negative index gives the current-style record whatever the kind, even an invalid one.
// Otherwise the result is null outside the list. The pointer ends with the list entry, so it must
// not be kept beyond a shrinking of the list.
STYLE_TYPE* CInstrumentQL::GetStyle(int index, int kind)
{
    if (index < 0)
        return &m_CurrentStyle;
    if (kind < 0 || kind >= STYLE_KINDS || index >= m_StyleCounts[kind] || !m_Styles[kind])
        return nullptr;
    return m_Styles[kind][index];
}

// Searches the internal styles only and returns the first match, or -1.
int CInstrumentQL::FindStyleIndex(int number) const
{
    for (int i = 0; i < m_StyleCounts[STYLE_KIND_INTERNAL]; ++i)
        if (m_Styles[STYLE_KIND_INTERNAL][i]->Number == number)
            return i;
    return -1;
}

// 255 is turned into -1 and then compared like any other number. It is no wildcard: it finds only
// a style whose own bank value is -1.
STYLE_TYPE* CInstrumentQL::FindStyleByBank(int bankMSB, int bankLSB)
{
    int msb = bankMSB == 255 ? -1 : bankMSB;
    int lsb = bankLSB == 255 ? -1 : bankLSB;
    for (int i = 0; i < m_StyleCounts[STYLE_KIND_INTERNAL]; ++i) {
        STYLE_TYPE* style = m_Styles[STYLE_KIND_INTERNAL][i];
        if (style->BankMSB == msb && style->BankLSB == lsb)
            return style;
    }
    return nullptr;
}

// Changes the counts alone and leaves a count as it is when its pointer is null. The arrays are
// not resized, so a count must not exceed the entries present, because GetStyle and
// ResizeStyleArray go by it.
void CInstrumentQL::SetStyleCounts(const int* internal, const int* external, const int* performance)
{
    const int* counts[STYLE_KINDS] = {internal, external, performance};
    for (int kind = 0; kind < STYLE_KINDS; ++kind)
        if (counts[kind])
            m_StyleCounts[kind] = *counts[kind];
}

namespace {
// The selected part of a list kind (the mixer subpage that shows it) in m_SelectedParts.
int PositionSlot(int kind)
{
    // Kinds 0, 1 and 2 use entries 1, 2 and 3, and kind 5 uses entry 0. After the set-up they
    // therefore start with parts 16, 9, 3 and 0.
    return kind >= 0 && kind <= 2 ? kind + 1 : kind == 5 ? 0 : -1;
}
} // namespace

// Returns -1 for a kind that keeps no position, without taking the lock.
int CInstrumentQL::GetStyleListPosition(int kind) const
{
    int slot = PositionSlot(kind);
    if (slot < 0)
        return -1;
    auto data = LockData();
    return m_SelectedParts[slot];
}

// A kind that keeps no position is ignored. The value is stored as given, with no range test.
void CInstrumentQL::SetStyleListPosition(int kind, int value)
{
    int slot = PositionSlot(kind);
    if (slot < 0)
        return;
    auto data = LockData();
    m_SelectedParts[slot] = value;
}

// Brings a list to the given count, which is the new total and not the number to add. The result
// is 0 on success and 1 for a negative count or a lack of memory.
int CInstrumentQL::GrowStyleArray(int count, int kind, CInstrumentApplication* app)
{
    if (kind < 0 || kind >= STYLE_KINDS)
        return 0;
    if (count < 0)
        return 1;
    if (count == 0) {
        ResizeStyleArray(0, kind, app);
        return 0;
    }
    static const char* const kNoMemory[STYLE_KINDS] = {"Not enough memory\nfor internal styles",
                                                      "Not enough memory\nfor external styles",
                                                      "Not enough memory\nfor performance based styles"};
    int old = m_StyleCounts[kind];
    // A count no larger than the present one is handed to ResizeStyleArray, which frees the styles
    // at the end.
    if (count <= old) {
        ResizeStyleArray(count, kind, app);
        return 0;
    }
    // The trailing brackets set the pointers to null, so the clean-up below can delete entries
    // that were never filled.
    STYLE_TYPE** grown = new (std::nothrow) STYLE_TYPE*[static_cast<size_t>(count)]();
    bool failed = !grown;
    for (int i = old; !failed && i < count; ++i) {
        grown[i] = new (std::nothrow) STYLE_TYPE;
        failed = !grown[i];
        if (!failed)
            StyleInit(grown[i]);
    }
    if (failed) {
        // Starts at old: the lower entries have not been copied yet, and their styles still belong
        // to the present array.
        if (grown)
            for (int i = old; i < count; ++i)
                delete grown[i];
        delete[] grown;
        // After a failure the whole list is emptied, not just the part that could not be added.
        ResizeStyleArray(0, kind, app);
        Box(app, kNoMemory[kind], MB_OK | MB_ICONERROR);
        return 1;
    }
    // Only pointers are moved, so addresses of existing styles remain valid when a list grows.
    for (int i = 0; i < old; ++i)
        grown[i] = m_Styles[kind][i];
    delete[] m_Styles[kind];
    m_Styles[kind] = grown;
    m_StyleCounts[kind] = count;
    return 0;
}

// Shrinks a list or empties it, but never makes it longer; growing is left to GrowStyleArray. A
// negative count is taken as 0.
void CInstrumentQL::ResizeStyleArray(int count, int kind, CInstrumentApplication* app)
{
    if (kind < 0 || kind >= STYLE_KINDS || !m_Styles[kind])
        return;
    int old = m_StyleCounts[kind];
    if (count < 0)
        count = 0;
    if (count >= old)
        return;
    // Pointers to these styles that were obtained from GetStyle become invalid here.
    for (int i = count; i < old; ++i) {
        delete m_Styles[kind][i];
        m_Styles[kind][i] = nullptr;
    }
    if (count > 0) {
        // The smaller array is allocated before the old one is released. If that fails, the
        // remaining styles are deleted too, the user is told, and the list ends up empty.
        STYLE_TYPE** shrunk = new (std::nothrow) STYLE_TYPE*[static_cast<size_t>(count)];
        if (shrunk) {
            std::copy(m_Styles[kind], m_Styles[kind] + count, shrunk);
            delete[] m_Styles[kind];
            m_Styles[kind] = shrunk;
            m_StyleCounts[kind] = count;
            return;
        }
        static const char* const kLost[STYLE_KINDS] = {"Memory problems.\nInternal Styles are lost!",
                                                      "Memory problems.\nExternal Styles are lost!",
                                                      "Memory problems.\nPerformance based Styles are lost!"};
        // The styles have to go before the array, which holds the only pointers to them here.
        for (int i = 0; i < count; ++i)
            delete m_Styles[kind][i];
        Box(app, kLost[kind], MB_OK | MB_ICONERROR);
    }
    delete[] m_Styles[kind];
    m_Styles[kind] = nullptr;
    m_StyleCounts[kind] = 0;
}

// Writes both copies of each channel under the lock so that they stay equal. A negative argument
// leaves its channel as it is, so (5, -1) changes just the first.
void CInstrumentQL::SetStyleControlChannels(int channel, int secondChannel)
{
    auto data = LockData();
    if (channel >= 0) {
        m_Control.m_StyleChannel = channel;
        m_StyleControlChannels[0].store(channel);
    }
    if (secondChannel >= 0) {
        m_Control.m_SecondStyleChannel = secondChannel;
        m_StyleControlChannels[1].store(secondChannel);
    }
}

// As with the style channels, a negative argument means no change. Both values are atomics, and no
// data lock is taken.
void CInstrumentQL::SetPerformanceChannels(int channel, int listChannel)
{
    // The performance lists keep the same channels.
    if (channel >= 0) {
        m_PerformanceChannel.store(channel);
        m_PerformanceLists.m_PerformanceChannel.store(channel);
    }
    if (listChannel >= 0) {
        m_ListChannel.store(listChannel);
        m_PerformanceLists.m_ListChannel.store(listChannel);
    }
}

// Reads only atomics, so it needs no data lock. A kind that has no channel here gives -1.
int CInstrumentQL::GetArrangerChannel(int kind) const
{
    switch (kind) {
    case KEY_PATCH_STYLE_CONTROL:
        return m_StyleControlChannels[0].load();
    case KEY_PATCH_STYLE_CONTROL_2:
        return m_StyleControlChannels[1].load();
    case KEY_PATCH_PERFORMANCE:
        return m_PerformanceChannel.load();
    case KEY_PATCH_PERFORMANCE_2:
        return m_ListChannel.load();
    default:
        return -1;
    }
}

// ---- Requests -----------------------------------------------------------------------------------

bool CInstrumentQL::RequestStatus(CInstrumentApplication*, int)
{
    // The configuration request goes out only if the connection request could be sent.
    return SendPredefinedMessage(REQUEST_CONNECTION_STATUS) && SendPredefinedMessage(REQUEST_CONFIGURATION_STATUS);
}

bool CInstrumentQL::RequestVersion(CInstrumentApplication*)
{
    // The result of this first request is not used; the method reports whether the identity
    // request was sent.
    SendPredefinedMessage(REQUEST_VERSION_OPERATING_SYSTEM);
    return SendPredefinedMessage(UNIVERSAL_IDENTITY_REQUEST);
}

// Sends a small status request to see whether the device is there. With timed set, the request is
// held back while other messages are being sent, and for 2000 ms after the last check. Without it,
// the request goes out at once.
void CInstrumentQL::SendConnectionCheck(bool timed)
{
    COutputMIDI* output = GetOutputThread();
    // The length test covers the writes to byte 8 and to the byte before the last.
    if (!m_ConnectionCheck || !output || m_CheckMessage.Length < 12)
        return;
    DWORD now = timeGetTime();
    DWORD sent = output->m_SentCount.load();
    // Until the first check has been sent there is no time or count to compare with, so that check
    // goes out directly.
    if (timed && m_CheckDone.load()) {
        // Other messages were sent since the last look, so the check waits. The new count is
        // stored, so the next call looks for messages sent after this one.
        if (sent != m_LastSentCount.load()) {
            m_LastSentCount.store(sent);
            return;
        }
        // The unsigned difference stays right when the clock wraps: from FFFFFF00 to 00000100 hex
        // it gives 512 ms.
        if (now - m_LastCheckTime.load() < 2000)
            return;
    }
    m_CheckDone.store(true);
    m_LastCheckTime.store(now);
    // The extra 1 stands for the request sent below; without it, the next timed call would take
    // this message for other traffic.
    m_LastSentCount.store(sent + 1);
    MIDI_MESSAGE message;
    // Works on a copy, because the stored request must stay unchanged for the next check.
    MidiMessageCopy(&message, &m_CheckMessage);
    // The stored request becomes a configuration-status request; its checksum must follow the
    // changed type byte (the send below writes none: it only marks the message as a request).
    message.Data[8] = 3;
    message.Data[message.Length - 2] = static_cast<BYTE>(ComputeZorvanChecksum(&message, 5));
    SendMessage(&message, -100, -1, -1, 0);
}

// ---- Threads -----------------------------------------------------------------------------------

void CInstrumentQL::NameProcessThread()
{
    SetProcessThreadName();
}

void CInstrumentQL::Pause(DWORD milliseconds)
{
    InstrumentPause(milliseconds);
}

// Does nothing without an application, so callers need not test for one.
void CInstrumentQL::Marker(CInstrumentApplication* app, const char* text)
{
    if (app)
        app->WriteLogMarker(text, m_TypeId, m_TypeId, true);
}

void CInstrumentQL::Separator(CInstrumentApplication* app)
{
    if (app)
        ArrangerApplication(app).WriteLogSeparator(m_TypeId);
}

// Copies the values under the lock, so that they belong to one moment. The caller can then use
// them without the lock, but does not see later changes.
ARRANGER_CONTROL_VALUES CInstrumentQL::GetControlValues() const
{
    auto data = LockData();
    const CArrangerControl& c = m_Control;
    ARRANGER_CONTROL_VALUES v;
    v.SelectedKind = c.m_SelectedKind;
    v.SelectedIndex = c.m_SelectedIndex;
    v.Tempo = c.m_Tempo;
    v.Variation = c.m_Variation;
    v.IntroArmed = c.m_IntroArmed;
    v.EndingArmed = c.m_EndingArmed;
    v.FillInAuto = c.m_FillInAuto;
    v.FillInHalfBar = c.m_FillInHalfBar;
    v.BassInversion = c.m_BassInversion;
    v.HoldArranger = c.m_HoldArranger;
    v.SyncStart = c.m_SyncStart;
    v.SyncStartStop = c.m_SyncStartStop;
    v.FillInRitardando = c.m_FillInRitardando;
    v.ArrangerMode = c.m_ArrangerMode;
    v.TempoRitardandoFill = c.m_TempoRitardandoFill;
    v.TempoRitardando = c.m_TempoRitardando;
    v.TempoChangeLength = c.m_TempoChangeLength;
    v.StyleChannel = c.m_StyleChannel;
    return v;
}

// Like GetControlValues, but for the set-up values, with the two controller arrays copied whole.
ARRANGER_SETUP_VALUES CInstrumentQL::GetSetupValues() const
{
    auto data = LockData();
    ARRANGER_SETUP_VALUES v;
    // The master volume has no field of its own; it is value 7 of the defined half of the second
    // wide record.
    v.MasterVolume = m_WideRecords[1].DefinedValues[7];
    v.MasterTune = m_MasterTune;
    v.Transpose = m_Transpose;
    v.TransposeMode = m_TransposeMode;
    v.HarmonyStatus = m_HarmonyStatus;
    v.HarmonyType = m_HarmonyType;
    v.HarmonyThreshold = m_HarmonyThreshold;
    v.ToneControlMode = m_ToneControlMode;
    std::copy(std::begin(m_ToneControllers), std::end(m_ToneControllers), v.ToneControllers);
    std::copy(std::begin(m_SystemControllers), std::end(m_SystemControllers), v.SystemControllers);
    v.SplitOn = m_SplitOn;
    v.SplitNote = m_SplitNote;
    v.HoldLeft = m_HoldLeft;
    return v;
}

// Returned by value, so the caller's copy is independent of later changes.
MASTERING_EQUALIZER CInstrumentQL::GetMasteringEqualizer() const
{
    auto data = LockData();
    return m_MasteringEqualizer;
}

MASTERING_COMPRESSOR CInstrumentQL::GetMasteringCompressor() const
{
    auto data = LockData();
    return m_MasteringCompressor;
}

// Also gives 0 for a part that does not exist, so that result cannot be told from a mode of 0.
int CInstrumentQL::PartMessageMode(int part) const
{
    if (part < 0 || part >= m_PartCount || !m_Parts || !m_Parts[part])
        return 0;
    // Only the low four bits hold the mode: a stored 0x13 gives 3.
    return m_Parts[part]->GetControllerValue(PART_PARAMETER_CONTROLLER_MODE, -1, nullptr, false) & 0x0F;
}

// Gives null both for a null pointer and for an instrument of another class, so the two functions
// below need no test of their own.
CInstrumentQL* AsArrangerQL(CInstrument* instrument)
{
    return dynamic_cast<CInstrumentQL*>(instrument);
}

// Null without an application, without an arranger of this id, or if that arranger is not a QL.
CInstrumentQL* FindArrangerQL(CInstrumentApplication* app, int id)
{
    return AsArrangerQL(app ? app->FindArranger(id) : nullptr);
}

CInstrumentQL* GetActiveArrangerQL(CInstrumentApplication* app)
{
    return AsArrangerQL(app ? app->GetActiveArranger() : nullptr);
}
