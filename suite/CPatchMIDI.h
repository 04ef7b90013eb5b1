// One sound snapshot of a track: bank select and program, and per controller 0-94 whether it is
// tracked, its reference value, its last received value and the factor between the two.
#pragma once

#include "suite/MiruvoApi.h"

constexpr int PATCH_CONTROLLERS = 95;

class MIRUVO_API CPatchMIDI {
public:
    CPatchMIDI();
    CPatchMIDI(const CPatchMIDI& other) = default;
    CPatchMIDI& operator=(const CPatchMIDI& other) = default;

    // An argument of 0xFF leaves its byte unchanged.
    void SetPatch(unsigned char msb, unsigned char lsb, unsigned char program);
    void GetPatch(unsigned char* msb, unsigned char* lsb, unsigned char* program) const;
    bool IsSamePatch(const CPatchMIDI* other) const;
    // The reference value of controller n; ignored for n >= 95.
    void GetParameter(unsigned char* out, unsigned char n) const;
    void SetParameter(const unsigned char* value, const unsigned char* n);
    // Stores a received value of a tracked controller and its factor to the reference value.
    void SetControllerValue(const unsigned char* value, const unsigned char* controller);
    unsigned char GetSubIndex() const { return m_SubIndex; }
    void SetSubIndex(unsigned char index) { m_SubIndex = index; }
    int GetUseCount() const { return m_UseCount; }
    void AddUseCount(int n) { m_UseCount += n; }
    // The three patch bytes shifted left by 5: MSB, program, LSB.
    void UpdateShiftedPatch();
    // Every field of the other snapshot but the element mask.
    void Copy(const CPatchMIDI* other);

    int m_ElementMask;  // the style elements that use the sound (style workspace); 0 when new
    unsigned char m_BankMSB;
    unsigned char m_BankLSB;
    unsigned char m_Program;
    unsigned char m_Tracked[PATCH_CONTROLLERS];
    unsigned char m_Parameter[PATCH_CONTROLLERS];
    unsigned char m_Received[PATCH_CONTROLLERS];
    double m_Factor[PATCH_CONTROLLERS];
    unsigned char m_SubIndex;
    unsigned char m_ShiftedPatch[3];
    int m_UseCount;
};
