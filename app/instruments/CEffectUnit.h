// One effect block (MFX, chorus or reverb) of a part or of the arranger: its type, 40 parameter
// values and the rectangles of its controls on a panel page.
#pragma once

#include <cstdint>

#include "app/instruments/ParameterMessage.h"
#include "platform/base/CString.h"
#include "platform/base/Types.h"

class CArrangerModel;

// A rectangle of the 1200 x 800 logical panel.
struct PANEL_RECT {
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;
};

constexpr int EFFECT_PARAMETERS = 40;
constexpr int EFFECT_CONTROLS = 9;

// The kind of the unit's second message: what effect it is.
constexpr int EFFECT_KIND_REVERB = 6;
constexpr int EFFECT_KIND_CHORUS = 4;
// The first of a reverb's hall types (Hall 1): from it on the type's parameters lie four bytes
// further in the effect block.
constexpr int EFFECT_FIRST_HALL_REVERB = 4;

class CEffectUnit {
public:
    CEffectUnit();
    ~CEffectUnit() = default;

    // Every field to its reset value.
    void Reset();
    void SetIndexes(int a, int b, int c);
    // -1 outside 0 to 39; a mirrored parameter gives its mirrored value.
    int GetParameter(int n) const;
    void SetParameter(int n, int value);
    // The parameters the two mirrored values stand for (-1 none); each takes its parameter's value.
    void SetMirroredIndexes(int first, int second);
    // Whether the instrument holds the type, or parameter n, as here: it was sent to the instrument
    // or the instrument reported it. A unit starts unknown.
    bool IsTypeKnown() const { return m_TypeKnown != 0; }
    bool IsParameterKnown(int n) const;
    // The type and every parameter.
    void SetKnown(bool known);
    void SetParameterKnown(int n);
    void SetTypeKnown() { m_TypeKnown = 1; }
    void GetControlRect(PANEL_RECT* rect, int n) const;
    void SetControlRect(int n, const PANEL_RECT& rect);
    // All controls need redrawing, and the arranger's pages that show effects.
    void MarkAllChanged(CArrangerModel* arranger);
    // The parameter count of the unit's current type; kind out 3 MFX, 1 reverb, 2 chorus, -1 for the
    // two further arranger kinds; offset out 4 for the reverb's hall types, else 0.
    int GetTypeInfo(CArrangerModel* arranger, int* kind, int* offset) const;
    // The address offset of parameter n (-1 outside 0 to 39) and the message kind (376 or 375).
    int GetParameterAddress(int n, int* messageKind) const;
    // 6 reverb, 4 chorus, 120 and 122 further arranger effects, anything else MFX.
    int GetEffectKind() const { return m_Messages[1].Kind; }
    // Where a reverb's parameters from 1 on start beyond those of its room types: 4 for the hall
    // types, else 0.
    int ReverbParameterOffset() const;

    BYTE m_Valid = 1;
    CString m_Name;
    PARAMETER_MESSAGE_TYPE m_Messages[3];
    std::int32_t m_Indexes[3] = {-1, -1, -1};
    std::int32_t m_MirroredIndexes[2] = {-1, -1};
    std::int32_t m_MirroredValues[2] = {0, 0};
    std::int32_t m_Type = -1;
    std::int32_t m_Values[EFFECT_PARAMETERS] = {};
    std::int32_t m_Count = 12;
    std::int32_t m_Small[3][4] = {};
    PANEL_RECT m_ControlRects[EFFECT_CONTROLS];
    BYTE m_Changed[EFFECT_CONTROLS] = {};
    BYTE m_TypeKnown = 0;
    std::uint64_t m_KnownParameters = 0;  // bit n: parameter n
};
