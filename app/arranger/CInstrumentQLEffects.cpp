// CInstrumentQL: effect units (type selection, sends and report rows), the parts' effect
// assignment and sends, value texts of the arranger's display types, and the patch-name script of
// the internal styles.
#include "app/arranger/CInstrumentQL.h"

#include <cstdio>

#include "app/instruments/CInstrumentApplication.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/ParameterValueText.h"
#include "app/shared/TimeSignatures.h"
#include "platform/base/Files.h"
#include "platform/base/Log.h"
#include "platform/base/MessageBox.h"

namespace {

// Keeps the arranger's effect units and turns changes to them into messages or report rows. An
// effect code leads to a unit index and to one of five type tables, which supply defaults, names
// and parameter counts. Selecting a type rewrites the unit under the data lock and marks it as not
// known to the instrument; the senders then copy the unit, send outside that lock and mark the
// stored unit as known. Part assignments and send levels travel separately, addressed by part slot
// or block. The remaining code makes display texts from the same tables and writes the internal
// styles as a Cubase patch-name script.
int Box(CInstrumentApplication* app, const char* text, UINT style)
{
    return app ? app->ShowMessageBox(text, style) : AfxMessageBox(text, style);
}

char ReportSeparator(CInstrumentApplication* app)
{
    return app ? app->GetReportSeparator() : ';';
}

// The arguments become the three address values of a kind 401 message. The data value has no place
// in it: callers hand that to SendPartParameterFull beside the message.
PARAMETER_MESSAGE_TYPE Gs(int a0, int a1, int a2)
{
    PARAMETER_MESSAGE_TYPE message;
    ParameterMessageInit(&message);
    message.Kind = 401;
    message.Value1 = a0;
    message.Value2 = a1;
    message.Value3 = a2;
    return message;
}

// GS addresses of the song and style parts' reverb (parameters 0 to 4) and chorus (0 to 7).
constexpr int kReverbAddresses[5] = {0x33, 0x34, 0x35, 0x37, 0x32};
// The position in the list is the parameter number, so the addresses are deliberately not in
// numeric order: parameter 1 goes to 0x3E and parameter 5 to 0x39. Sorting the list would send
// values to the wrong parameters.
constexpr int kChorusAddresses[8] = {0x3A, 0x3E, 0x3B, 0x3C, 0x3D, 0x39, 0x3F, 0x40};

// A part's MFX as the arranger numbers it (its MFX assignment 18 00 2p 2A): by effect unit; -1
// for the reverbs and choruses.
constexpr int kUnitNumbers[QL_EFFECT_UNITS] = {-1, -1, -1, -1, 0, 1, 3, 4, 5};
// The number of no MFX.
constexpr int kNoMfxNumber = 2;

} // namespace

// Gives -1 for a code that names no unit, which callers must test before indexing. SendMfx and
// SendReverbChorus compare the result with QL_UNIT_MFX_1 and QL_UNIT_SONG_CHORUS, so the reverbs
// and choruses must keep lower indexes than the MFX units.
int CInstrumentQL::EffectUnitOfCode(int code)
{
    switch (code) {
    case QL_CODE_TONE_REVERB:
        return QL_UNIT_TONE_REVERB;
    case QL_CODE_SONG_REVERB:
        return QL_UNIT_SONG_REVERB;
    case QL_CODE_TONE_CHORUS:
        return QL_UNIT_TONE_CHORUS;
    case QL_CODE_SONG_CHORUS:
        return QL_UNIT_SONG_CHORUS;
    case QL_CODE_MFX_1:
        return QL_UNIT_MFX_1;
    case QL_CODE_MFX_2:
        return QL_UNIT_MFX_2;
    case QL_CODE_MFX_A:
        return QL_UNIT_MFX_A;
    case QL_CODE_MFX_B:
        return QL_UNIT_MFX_B;
    case QL_CODE_MFX_C:
        return QL_UNIT_MFX_C;
    default:
        return -1;
    }
}

// The inverse of EffectUnitOfCode. The list is read by unit index, so its order must follow the
// QL_UNIT values; an index outside the range gives -1.
int CInstrumentQL::EffectCodeOfUnit(int unit)
{
    static constexpr int kCodes[QL_EFFECT_UNITS] = {QL_CODE_TONE_REVERB, QL_CODE_SONG_REVERB, QL_CODE_TONE_CHORUS,
                                                    QL_CODE_SONG_CHORUS, QL_CODE_MFX_1,       QL_CODE_MFX_2,
                                                    QL_CODE_MFX_A,       QL_CODE_MFX_B,       QL_CODE_MFX_C};
    return unit >= 0 && unit < QL_EFFECT_UNITS ? kCodes[unit] : -1;
}

// Returns a pointer into m_EffectUnits, not a copy, and takes no lock itself. Callers take
// LockData around their reads and changes of the unit's fields. An unknown code gives null.
CEffectUnit* CInstrumentQL::GetEffectBlockByType(int code)
{
    int unit = EffectUnitOfCode(code);
    return unit < 0 ? nullptr : &m_EffectUnits[unit];
}

// Finds the unit a message is about from one of two layouts, chosen by Value1. The song reverb and
// song chorus cannot be reached this way and give null, as does a null message. The optional flag
// is cleared first, so it is defined on each return.
CEffectUnit* CInstrumentQL::GetEffectBlock(const PARAMETER_MESSAGE_TYPE* message, bool* toneUnit)
{
    if (toneUnit)
        *toneUnit = false;
    if (!message)
        return nullptr;
    int code = -1;
    // With Value1 at 1 the unit is named by Value4 alone, so 60 means QL_CODE_MFX_A. Otherwise
    // Value3 holds the effect code itself.
    if (message->Value1 == 1) {
        switch (message->Value4) {
        case 51:
            code = QL_CODE_MFX_1;
            break;
        case 52:
            code = QL_CODE_MFX_2;
            break;
        case 54:
            code = QL_CODE_TONE_CHORUS;
            break;
        case 55:
            code = QL_CODE_TONE_REVERB;
            break;
        case 60:
            code = QL_CODE_MFX_A;
            break;
        case 61:
            code = QL_CODE_MFX_B;
            break;
        case 62:
            code = QL_CODE_MFX_C;
            break;
        default:
            break;
        }
    } else {
        switch (message->Value3) {
        case QL_CODE_MFX_1:
        case QL_CODE_MFX_2:
        case QL_CODE_TONE_CHORUS:
        case QL_CODE_TONE_REVERB:
        case QL_CODE_MFX_A:
        case QL_CODE_MFX_B:
        case QL_CODE_MFX_C:
            code = message->Value3;
            break;
        case 0:
            // A Value3 of 0 names no effect, so Value4 decides between the three lettered MFX: 31
            // gives QL_CODE_MFX_A, 33 gives QL_CODE_MFX_C, and other values leave the message
            // without a unit.
            code = message->Value4 == 31 ? QL_CODE_MFX_A
                   : message->Value4 == 32 ? QL_CODE_MFX_B
                   : message->Value4 == 33 ? QL_CODE_MFX_C
                                           : -1;
            break;
        default:
            break;
        }
    }
    // Despite the flag's name it is set for QL_CODE_MFX_1 and QL_CODE_MFX_2 alone; the tone chorus
    // and tone reverb leave it false.
    if (toneUnit)
        *toneUnit = code == QL_CODE_MFX_1 || code == QL_CODE_MFX_2;
    return GetEffectBlockByType(code);
}

// Gives -1 when the message names no unit, so callers can tell that from type 0.
int CInstrumentQL::GetEffectType(const PARAMETER_MESSAGE_TYPE* message)
{
    CEffectUnit* unit = GetEffectBlock(message, nullptr);
    if (!unit)
        return -1;
    auto data = LockData();
    return unit->m_Type;
}

// Returns a copy made under the lock, so a sender can work through many messages on one consistent
// state without holding the lock. An index out of range gives a default-constructed unit.
CEffectUnit CInstrumentQL::GetEffectUnit(int unit) const
{
    auto data = LockData();
    return unit >= 0 && unit < QL_EFFECT_UNITS ? m_EffectUnits[unit] : CEffectUnit();
}

// The five MFX codes share table 0, while each reverb and chorus has its own. For an unknown code
// the table is null and the count, if asked for, is set to 0, so a bounds check against the count
// also rules out the null table.
const EFFECT_TYPE_RECORD* CInstrumentQL::GetEffectTypeTable(int code, int* count) const
{
    int table = -1;
    switch (code) {
    case QL_CODE_MFX_1:
    case QL_CODE_MFX_2:
    case QL_CODE_MFX_A:
    case QL_CODE_MFX_B:
    case QL_CODE_MFX_C:
        table = 0;
        break;
    case QL_CODE_TONE_REVERB:
        table = 1;
        break;
    case QL_CODE_SONG_REVERB:
        table = 2;
        break;
    case QL_CODE_TONE_CHORUS:
        table = 3;
        break;
    case QL_CODE_SONG_CHORUS:
        table = 4;
        break;
    default:
        break;
    }
    if (count)
        *count = table < 0 ? 0 : m_EffectTableCounts[table];
    return table < 0 ? nullptr : m_EffectTables[table];
}

// Gives 0 for an unknown code or a type outside its table. Loops bounded by this count therefore
// do not touch the table in those cases.
int CInstrumentQL::GetEffectTypeParameterCount(int code, int type)
{
    int count = 0;
    const EFFECT_TYPE_RECORD* table = GetEffectTypeTable(code, &count);
    if (!table || type < 0 || type >= count)
        return 0;
    return table[type].ParameterCount;
}

// Depends on the type id alone and not on m_EffectTableCounts[0], which is the limit used when MFX
// names and parameters are looked up.
int CInstrumentQL::GetMfxTypeCount() const
{
    return IsArrangerId(m_TypeId) ? 84 : 0;
}

// Stores the type and its defaults, marks the parts that use the unit, then sends. If the unit
// already has type 5, that type is known and keep is true, choosing 5 again only sets the mirrored
// indexes. With keep false the same choice reloads the defaults and counts as a change.
void CInstrumentQL::SelectEffectType(int code, int, int index, bool keep, bool parametersToo, bool send,
                                     CMiruvoView*, CInstrumentApplication* app, int refreshKind)
{
    int count = 0;
    const EFFECT_TYPE_RECORD* table = GetEffectTypeTable(code, &count);
    CEffectUnit* unit = GetEffectBlockByType(code);
    if (!unit || !table || index < 0 || index >= count)
        return;
    bool changed;
    {
        // Type, parameters and known flags change under one lock, so a copy taken by GetEffectUnit
        // cannot pair the new type with the old parameters. The scope ends before the sending
        // below, which takes the lock again.
        auto data = LockData();
        // The panels' two level knobs: reverbs and the song and style chorus show parameters 0 and
        // 1; the tone chorus only 0 (its parameter 1 is its output); an MFX none.
        if (code == QL_CODE_TONE_REVERB || code == QL_CODE_SONG_REVERB || code == QL_CODE_SONG_CHORUS)
            unit->SetMirroredIndexes(0, 1);
        else if (code == QL_CODE_TONE_CHORUS)
            unit->SetMirroredIndexes(0, -1);
        else
            unit->SetMirroredIndexes(-1, -1);
        // A type the instrument is not known to hold is sent even when the unit names it already.
        changed = unit->m_Type != index || !keep || !unit->IsTypeKnown();
        unit->m_Type = index;
        if (changed) {
            const EFFECT_TYPE_RECORD& record = table[index];
            // Fills all the slots, not just those the type uses: with a ParameterCount of 5, slots
            // 0 to 4 get defaults and the rest get 0. Nothing of the previous type's values stays
            // behind.
            for (int p = 0; p < EFFECT_PARAMETERS; ++p)
                unit->SetParameter(p, p < record.ParameterCount ? record.Parameters[p].Default : 0);
            // The type's defaults are the instrument's only once they are sent (or it reports them).
            unit->SetKnown(false);
            unit->MarkAllChanged(this);
        }
    }
    if (changed) {
        // The parts whose current sub-part uses this unit.
        for (int p = 0; p < m_PartCount; ++p) {
            if (!PartExists(p) || !m_Parts[p]->GetPartLut())
                continue;
            int active = GetActiveSubPart(p);
            // The comparison uses the effect code, not the unit index, because that is what the
            // part's effect module entry holds.
            if (m_Parts[p]->GetControllerValue(PART_PARAMETER_EFFECT_MODULE, active, nullptr, false) != code)
                continue;
            MarkPartChanged(p);
            if (refreshKind == 2) {
                m_Parts[p]->m_Redraw[PART_REDRAW_VALUE] = 1;
                m_Parts[p]->m_Redraw[PART_REDRAW_CONTROLLER] = 1;
            }
        }
    }
    // An unchanged selection is not sent even when send is true. A change made without sending
    // leaves the unit marked as not known, so choosing the same type later still counts as a
    // change and can be sent then.
    if (!send || !changed)
        return;
    if (code == QL_CODE_TONE_CHORUS || code == QL_CODE_TONE_REVERB || code == QL_CODE_SONG_REVERB ||
        code == QL_CODE_SONG_CHORUS)
        SendReverbChorus(code, true, parametersToo, app, 0, nullptr);
    else
        SendMfx(code, -1, true, parametersToo, true, app, 0, nullptr);
}

// Routes by code and renames the switches on the way. For an MFX, switchPart is the on/off message
// and parameters covers type and parameters together. For a reverb or chorus, switchPart means the
// type, parameters means the parameters alone, and subPart is not passed on.
void CInstrumentQL::SendEffect(int code, int subPart, bool switchPart, bool parameters, int, CInstrumentApplication* app,
                               int outputKind, FILE* file)
{
    switch (code) {
    case QL_CODE_MFX_1:
    case QL_CODE_MFX_2:
    case QL_CODE_MFX_A:
    case QL_CODE_MFX_B:
    case QL_CODE_MFX_C:
        SendMfx(code, subPart, switchPart, parameters, true, app, outputKind, file);
        break;
    case QL_CODE_TONE_CHORUS:
    case QL_CODE_TONE_REVERB:
    case QL_CODE_SONG_CHORUS:
    case QL_CODE_SONG_REVERB:
        SendReverbChorus(code, switchPart, parameters, app, outputKind, file);
        break;
    default:
        break;
    }
}

// Kind 1 writes report rows to the file and kind 0 sends; other kinds do nothing. Sending goes in
// the order switch, part assignments, type, parameters. The withControls argument affects the
// report alone.
void CInstrumentQL::SendMfx(int code, int subPart, bool switchPart, bool typePart, bool withControls,
                            CInstrumentApplication* app, int outputKind, FILE* file)
{
    int index = EffectUnitOfCode(code);
    // Turns away unknown codes, whose index is -1, and also the reverbs and choruses, which lie
    // below the first MFX unit.
    if (index < QL_UNIT_MFX_1)
        return;
    const CEffectUnit unit = GetEffectUnit(index);
    // A unit that is off is reported as "Disabled" without parameter rows. When sending, its
    // switch message goes out with value 0 and the type and parameters are held back.
    const bool on = unit.m_Valid != 0;
    if (outputKind == 1) {
        if (!file)
            return;
        const char s = ReportSeparator(app);
        CString typeName = on ? GetMfxTypeName(unit.m_Type) : CString("Disabled");
        std::fprintf(file, "\n %c %c %s %c %s", s, s, unit.m_Name.GetString(), s, typeName.GetString());
        // The stored channel counts from 0 and the report from 1, so a stored 0 is printed as 1.
        if (withControls)
            std::fprintf(file, "%c%c%cMFX Ctrl%cChannel%c%d", s, s, s, s, s, unit.m_Count + 1);
        if (on) {
            int count = GetEffectTypeParameterCount(code, unit.m_Type);
            const EFFECT_TYPE_RECORD* table = GetEffectTypeTable(code, nullptr);
            std::fprintf(file, "\n  %c %c %c Parameter %c Level Dry %c Level Chorus %c Level Reverb", s, s, s, s, s, s);
            // Parameters 0 to 2 have the fixed headings Level Dry, Level Chorus and Level Reverb,
            // so names from the table start at 3. The value row below splits at the same place to
            // keep the columns in line.
            for (int p = 3; p < count; ++p)
                std::fprintf(file, " %c %s", s, table[unit.m_Type].Parameters[p].Name);
            std::fprintf(file, "\n  %c %c %c Value ", s, s, s);
            for (int p = 0; p < count; ++p) {
                if (p < 3)
                    std::fprintf(file, "%c %d", s, unit.GetParameter(p));
                else
                    std::fprintf(file, "%c %s", s,
                                 FormatEffectValue(table[unit.m_Type].Parameters[p].DisplayType, unit.GetParameter(p))
                                     .GetString());
            }
            if (withControls) {
                std::fprintf(file, "\n \n %c %c %c Parameter %c ", s, s, s, s);
                // Four controls, held as three parallel rows of m_Small: row 0 the controller
                // number, row 1 the sensitivity, row 2 the assigned target.
                for (int c = 0; c < 4; ++c)
                    std::fprintf(file, "%c %c CC %c Sensitivity %c Assigned ", s, s, s, s);
                std::fprintf(file, "\n %c %c %c Value %c ", s, s, s, s);
                for (int c = 0; c < 4; ++c) {
                    // The leading :: picks the free function. The member of the same name does not
                    // handle display type 61 and would return false.
                    CString assigned;
                    ::FormatParameterValue(this, 61, unit.m_Small[2][c], 0, &assigned);
                    // The sensitivity is stored with 64 as its centre: 64 prints as 0, 0 as -64
                    // and 127 as 63.
                    std::fprintf(file, "%c %c %d %c %d %c %s", s, s, unit.m_Small[0][c], s, unit.m_Small[1][c] - 64, s,
                                 assigned.GetString());
                }
            }
        }
        std::fprintf(file, "\n");
        return;
    }
    if (outputKind != 0)
        return;
    if (switchPart) {
        // The stored message is a template. The kind is set on a copy, so one template can serve
        // different kinds of send. The same holds for the type and parameter messages below.
        PARAMETER_MESSAGE_TYPE switchMessage = unit.m_Messages[0];
        switchMessage.Kind = 350;
        SendPartParameterFull(-1, subPart, -1, on ? 1 : 0, nullptr, &switchMessage, app);
        if (index == QL_UNIT_MFX_1) {
            // Switching MFX 1 also sends the routing of parts 16 to 23 again, or of as many of
            // them as exist. While it is on, parts with a numbered MFX get the output value from
            // their table and the others their own port; while it is off, each of them gets its
            // own port.
            for (int p = 16; p < m_PartCount && p < 24; ++p) {
                if (!PartExists(p))
                    continue;
                CInstrumentPart* part = m_Parts[p];
                // The part's output (18 00 2p 29) and MFX (2A) as its table holds them.
                int port = part->GetOutputPort(true);
                int m = part->GetControllerValue(PART_PARAMETER_OUTPUT_PORT, -1, nullptr, false);
                const int module = part->GetControllerValue(PART_PARAMETER_EFFECT_MODULE, -1, nullptr, false);
                const int unit = EffectUnitOfCode(module);
                // The table's effect code becomes the arranger's own number: QL_CODE_MFX_A gives 3
                // and QL_CODE_MFX_1 gives 0. Reverbs, choruses and unknown codes have no such
                // number and fall back to 2, meaning no MFX. The local unit in this block is an
                // index and hides the effect unit copied above.
                int t = unit >= 0 && kUnitNumbers[unit] >= 0 ? kUnitNumbers[unit] : kNoMfxNumber;
                int sent;
                if (on) {
                    sent = t == kNoMfxNumber ? port : m;
                } else {
                    sent = port;
                    t = kNoMfxNumber;
                }
                int slot = MapTonePartToChannelPart(p);
                PARAMETER_MESSAGE_TYPE assignment = m_EffectAssignments[1];
                assignment.Kind = 351;
                // These are the address bytes in decimal: 32 is 0x20, so slot 3 gives 35, or 0x23,
                // and 41 is 0x29, the output entry. Changing Value4 to 42, 0x2A, then addresses
                // the MFX number of the same part.
                assignment.Value3 = 32 + slot;
                assignment.Value4 = 41;
                SendPartParameterFull(p, -1, -1, sent, nullptr, &assignment, app);
                // The MFX number follows only when the part was sent an output other than its own
                // port. With the unit off, the two are equal and this message is left out.
                if (sent != port && t != kNoMfxNumber) {
                    assignment.Value4 = 42;
                    SendPartParameterFull(p, -1, -1, t, nullptr, &assignment, app);
                }
            }
        }
    }
    if (typePart && on) {
        PARAMETER_MESSAGE_TYPE type = unit.m_Messages[1];
        type.Kind = 372;
        SendPartParameterFull(-1, subPart, -1, 1, nullptr, &type, app);
        // The first three parameters are the levels. A type with three or fewer has nothing beyond
        // them, so it gets no parameter message.
        if (GetEffectTypeParameterCount(code, unit.m_Type) > 3) {
            PARAMETER_MESSAGE_TYPE parameters = unit.m_Messages[2];
            parameters.Kind = 374;
            SendPartParameterFull(-1, subPart, -1, 0, nullptr, &parameters, app);
        }
        auto data = LockData();
        // Marks the stored unit, since the local one is a copy. This is reached only after the
        // type was sent; sending just the switch leaves the known state as it was.
        m_EffectUnits[index].SetKnown(true);
    }
}

// The type and parameter parts can be asked for separately, for a report or for sending. The tone
// blocks go out as whole messages made from the unit's templates, the song blocks as single GS
// addresses. The parts' send levels follow a song block's type.
void CInstrumentQL::SendReverbChorus(int code, bool typePart, bool parameterPart, CInstrumentApplication* app,
                                     int outputKind, FILE* file)
{
    int index = EffectUnitOfCode(code);
    // Unknown codes and MFX codes end here with a message box, whereas SendMfx passes over a code
    // that is not its own in silence.
    if (index < 0 || index > QL_UNIT_SONG_CHORUS) {
        Box(app, "Invalid reverb/chorus type selected!", MB_OK | MB_ICONERROR);
        return;
    }
    const CEffectUnit unit = GetEffectUnit(index);
    const bool tone = code == QL_CODE_TONE_REVERB || code == QL_CODE_TONE_CHORUS;
    const bool reverb = code == QL_CODE_TONE_REVERB || code == QL_CODE_SONG_REVERB;
    const EFFECT_TYPE_RECORD* table = GetEffectTypeTable(code, nullptr);
    int count = GetEffectTypeParameterCount(code, unit.m_Type);
    const char s = ReportSeparator(app);
    if (typePart) {
        if (outputKind == 1 && file) {
            CString name = reverb ? GetReverbTypeName(tone, unit.m_Type) : GetChorusTypeName(tone, unit.m_Type);
            std::fprintf(file, "\n    %c %c %s %c %s", s, s, unit.m_Name.GetString(), s, name.GetString());
        } else if (outputKind == 0) {
            if (tone) {
                PARAMETER_MESSAGE_TYPE type = unit.m_Messages[1];
                type.Kind = 372;
                SendPartParameterFull(-1, -1, -1, 0, nullptr, &type, app);
                // Its parameters go with the type, once: here unless the parameter part sends them.
                if (code == QL_CODE_TONE_CHORUS && !parameterPart && unit.m_Type >= 0 &&
                    ToneChorusTypeByte(unit.m_Type) == QL_TONE_CHORUS_BYTE_CHORUS) {
                    PARAMETER_MESSAGE_TYPE parameters = unit.m_Messages[2];
                    parameters.Kind = 374;
                    SendPartParameterFull(-1, -1, -1, 0, nullptr, &parameters, app);
                }
            } else {
                // GS selects these types through the macro addresses 40 01 30 and 40 01 38, which
                // are 48 and 56 in decimal, with the type number as the value. A GS macro resets
                // the block's single parameters, so the parameter part has to come after it.
                PARAMETER_MESSAGE_TYPE macro = Gs(64, 1, reverb ? 48 : 56);
                SendPartParameterFull(-1, -1, -1, unit.m_Type, nullptr, &macro, app);
            }
        }
    }
    if (parameterPart) {
        if (outputKind == 1 && file && table && unit.m_Type >= 0) {
            std::fprintf(file, "\n%c%c%c Parameter", s, s, s);
            for (int p = 0; p < count; ++p)
                std::fprintf(file, "%c %s", s, table[unit.m_Type].Parameters[p].Name);
            std::fprintf(file, "\n%c%c%c Value", s, s, s);
            for (int p = 0; p < count; ++p)
                std::fprintf(file, "%c %s", s,
                             FormatEffectValue(table[unit.m_Type].Parameters[p].DisplayType, unit.GetParameter(p))
                                 .GetString());
            std::fprintf(file, "\n");
        } else if (outputKind == 0) {
            if (tone) {
                PARAMETER_MESSAGE_TYPE parameters = unit.m_Messages[2];
                parameters.Kind = 374;
                SendPartParameterFull(-1, -1, -1, 0, nullptr, &parameters, app);
            } else {
                const int* addresses = reverb ? kReverbAddresses : kChorusAddresses;
                int n = reverb ? 5 : 8;
                // Bounded by both the address list and the type's own count: a reverb type with
                // seven parameters sends the first five, one with three sends three.
                for (int p = 0; p < n && p < count; ++p) {
                    PARAMETER_MESSAGE_TYPE gs = Gs(64, 1, addresses[p]);
                    SendPartParameterFull(-1, -1, -1, unit.GetParameter(p), nullptr, &gs, app);
                }
            }
        }
    }
    if (outputKind == 0 && (typePart || parameterPart)) {
        // Records just what was sent. A song type sent alone marks the type and no parameter, a
        // tone type sent alone also marks parameters 0 and 1, and the parameter part marks every
        // slot.
        auto data = LockData();
        CEffectUnit& sent = m_EffectUnits[index];
        if (typePart)
            sent.SetTypeKnown();
        // The tone blocks' type message carries their levels; the parameters carry the rest.
        for (int p = 0; p < EFFECT_PARAMETERS; ++p)
            if (parameterPart || (tone && p < 2))
                sent.SetParameterKnown(p);
    }
    if (outputKind == 0 && typePart && !tone)
        SendPartEffectSends(code, app);
}

// Sends one parameter without storing it: the value comes from values when given, otherwise from
// the unit. A unit passed in is used directly, but code still decides the kind of message, so the
// two must belong together.
void CInstrumentQL::SendEffectParameter(CEffectUnit* unit, int code, const int* values, int index, CMiruvoView*,
                                        CInstrumentApplication* app, int refreshKind)
{
    if (index < 0) {
        Box(app, "Cannot send parameter of effect", MB_OK | MB_ICONERROR);
        return;
    }
    CEffectUnit* target = unit ? unit : GetEffectBlockByType(code);
    if (!target) {
        Box(app, "Cannot determine the effect to be updated!", MB_OK | MB_ICONERROR);
        return;
    }
    int value;
    PARAMETER_MESSAGE_TYPE message;
    {
        // The value and the message template are read under one lock and copied out, so the
        // sending below runs without it.
        auto data = LockData();
        value = values ? values[index] : target->GetParameter(index);
        message = target->m_Messages[2];
    }
    switch (code) {
    case QL_CODE_MFX_1:
    case QL_CODE_MFX_2:
    case QL_CODE_MFX_A:
    case QL_CODE_MFX_B:
    case QL_CODE_MFX_C:
        message.Kind = 380;
        SendPartParameterFull(-1, -1, index, value, nullptr, &message, app);
        break;
    case QL_CODE_TONE_CHORUS:
    case QL_CODE_TONE_REVERB:
        message.Kind = code == QL_CODE_TONE_CHORUS ? 381 : 382;
        SendPartParameterFull(-1, -1, index, value, nullptr, &message, app);
        {
            auto data = LockData();
            // For the two tone blocks the whole unit is marked changed after a single parameter;
            // the MFX and song cases do not do this.
            target->MarkAllChanged(this);
        }
        break;
    case QL_CODE_SONG_REVERB:
    case QL_CODE_SONG_CHORUS: {
        const int* addresses = code == QL_CODE_SONG_REVERB ? kReverbAddresses : kChorusAddresses;
        int n = code == QL_CODE_SONG_REVERB ? 5 : 8;
        // The song blocks have addresses for 5 reverb and 8 chorus parameters. A higher index,
        // such as 5 for the reverb, returns here, so it is neither marked as known nor followed by
        // a refresh.
        if (index >= n)
            return;
        PARAMETER_MESSAGE_TYPE gs = Gs(64, 1, addresses[index]);
        SendPartParameterFull(-1, -1, -1, value, nullptr, &gs, app);
        break;
    }
    default:
        Box(app, "Cannot determine the effect to be updated!", MB_OK | MB_ICONERROR);
        return;
    }
    {
        auto data = LockData();
        // Reached after a send alone, because the error cases above have already returned. Just
        // this parameter becomes known, not the type or the others.
        target->SetParameterKnown(index);
    }
    if (refreshKind == 2) {
        SetRefreshFlag(QL_REFRESH_EFFECTS, true);
        if (code == QL_CODE_MFX_1 || code == QL_CODE_MFX_2 || code == QL_CODE_TONE_CHORUS || code == QL_CODE_TONE_REVERB)
            SetRefreshFlag(QL_REFRESH_TONE_PARTS, true);
        else
            m_Modified.store(1);
    }
}

// Sends each part's stored reverb or chorus level again, read from the part rather than computed.
// SendReverbChorus calls it after a song block's type has gone out.
void CInstrumentQL::SendPartEffectSends(int code, CInstrumentApplication* app)
{
    const bool chorus = code == QL_CODE_SONG_CHORUS || code == QL_CODE_TONE_CHORUS;
    // 93 and 91 are the standard MIDI controllers for chorus and reverb send. Here they serve as
    // the part's table entry and as the message id, while 0x21 and 0x22 are the matching GS part
    // addresses.
    const int entry = chorus ? 93 : 91;
    const int address = chorus ? 0x21 : 0x22;
    Separator(app);
    for (int p = 0; p < m_PartCount; ++p) {
        if (!PartExists(p) || !m_Parts[p]->GetPartLut() || m_Parts[p]->m_Kind == PART_KIND_OTHER)
            continue;
        // A part with sub-parts is read through its first one; -1 reads the part itself.
        int sub = GetSubPartCount(p) > 0 ? 0 : -1;
        int value = m_Parts[p]->GetControllerValue(entry, sub, nullptr, false);
        int block = 0, byte = 0;
        // A level of 128 or more does not fit a 7-bit MIDI data byte, and a part without an
        // address block has nowhere to send to. Both are passed over and the loop goes on with the
        // next part.
        if (value >= 128 || !GetPartAddress(p, nullptr, &block, &byte) || !block)
            continue;
        PARAMETER_MESSAGE_TYPE message;
        ParameterMessageInit(&message);
        message.Kind = 402;
        message.Value1 = block;
        message.Value2 = byte;
        message.Value3 = address;
        message.Id = entry;
        SendPartParameterFull(p, -1, entry, value, nullptr, &message, app);
    }
    Separator(app);
}

// Updates the display first and sends last, so with send false it serves as a pure refresh. Other
// refresh kinds than 1 and 2 set no flags.
void CInstrumentQL::UpdatePartEffect(CInstrumentApplication* app, CMiruvoView* view, int part, int subPart,
                                     int refreshKind, bool send)
{
    if (!PartExists(part))
        return;
    CInstrumentPart* object = m_Parts[part];
    const bool tone = IsTonePart(part, m_PartCount, nullptr);
    // A part page that shows the part binds its strip to the part's new MFX block.
    if (view)
        RefreshPartStrip(view);
    if (refreshKind == 1) {
        // The mixers show the part's MFX assignment.
        SetRefreshFlag(QL_REFRESH_TONE_PARTS, true);
        SetRefreshFlag(QL_REFRESH_STYLE_PARTS, true);
        SetRefreshFlag(QL_REFRESH_SUBPAGE_2, true);
        m_Modified.store(1);
    }
    // Unlike kind 1, this also redraws the part's own value and controller, and it flags either
    // the tone page or the style pages, depending on the part.
    if (refreshKind == 2) {
        object->m_Redraw[PART_REDRAW_VALUE] = 1;
        object->m_Redraw[PART_REDRAW_CONTROLLER] = 1;
        if (tone) {
            SetRefreshFlag(QL_REFRESH_TONE_PARTS, true);
        } else {
            m_Modified.store(1);
            SetRefreshFlag(QL_REFRESH_STYLE_PARTS, true);
            SetRefreshFlag(QL_REFRESH_SUBPAGE_2, true);
        }
    }
    if (!send)
        return;
    int output = object->GetControllerValue(PART_PARAMETER_OUTPUT_PORT, subPart, nullptr, false);
    int code = object->GetControllerValue(PART_PARAMETER_EFFECT_MODULE, subPart, nullptr, false);
    int slot = MapTonePartToChannelPart(part);
    PARAMETER_MESSAGE_TYPE assignment;
    {
        auto data = LockData();
        // The assignment messages come in pairs: 0 and 1 set the output, 2 and 3 the MFX number,
        // with the odd one of each pair for tone parts.
        assignment = m_EffectAssignments[tone ? 1 : 0];
    }
    // The template holds the address of slot 0, and adding the slot moves it to this part. This
    // works on the copy; adding to the stored message would shift it further with each call.
    assignment.Value3 += slot;
    SendPartParameterFull(part, subPart, -1, output, nullptr, &assignment, app);
    if (code != 0) {
        int unit = EffectUnitOfCode(code);
        int number = unit >= 0 ? kUnitNumbers[unit] : -1;
        int port = object->GetOutputPort(true);
        // The MFX number goes out only if the effect has one and the output just sent is not the
        // part's own port. QL_CODE_MFX_B gives 4; a reverb or chorus code gives -1 and stops after
        // the output.
        if (number >= 0 && port != output) {
            PARAMETER_MESSAGE_TYPE second;
            {
                auto data = LockData();
                second = m_EffectAssignments[tone ? 3 : 2];
            }
            second.Value3 += slot;
            SendPartParameterFull(part, subPart, -1, number, nullptr, &second, app);
        }
    }
}

// Sends the assignment of the whole part, with sub-part -1 and no view or refresh. A null part is
// ignored.
void CInstrumentQL::UpdatePartEffect(CInstrumentPart* part, CInstrumentApplication* app)
{
    if (part)
        UpdatePartEffect(app, nullptr, part->GetIndex(), -1, 0, true);
}

// Gives an empty text for an index out of range and when the table is not there, so callers need
// no check of their own.
CString CInstrumentQL::GetMfxTypeName(int index) const
{
    if (index < 0 || !m_EffectTables[0] || index >= m_EffectTableCounts[0])
        return CString();
    return CString(m_EffectTables[0][index].Name);
}

CString CInstrumentQL::GetReverbTypeName(bool tone, int index) const
{
    if (index < 0)
        return CString();
    // The QL-3's tone reverb uses the second table's types; its names are those of its own table.
    int table = tone ? 1 : 2;
    if (!m_EffectTables[table] || index >= m_EffectTableCounts[table])
        return CString();
    return CString(m_EffectTables[table][index].Name);
}

// Stops at eight names even when the table holds more; index 8 and above gives an empty text.
CString CInstrumentQL::GetChorusTypeName(bool tone, int index) const
{
    int table = tone ? 3 : 4;
    if (index < 0 || !m_EffectTables[table] || index >= m_EffectTableCounts[table] || index >= 8)
        return CString();
    return CString(m_EffectTables[table][index].Name);
}

// False means that the display type is not handled here, and text is then left untouched. A
// handled type returns true even for a value out of range, with an empty or substitute text. The
// meaning of extra depends on the type: -1 adds the unit for 16 and 18, and for 50 it is the
// second argument of the style lookup.
bool CInstrumentQL::FormatParameterValue(int type, int value, int extra, CString* text)
{
    CString made;
    switch (type) {
    case 16: {
        static const char* const kNames[6] = {" 90", "150", "180", "300", "360", "600"};
        if (value >= 0 && value < 6)
            made = kNames[value];
        if (extra == -1)
            made += " Hz";
        break;
    }
    case 18: {
        static const char* const kNames[7] = {"1500", "2000", "3000", "4000", "6000", "8000", "12k"};
        if (value >= 0 && value < 7)
            made = kNames[value];
        if (extra == -1)
            made += " Hz";
        break;
    }
    case 38:
        // Values 0 to 3 become the letters A to D and the numbering starts again after them: 4
        // shows as 1 and 5 as 2.
        if (value >= 0 && value <= 3)
            made.Format("%c", 'A' + value);
        else
            made.Format("%d", value - 3);
        break;
    case 42:
        made = value < 0 ? CString("MFX disabled") : GetMfxTypeName(value);
        break;
    case 50: {
        STYLE_TYPE* style = GetStyle(value, extra);
        if (style)
            StyleGetName(style, &made);
        else
            made = "Unknown";
        break;
    }
    case 56:
        made = value != 0 ? "Poly" : "Mon.";
        break;
    case 73:
        made = value >= 0 && m_EffectTables[1] && value < m_EffectTableCounts[1] ? m_EffectTables[1][value].Name : "";
        break;
    case 74:
        made = GetChorusTypeName(true, value);
        break;
    case 75:
        made = GetReverbTypeName(false, value);
        break;
    case 76:
        made = GetChorusTypeName(false, value);
        break;
    default:
        return false;
    }
    if (text)
        *text = made;
    return true;
}

// Builds the whole script in memory and writes it in one go. Each internal style can be listed
// twice, once under its category and once under its time signature. The result is true only when
// the complete text was written and committed.
bool CInstrumentQL::ExportCubaseScript(const char* path)
{
    if (!path || !*path)
        return false;
    CString folder(path);
    int cut = folder.ReverseFind('/');
    // A path without a slash, or with its single slash at the start, has no folder to create and
    // skips this.
    if (cut > 0 && !DirectoryExists(folder.Left(cut)))
        CreateDirectoryTree(folder.Left(cut));
    AtomicFile file;
    if (!file.Open(path)) {
        LogWrite(LogCategory::Files, "Cannot write the style patch names to \"%s\"", path);
        return false;
    }
    CString text;
    text += "[cubase parse file]\n";
    text += "[parser version 0001]\n";
    text += "[comment]Cubase Patchname Scriptfile\n";
    text += "[creators first name] MIRUVO\n";
    text += "[creators last name] VEXA\n";
    text.AppendFormat("[device manufacturer] %s\n", m_MakerName.GetString());
    text.AppendFormat("[device name] %s\n", m_ModelName.GetString());
    text.AppendFormat("[script name] %s\n", m_ModelName.GetString());
    text += "[script version] version 1.0\n\n";
    text += "[define patchnames]\n";
    text += "\n[mode] Tones\n\n";
    auto line = [&text](const STYLE_TYPE* style) {
        // Bank numbers are padded to three places and the program field is fixed at 0: MSB 85 with
        // LSB 7 gives "[p2,   0,  85,   7]" and the name.
        text.AppendFormat("\n[p2,   0, %3d, %3d] %s", style->BankMSB, style->BankLSB, style->Name);
    };
    const int count = m_StyleCounts[STYLE_KIND_INTERNAL];
    // The heading is written before the styles are searched, so a category without styles still
    // appears in the script.
    for (int category = 0; category < STYLE_CATEGORY_COUNT; ++category) {
        text.AppendFormat("\n\n[g1] %s", STYLE_CATEGORY[category].Name);
        for (int i = 0; i < count; ++i)
            if (m_Styles[STYLE_KIND_INTERNAL][i]->Category == category)
                line(m_Styles[STYLE_KIND_INTERNAL][i]);
    }
    for (int signature = 0; signature < 7; ++signature) {
        int numerator = 0, denominator = 0;
        // A nonzero result means the index has no time signature, so no group is written for it.
        // Styles in a measure not covered by these seven indexes are listed under their category
        // alone.
        if (IndexToTimeSignature(signature, &numerator, &denominator) != 0)
            continue;
        text.AppendFormat("\n\n[g1] Measure %d/%d", numerator, denominator);
        for (int i = 0; i < count; ++i) {
            const STYLE_TYPE* style = m_Styles[STYLE_KIND_INTERNAL][i];
            if (style->Numerator == numerator && style->Denominator == denominator)
                line(style);
        }
    }
    text += "\n[end]\n";
    const size_t length = static_cast<size_t>(text.GetLength());
    // The length check comes first, so Commit is not attempted after a short write.
    if (std::fwrite(text.GetString(), 1, length, file.Stream()) != length || !file.Commit()) {
        LogWrite(LogCategory::Files, "Cannot write the style patch names to \"%s\"", path);
        return false;
    }
    return true;
}

// A fixed place below the user data directory. ExportCubaseScript creates the Temp folder if it
// does not exist yet.
CString CInstrumentQL::StyleScriptPath()
{
    return UserDataDirectory() + "/Temp/CubasePatchNames Styles.txt";
}
