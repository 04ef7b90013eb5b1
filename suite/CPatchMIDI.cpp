/*
 * Keeps the sound state of a track and relates received controller values to reference values.
 * 0xFF marks a bank, program, reference or received byte as not set, which cannot clash with the
 * MIDI range 0-127. SetParameter supplies the reference that SetControllerValue needs, so it has
 * to come first; changing a reference later does not recompute the factor.
 */
#include "suite/CPatchMIDI.h"

#include "suite/Patch.h"

CPatchMIDI::CPatchMIDI()
    : m_ElementMask(0), m_BankMSB(0xFF), m_BankLSB(0xFF), m_Program(0xFF), m_SubIndex(0), m_ShiftedPatch{0, 0, 0}, m_UseCount(0)
{
    for (int c = 0; c < PATCH_CONTROLLERS; ++c) {
        m_Tracked[c] = PatchControllerIsTracked(c) ? 1 : 0;
        m_Parameter[c] = 0xFF;
        m_Received[c] = 0xFF;
        m_Factor[c] = 1.0;
    }
}

void CPatchMIDI::SetPatch(unsigned char msb, unsigned char lsb, unsigned char program)
{
    if (msb != 0xFF)
        m_BankMSB = msb;
    if (lsb != 0xFF)
        m_BankLSB = lsb;
    if (program != 0xFF)
        m_Program = program;
}

void CPatchMIDI::GetPatch(unsigned char* msb, unsigned char* lsb, unsigned char* program) const
{
    if (msb)
        *msb = m_BankMSB;
    if (lsb)
        *lsb = m_BankLSB;
    if (program)
        *program = m_Program;
}

bool CPatchMIDI::IsSamePatch(const CPatchMIDI* other) const
{
    return other && other->m_BankMSB == m_BankMSB && other->m_BankLSB == m_BankLSB && other->m_Program == m_Program;
}

void CPatchMIDI::GetParameter(unsigned char* out, unsigned char n) const
{
    if (out && n < PATCH_CONTROLLERS)
        *out = m_Parameter[n];
}

void CPatchMIDI::SetParameter(const unsigned char* value, const unsigned char* n)
{
    if (value && n && *n < PATCH_CONTROLLERS)
        m_Parameter[*n] = *value;
}

// The factor compares distances from the controller's default. With a default of 64, a reference
// of 100 and a received 82 it is 18 / 36 = 0.5. References of 0 or 0xFF are turned away by the
// range test.
void CPatchMIDI::SetControllerValue(const unsigned char* value, const unsigned char* controller)
{
    if (!value || !controller)
        return;
    unsigned char c = *controller;
    if (c >= PATCH_CONTROLLERS || !m_Tracked[c] || m_Parameter[c] < 1 || m_Parameter[c] > 127)
        return;
    double neutral = PatchControllerDefault(c);
    m_Received[c] = *value;
    // A reference equal to the default has no factor (it would divide by zero): it stays.
    if (m_Parameter[c] != neutral)
        m_Factor[c] = (static_cast<double>(*value) - neutral) / (static_cast<double>(m_Parameter[c]) - neutral);
}

void CPatchMIDI::UpdateShiftedPatch()
{
    // The cast keeps only the low three bits of each byte, moved to the top: 5 becomes 160, and 9
    // becomes 32.
    m_ShiftedPatch[0] = static_cast<unsigned char>(m_BankMSB << 5);
    m_ShiftedPatch[1] = static_cast<unsigned char>(m_Program << 5);
    m_ShiftedPatch[2] = static_cast<unsigned char>(m_BankLSB << 5);
}

void CPatchMIDI::Copy(const CPatchMIDI* other)
{
    if (!other || other == this)
        return;
    // Saved around the whole-object assignment, so fields added to the class later are copied
    // without a change here.
    const int mask = m_ElementMask;
    *this = *other;
    m_ElementMask = mask;
}
