/*
 * Supplies the sound module's own data and behaviour to the generic instrument code. The table
 * lines are expanded once into rows, which SoundModuleInitInstrument copies into the instrument's
 * sounds before it allocates the parts; SoundModuleInitPart then gives a part its channels and
 * filters. Those filters are what SoundModuleIsParameterAvailable later checks sounds against. The
 * remaining functions make texts and labels, or work on the single SOUND_MODULE_DATA object, whose
 * slots feed the expansion load request.
 */
#include "app/instruments/SoundModule.h"

#include <cstring>
#include <mutex>
#include <vector>

#include "app/instruments/CInstrument.h"
#include "app/instruments/CInstrumentApplication.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/CSubstitute.h"
#include "app/instruments/SoundRecord.h"
#include "app/shared/OperationMode.h"
#include "platform/base/Log.h"
#include "platform/base/MessageBox.h"

namespace {

// The part's filters the module uses (CInstrumentPart::AllocateFilters order).
constexpr int kCategoryFilter = 2;
constexpr int kBankFilter = 3;

// The lines of the sound table: a BANK line starts a block, an S line is one sound of it.
struct TABLE_LINE {
    int Program;  // -1 for a BANK line
    int Category;
    int Second;
    const char* Name;
    int BankRow;
    int Type;
    int BankMSB;
    int BankLSB;
};

// Both macros fill the same struct, so banks and sounds can stand mixed in one array. An S line
// leaves its bank fields 0, as they come from the BANK line before it; Program -1 is what tells
// the two apart.
#define BANK(row, type, msb, lsb) {-1, 0, 0, nullptr, row, type, msb, lsb},
#define S(program, category, second, name) {program, category, second, name, 0, 0, 0, 0},
constexpr TABLE_LINE kTableLines[] = {
#include "app/instruments/SoundModuleSounds.inc"
};
#undef S
#undef BANK

const std::vector<SOUND_MODULE_ROW>& Rows()
{
    // Built on the first call and kept until the program ends, so row pointers handed out stay
    // valid. C++ makes this initialisation run once even if threads race for it.
    static const std::vector<SOUND_MODULE_ROW> rows = [] {
        std::vector<SOUND_MODULE_ROW> made;
        made.reserve(SOUND_MODULE_SOUNDS);
        const TABLE_LINE* bank = nullptr;
        for (const TABLE_LINE& line : kTableLines) {
            if (line.Program < 0) {
                // The pointer refers to the constant table and applies to the sounds that follow,
                // until the next BANK line.
                bank = &line;
                continue;
            }
            SOUND_MODULE_ROW row{};
            // The row starts zeroed and at most 30 characters are copied, so the name always ends
            // in a zero; a longer one is cut.
            std::strncpy(row.Name, line.Name, sizeof(row.Name) - 1);
            row.Category = static_cast<BYTE>(line.Category);
            row.Type = bank ? bank->Type : 0;
            // A sound listed before the first BANK line gets bank row 255 instead of a real row.
            row.BankRow = static_cast<BYTE>(bank ? bank->BankRow : 255);
            row.BankMSB = static_cast<BYTE>(bank ? bank->BankMSB : 0);
            row.BankLSB = static_cast<BYTE>(bank ? bank->BankLSB : 0);
            row.Program = static_cast<BYTE>(line.Program);
            row.SecondProgram = static_cast<BYTE>(line.Second);
            made.push_back(row);
        }
        return made;
    }();
    return rows;
}

int Box(CInstrumentApplication* app, const char* text, UINT style)
{
    // Without an application object the message still appears, through the MFC box.
    return app ? app->ShowMessageBox(text, style) : AfxMessageBox(text, style);
}

} // namespace

const SOUND_MODULE_ROW* SoundModuleTable(int* count)
{
    const std::vector<SOUND_MODULE_ROW>& rows = Rows();
    if (count)
        *count = static_cast<int>(rows.size());
    return rows.data();
}

SOUND_MODULE_DATA& SoundModuleData()
{
    static SOUND_MODULE_DATA data;
    return data;
}

int SoundModuleInitInstrument(CInstrumentApplication* app)
{
    // A failure further down returns 1 without undoing what was already set, so the caller must
    // not use the module then.
    CInstrument* module = app ? app->FindInstrument(INSTRUMENT_SOUND_MODULE) : nullptr;
    if (!module)
        return 1;
    SOUND_MODULE_DATA& data = SoundModuleData();
    module->m_TypeId = INSTRUMENT_SOUND_MODULE;
    module->m_MakerName = "Zorvan";
    module->m_ModelName = "Cantara 2";
    module->m_GroupLabels[0] = "Parts";
    module->m_GroupLabels[4] = "Part";
    module->m_GroupLabels[5] = "Drums";
    module->m_GroupLabels[6] = "Sound";
    module->m_GroupLabels[7] = "Category";
    module->m_GroupLabels[8] = "Technology";
    module->m_GroupLabels[9] = "Expansion";
    // Slots start empty; SoundModuleBoardCode turns -1 into code 0 for the load request.
    for (int& slot : data.Slots)
        slot = -1;

    int count = 0;
    const SOUND_MODULE_ROW* rows = SoundModuleTable(&count);
    module->m_MelodicCount = SOUND_MODULE_MELODIC;
    module->m_DrumSetCount = SOUND_MODULE_DRUM_SETS;
    // The melodic and drum counts are fixed (5518 + 221 = 5739), so a table of another length
    // would put the border between them in the wrong place. The length is compared before anything
    // is allocated.
    if (count != SOUND_MODULE_SOUNDS || module->AllocateSounds(count) != 0)
        return 1;
    for (int i = 0; i < count; ++i) {
        const SOUND_MODULE_ROW& row = rows[i];
        SOUND_TYPE* sound = module->m_Sounds[i];
        sound->Index = i;
        SoundSetListIndex(sound, i);
        SoundSetName(sound, row.Name);
        SoundSetCategory(sound, row.Category);
        SoundSetType(sound, row.Type);
        SoundSetBoardIndex(sound, row.BankRow);
        SoundSetPatch(sound, row.Program, row.BankMSB, row.BankLSB);
        // 255 means there is no second program, so the sound refers to its own.
        sound->ReferenceProgram = row.SecondProgram == 255 ? row.Program : row.SecondProgram;
    }

    data.MixerPart = 0;
    if (module->AllocateParts(SOUND_MODULE_PARTS, app) != 0 || module->m_PartCount != SOUND_MODULE_PARTS)
        return 1;
    // The three parts pack to 0x5582E0, with 224 in the lowest byte.
    module->m_Colours[0] = 224u | 130u << 8 | 85u << 16;
    module->m_MakerId = 0x41;
    module->m_ModelByte = 0x64;
    for (SUBPART_LUT& record : data.Records) {
        SubPartLutClear(&record);
        SubPartLutFillDefaults(&record, 0, 0, nullptr, false, true, app);
    }
    module->m_SpecialBankMsb = 111;
    // Cleared at the end, so a module that has just been set up reads as unchanged.
    data.Changed.store(0);
    return 0;
}

void SoundModuleInitPart(CInstrumentPart* part, int number, CInstrumentApplication*)
{
    if (!part)
        return;
    if (CInstrument* module = part->GetOwner())
        module->AttachPart(part, number);
    // Parts 0 to 15 receive on channels 1 to 16 (the part tables take the same as their default).
    part->m_Kind = PART_KIND_SONG;
    // The mask keeps the channel within 0 to 15: part 9 receives on channel value 9, which is MIDI
    // channel 10.
    part->SetControllerValue(PART_PARAMETER_CHANNEL_SONG, -1, number & 0x0F, false);
    part->SetControllerValue(PART_PARAMETER_CHANNEL_STYLE_TONE, -1, number & 0x0F, false);
    part->m_SoundFilterMode = 5;
    part->AllocateFilters(0, 0, SOUND_MODULE_CATEGORY_ENTRIES, SOUND_MODULE_BANK_ENTRIES, 0, 0,
                          SOUND_MODULE_FAVORITE_ENTRIES);
    // Fetched after AllocateFilters, which sets up the arrays. The loop is bounded by both the
    // bank table and the filter's own count, as either could be the shorter.
    std::int32_t* banks = part->m_Filters[kBankFilter];
    for (int row = 0; banks && row < SOUND_BANK_COUNT && row < part->m_FilterCounts[kBankFilter]; ++row) {
        // An entry of 0 hides the bank's sounds in SoundModuleIsParameterAvailable once the bank
        // filter is active.
        if (SOUND_BANK[row].Flags[SOUND_BANK_PRESET_FLAG] == 0)
            banks[row] = 0;
    }
}

int SoundModuleFoldCategory(int category)
{
    // One step is enough, since none of the results (14, 28, 34, 24) is itself folded further.
    switch (category) {
    case 15:
        return 14;
    case 29:
    case 30:
    case 32:
    case 36:
        return 28;
    case 35:
        return 34;
    case 37:
        return 24;
    default:
        return category;
    }
}

bool SoundModuleIsParameterAvailable(const SOUND_TYPE* sound, const CInstrumentPart* part)
{
    // With no sound or no part there is nothing to filter by, so nothing is hidden.
    if (!sound || !part)
        return true;
    const int banks = part->m_FilterCounts[kBankFilter];
    // A board number past the filter's end has no entry and is let through.
    if (part->IsBankFilterActive() && sound->Board < banks && part->m_Filters[kBankFilter] &&
        part->m_Filters[kBankFilter][sound->Board] == 0)
        return false;
    if (part->IsCategoryFilterActive() && part->m_Filters[kCategoryFilter]) {
        // The filter entry consulted is that of the folded category: a sound of category 30 is
        // hidden when entry 28 is 0, whatever entry 30 holds.
        const int category = SoundModuleFoldCategory(sound->Category);
        if (category < part->m_FilterCounts[kCategoryFilter] && part->m_Filters[kCategoryFilter][category] == 0)
            return false;
    }
    return true;
}

bool SoundModuleFormatValue(int type, int value, bool unit, CString* text)
{
    static const char* const kFilter16[] = {"200", "400"};
    static const char* const kFilter18[] = {"2000", "4000", "8000"};
    static const char* const kSwitch56[] = {"Off", "On", " T"};
    if (!text)
        return false;
    // Stays null when this module has no text for the type or value. The function then returns
    // false with *text untouched, so the caller can format the value another way. Type 18 with
    // value 1 and unit set gives "4000 Hz".
    const char* made = nullptr;
    bool hertz = false;
    switch (type) {
    case 16:
        made = value >= 0 && value < 2 ? kFilter16[value] : nullptr;
        hertz = true;
        break;
    case 18:
        made = value >= 0 && value < 3 ? kFilter18[value] : nullptr;
        hertz = true;
        break;
    case 38:
        // Unlike the other types, this one has a text for every value, so it always succeeds.
        made = value == 0 ? "MFX" : value == 1 || value == 3 ? "Dry" : "---";
        break;
    case 56:
        made = value >= 0 && value < 3 ? kSwitch56[value] : nullptr;
        break;
    default:
        break;
    }
    if (!made)
        return false;
    *text = made;
    if (hertz && unit)
        *text += " Hz";
    return true;
}

void SoundModuleGetPartName(const CInstrument* module, int, CString* text, bool, int number, int subPart,
                            const CWorkspaceSettings*)
{
    if (!text)
        return;
    CString word = module ? module->m_GroupLabels[4] : CString("Part");
    // Part numbers count from 1, the part array from 0. A number outside the array is still
    // labelled, with the plain part word.
    const int index = number - 1;
    if (module && index >= 0 && index < module->m_PartCount && module->m_Parts && module->m_Parts[index]) {
        if (PART_LUT* lut = module->m_Parts[index]->GetPartLut()) {
            bool drum;
            {
                // The lock covers just the read of the flag and is released before the label is
                // built.
                CPartLutLock lock(lut);
                drum = lut->DrumFlag != 0;
            }
            if (drum)
                word = module->m_GroupLabels[5];
        }
    }
    if (subPart >= 0) {
        char letter[4] = {};
        SubTrackLetter(subPart, letter);
        text->Format("%s %02d-%s", word.GetString(), number, letter);
    } else {
        text->Format("%s %02d", word.GetString(), number);
    }
}

bool SoundModuleCheckModePage(CInstrumentApplication* app)
{
    // Without an application the styles instrument mode stands in, so the check below still has a
    // mode to judge.
    const int mode = app ? app->GetOperationMode() : OPERATION_MODE_STYLES_INSTRUMENT;
    if (IsValidOperationMode(mode))
        return true;
    Box(app, "The page for this mode is not available!\nPLease waitf for next update or contact the MIRUVO Support",
        MB_OK | MB_ICONINFORMATION);
    return false;
}

int SoundModuleBoardCode(int bankRow)
{
    // Row 12 gives code 3. An empty slot's -1 falls outside the range and gives 0, as do banks
    // that are not expansion boards.
    return bankRow >= SOUND_MODULE_FIRST_BOARD_ROW && bankRow <= SOUND_MODULE_LAST_BOARD_ROW ? bankRow - 9 : 0;
}

void SoundModuleBuildLoadRequest(const CInstrument* module, BYTE request[SOUND_MODULE_LOAD_REQUEST_SIZE])
{
    const SOUND_MODULE_DATA& data = SoundModuleData();
    // The masks keep the identity bytes below 0x80, as SysEx data must be. These 11 bytes fill
    // positions 0 to 10, so the board codes go to 11 to 14, the checksum to 15 and the closing F7
    // to 16.
    const BYTE head[] = {0xF0, static_cast<BYTE>(module ? module->m_MakerId & 0x7F : 0x41),
                         static_cast<BYTE>(module ? module->m_DeviceId & 0x7F : 0x10), 0x00, 0x00,
                         static_cast<BYTE>(module ? module->m_ModelByte & 0x7F : 0x64), 0x11, 0x0F, 0x00, 0x30, 0x00};
    std::memcpy(request, head, sizeof head);
    for (int slot = 0; slot < SOUND_MODULE_SLOTS; ++slot)
        request[11 + slot] = static_cast<BYTE>(SoundModuleBoardCode(data.Slots[slot]));
    request[15] = 0;
    request[16] = 0xF7;
}

void SoundModuleSendParameter(CInstrument* module, CInstrumentPart* part, int subPart, int entry, int,
                              PARAMETER_MESSAGE_TYPE* message, CInstrumentApplication*)
{
    if (!module || !message)
        return;
    int kind = message->Kind;
    // PrepareSpecialParameter gets kind and entry by pointer and may change them, so kind is
    // compared after the call, not before.
    if (!module->PrepareSpecialParameter(&kind, &entry, message) || kind != PARAMETER_KIND_SOUND_MODULE)
        return;
    MIDI_MESSAGE request;
    SoundModuleBuildLoadRequest(module, request.Data);
    request.Length = SOUND_MODULE_LOAD_REQUEST_SIZE;
    // The checksum starts at byte 7, the 0F after the 11, which leaves the identity bytes out.
    // Without a part the index sent is -1.
    module->SendMessage(&request, SOUND_MODULE_CHECKSUM_START, part ? part->GetIndex() : -1, subPart, 0);
    LogWrite(LogCategory::Midi, "%s %s: expansion boards %d %d %d %d requested", module->m_MakerName.GetString(),
             module->m_ModelName.GetString(), request.Data[11], request.Data[12], request.Data[13], request.Data[14]);
}

int SoundModuleGetMixerPart(int subpage)
{
    return subpage == SOUND_MODULE_PAGE_MIXER ? SoundModuleData().MixerPart : -1;
}

void SoundModuleSetMixerPart(int subpage, int part)
{
    // Other subpages have no mixer part, so a call for them changes nothing. The part number is
    // stored as given, without a range check.
    if (subpage == SOUND_MODULE_PAGE_MIXER)
        SoundModuleData().MixerPart = part;
}

void SoundModuleMarkChanged()
{
    // Atomic, so any thread may set it without a lock; setting it twice is the same as once.
    // SoundModuleInitInstrument resets it.
    SoundModuleData().Changed.store(1);
}

bool SoundModuleIsChanged()
{
    return SoundModuleData().Changed.load() != 0;
}

int ReturnFalse()
{
    return 0;
}
