// What a panel control shows and changes: an int or a byte of the model (with an optional byte
// that is 1 while the value is active), or a value of a part's look-up table, named by instrument,
// part, sub-part and entry.
//
// A table value is looked up at every read and write, under the table's lock: the input thread
// grows, removes and resets the sub-tables while the user interface reads them, so no address into
// a table is kept. An int or byte of the model is read and written whole (atomically), since
// another thread may write it meanwhile.
#pragma once

#include <cstdint>

#include "platform/base/Types.h"

class CInstrument;

// Sub-part of a table binding: the part's default table, or the active sub-part's (else the
// default one); 0 and above a sub-part of its own.
constexpr int PANEL_SUBPART_DEFAULT = -1;
constexpr int PANEL_SUBPART_ACTIVE = -2;

class CPanelValue {
public:
    void BindInt(std::int32_t* value);
    void BindByte(BYTE* value, BYTE* active);
    // The defined value and defined flag of a Controller4Parts entry in a part's table.
    void BindPart(CInstrument* instrument, int part, int subPart, int entry);
    void Clear() { *this = CPanelValue(); }

    bool IsBound() const { return m_Kind != Kind::None; }
    bool IsIntBound() const { return m_Kind == Kind::Int; }
    // A byte of the model or of a table.
    bool IsByteBound() const { return m_Kind == Kind::Byte || m_Kind == Kind::Part; }
    bool IsPartBound() const { return m_Kind == Kind::Part; }
    bool HasActiveFlag() const { return m_Kind == Kind::Part || (m_Kind == Kind::Byte && m_pActive); }
    int GetEntry() const { return m_Entry; }

    // The value, and whether it is active (true without an active flag). False when nothing is
    // bound, or the table cannot be had (no part, no input thread, a sub-part that is gone).
    bool Read(int* value, bool* active = nullptr) const;
    // An int takes the whole value, a byte its low 8 bits; false when nothing could be written.
    bool Write(int value);
    // Sets the defined flag of a table value (a model byte has none to set); false without a table.
    bool SetActive(bool active);

private:
    enum class Kind { None, Int, Byte, Part };

    Kind m_Kind = Kind::None;
    std::int32_t* m_pInt = nullptr;
    BYTE* m_pByte = nullptr;
    BYTE* m_pActive = nullptr;
    CInstrument* m_pInstrument = nullptr;
    int m_Part = -1;
    int m_SubPart = PANEL_SUBPART_DEFAULT;
    int m_Entry = -1;
};

// A model value read or written whole.
int PanelLoad(const std::int32_t* value);
BYTE PanelLoad(const BYTE* value);
void PanelStore(std::int32_t* value, int content);
void PanelStore(BYTE* value, BYTE content);
