// One part of an instrument: the link to the look-up table the instrument's input thread keeps for
// it, its receive switches and channel (inside that table), its sound filters, output-port and MFX
// slots, redraw flags and element rectangles, and its effect unit.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>

#include "app/instruments/CEffectUnit.h"
#include "platform/base/CString.h"
#include "platform/base/Types.h"
#include "platform/thread/CEvent.h"

class CInstrument;
class CInstrumentApplication;
class CSubstitute;
class CSubstituteList;
struct PART_LUT;
struct SOUND_TYPE;
struct SUBPART_LUT;

// Part kinds.
constexpr int PART_KIND_SONG = 0;
constexpr int PART_KIND_STYLE = 1;
constexpr int PART_KIND_TONE = 2;
constexpr int PART_KIND_OTHER = 3;
constexpr int PART_KIND_UNSET = 4;

constexpr int PART_FILTERS = 7;
constexpr int PART_REDRAW_FLAGS = 8;
constexpr int PART_ELEMENT_RECTS = 5;

// Redraw flags that the operations set: the part's Main and Misc pages, and the elements that
// changed (the pages read and clear them).
constexpr int PART_REDRAW_MAIN_PAGE = 0;
constexpr int PART_REDRAW_MISC_PAGE = 1;
constexpr int PART_REDRAW_SOUND = 3;
constexpr int PART_REDRAW_CONTROLLER = 4;
constexpr int PART_REDRAW_VALUE = 5;
constexpr int PART_REDRAW_SUBSTITUTE = 6;
constexpr int PART_REDRAW_EFFECT = 7;

class CInstrumentPart {
public:
    CInstrumentPart();
    ~CInstrumentPart();
    CInstrumentPart(const CInstrumentPart&) = delete;
    CInstrumentPart& operator=(const CInstrumentPart&) = delete;

    void ResetState();
    void Clear();
    void Reinitialise(CInstrumentApplication* app, bool mark);
    // The counts in the order: arranger categories, one-entry filter, module categories, module
    // banks, the seventh filter, the sixth filter, favourite ranks.
    void AllocateFilters(int categories, int first, int moduleCategories, int banks, int seventh, int sixth,
                         int favorites);
    void FreeFilters();
    bool IsCategoryFilterActive() const;
    bool IsBankFilterActive() const;
    bool IsFavoriteFilterActive() const;
    // Whether the part's page of a view kind needs redrawing, clearing what it read: the Main page
    // (2) when its flag or an element's (value, sound, controller, substitute, effect) is set,
    // clearing all but the effect flag; the Misc page (3) when its flag or the effect flag is set,
    // clearing both.
    bool TakePageRefresh(int viewKind);

    int GetRxChannel() const;
    int GetRxChannelForKind(int kind) const;
    // The entry of the default sub-part table that holds the receive channel of a part of the
    // kind (the song side, or the style and tone side); -1 for a kind that receives on none.
    static int RxChannelEntry(int kind);
    bool IsRxEnabled(int kind) const;
    void SetRxEnabled(int value, int kind);
    // The sub-table for a sub-part; it is used under the table's lock (CPartLutLock).
    SUBPART_LUT* GetSubPartLut(int subPart) const;
    PART_LUT* GetPartLut() const { return m_pLut.load(); }
    void SetPartLut(PART_LUT* lut) { m_pLut.store(lut); }
    int GetIndex() const { return m_Index; }
    void SetIndex(int index) { m_Index = index; }
    CInstrument* GetOwner() const { return m_pOwner; }
    void SetOwner(CInstrument* owner) { m_pOwner = owner; }
    int GetKind() const { return m_Kind; }
    bool IsEnabled() const { return m_Enabled.load() != 0; }
    void SetEnabled(bool enabled) { m_Enabled.store(enabled ? 1 : 0); }
    int GetOutputPort(bool first) const { return first ? m_OutputPort[0] : m_OutputPort[1]; }
    int GetMfxModule(bool first) const { return first ? m_MfxModule[0] : m_MfxModule[1]; }
    void SetOutputPort(int a, int b);
    void SetMfxModule(int a, int b);
    void GetReceivedPatch(int subPart, int* program, int* bankMSB, int* bankLSB) const;
    void GetDefinedPatch(int subPart, int* program, int* bankMSB, int* bankLSB) const;
    int SetReceivedPatch(int program, int bankMSB, int bankLSB, int subPart);
    int SetDefinedPatch(int program, int bankMSB, int bankLSB, int subPart);
    bool SetReceivedSound(int subPart, bool asReceived, bool asDefined, int program, int bankMSB, int bankLSB,
                          CInstrument* instrument, CInstrumentApplication* app);
    void SetDefinedKeyFromSubstitute(const CSubstitute* substitute, bool mark, int subPart);
    int GetControllerValue(int entry, int subPart, int* definedFlag, bool received) const;
    void SetControllerValue(int entry, int subPart, int value, bool mark);
    int AdaptControllerValue(int entry, int subPart, int value);
    // The sound the sub-part plays (the instrument's answer, found not exactly) and its key; none
    // for a sub-part the part lacks.
    SOUND_TYPE* GetSoundName(int subPart, int* key) const;
    int FindSubstitution(CSubstituteList* song, int instrumentId, int partIndex, int subPart);
    int StepBackInSoundList(SOUND_TYPE** sounds, int count, int start, int n) const;
    void SetRxChannel(int channel, int kind, bool send, bool init, CInstrumentApplication* app);
    bool SendSettings(CInstrumentApplication* app, FILE* report, CInstrument* instrument, int subPart, int mode,
                      int entry, int option);
    void CreateSubParts(int count, bool resetFirst);
    void DeleteSubPart(int subPart);
    void ResetInputTable();
    // The part no longer played by a song: its sub-tables freed, its own table holds what was sent
    // to it and nothing else.
    void ReleaseInputTable();
    // 0 posted; 1 no owner; 2 no input thread; 3 no valid receive channel (nothing posted).
    int PostValue(int entry, int value, CSubstituteList* song, int partIndex, int subPart);
    // A value already sent to the instrument: defined and recorded in the tables and kept in the
    // song's substitution as PostValue has the input thread do, but not sent again.
    void DefineSentValue(int entry, int value, CSubstituteList* song, int subPart);
    int SendSubstitutions(CSubstituteList* song, const int* oldChannel, bool all, int subPart);

    BYTE m_State = 0;
    BYTE m_Spare = 0;
    BYTE m_Patch[3] = {0xFF, 0xFF, 0xFF};  // bank MSB, bank LSB, program
    CEvent m_Events[3];                     // set by the input thread after commands 22, 24, 25
    CEffectUnit m_EffectUnit;
    // Set by the MIDI threads and the model, read and cleared by the user interface.
    std::atomic<BYTE> m_Redraw[PART_REDRAW_FLAGS] = {};
    PANEL_RECT m_ElementRects[PART_ELEMENT_RECTS];
    std::int32_t m_SoundPage[2] = {};
    // The sound module's list: the sound it last went to (-1 none).
    std::int32_t m_ListedSound = -1;
    std::int32_t m_SoundFilterMode = 0;
    // Set once: the category or number selector of the sound filter follows the part's sound
    // when the list is drawn next.
    BYTE m_FollowCategory = 0;
    BYTE m_FollowNumber = 0;
    BYTE m_ChannelChanged = 1;
    std::int32_t m_FilterCounts[PART_FILTERS] = {};
    std::int32_t* m_Filters[PART_FILTERS] = {};
    // Set by the arranger's mode change on the user-interface thread while the input thread reads it.
    std::atomic<std::int32_t> m_Kind{PART_KIND_UNSET};
    std::int32_t m_Number = 0;
    std::int32_t m_SpareInt = 0;
    std::int32_t m_SubstitutionCache = -1;
    std::int32_t m_OutputPort[2] = {};
    std::int32_t m_MfxModule[2] = {0, 1};

private:
    // Posts a table command for this part and waits for event n (0 to 2) of the part.
    void PostTableCommand(int command, int value, int event);
    // The value in the song's substitution of the sub-part, when the song has one.
    void KeepSubstitutionValue(int entry, int value, CSubstituteList* song, int subPart);

    std::atomic<BYTE> m_Enabled{0};
    std::atomic<PART_LUT*> m_pLut{nullptr};
    CInstrument* m_pOwner = nullptr;
    std::int32_t m_Index = -1;
};
