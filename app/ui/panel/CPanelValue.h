// What a panel control shows and changes: an int or a byte of the model (with an optional byte
// that is 1 while the value is active), a value of a part's look-up table, named by instrument,
// part, sub-part and entry, a value of a QL arranger's effect block, named by the block's key, or
// an int or byte of a QL arranger's own data.
//
// A table value is looked up at every read and write, under the table's lock: the input thread
// grows, removes and resets the sub-tables while the user interface reads them, so no address into
// a table is kept. An effect value and the arranger's own data are read and written under the
// arranger's data lock, which its jobs and its processing thread take too. An int or byte of the
// model is read and written whole (atomically), since another thread may write it meanwhile.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/base/Types.h"

class CInstrument;
class CInstrumentQL;

// Sub-part of a table binding: the part's default table, or the active sub-part's (else the
// default one); 0 and above a sub-part of its own.
constexpr int PANEL_SUBPART_DEFAULT = -1;
constexpr int PANEL_SUBPART_ACTIVE = -2;

// Members of an effect block besides its parameters 0 to 39: its type (negative while the block is
// off), its on byte, and its two mirrored values.
constexpr int PANEL_EFFECT_TYPE = -1;
constexpr int PANEL_EFFECT_ON = -2;
constexpr int PANEL_EFFECT_MIRROR_A = -3;
constexpr int PANEL_EFFECT_MIRROR_B = -4;

class CPanelValue {
public:
    void BindInt(std::int32_t* value);
    void BindByte(BYTE* value, BYTE* active);
    // The defined value and defined flag of a Controller4Parts entry in a part's table.
    void BindPart(CInstrument* instrument, int part, int subPart, int entry);
    // A member (PANEL_EFFECT_... or a parameter 0 to 39) of the arranger's effect block of a key (2,
    // 4, 6, 8, 114 to 122). A mirrored value reads as unbound while the block's type has none.
    void BindEffect(CInstrumentQL* arranger, int key, int member);
    // An int, or a byte with an optional active byte, of the arranger's own data.
    void BindArrangerInt(CInstrumentQL* arranger, std::int32_t* value);
    void BindArrangerByte(CInstrumentQL* arranger, BYTE* value, BYTE* active);
    void BindAtomic(std::atomic<int>* value);
    void Clear() { *this = CPanelValue(); }

    bool IsBound() const { return m_Kind != Kind::None; }
    bool IsIntBound() const { return m_Kind == Kind::Int; }
    // A byte of the model or of a table.
    bool IsByteBound() const { return m_Kind == Kind::Byte || m_Kind == Kind::Part; }
    bool IsPartBound() const { return m_Kind == Kind::Part; }
    bool IsEffectBound() const { return m_Kind == Kind::Effect; }
    bool HasActiveFlag() const
    {
        return m_Kind == Kind::Part || ((m_Kind == Kind::Byte || m_Kind == Kind::ArrangerByte) && m_pActive);
    }
    int GetEntry() const { return m_Entry; }
    int GetPart() const { return m_Part; }
    int GetSubPart() const { return m_SubPart; }
    // The effect block's key and member of an effect binding.
    int GetEffectKey() const { return m_Kind == Kind::Effect ? m_Part : -1; }
    int GetEffectMember() const { return m_Entry; }

    // The value, and whether it is active (true without an active flag). False when nothing is
    // bound, or the table cannot be had (no part, no input thread, a sub-part that is gone).
    bool Read(int* value, bool* active = nullptr) const;
    // A table value that nothing has read or defined yet.
    bool IsUnset() const;
    // An int takes the whole value, a byte its low 8 bits; false when nothing could be written.
    bool Write(int value);
    // Sets the defined flag of a table value, or the active byte of an arranger byte (a model byte
    // has none to set); false without one.
    bool SetActive(bool active);

private:
    enum class Kind { None, Int, Byte, Part, Effect, ArrangerInt, ArrangerByte, Atomic };

    Kind m_Kind = Kind::None;
    std::int32_t* m_pInt = nullptr;
    BYTE* m_pByte = nullptr;
    BYTE* m_pActive = nullptr;
    CInstrument* m_pInstrument = nullptr;
    CInstrumentQL* m_pArranger = nullptr;
    std::atomic<int>* m_pAtomic = nullptr;
    int m_Part = -1;
    int m_SubPart = PANEL_SUBPART_DEFAULT;
    int m_Entry = -1;
};

// A model value read or written whole.
int PanelLoad(const std::int32_t* value);
BYTE PanelLoad(const BYTE* value);
void PanelStore(std::int32_t* value, int content);
void PanelStore(BYTE* value, BYTE content);
