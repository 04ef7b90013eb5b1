// CInstrumentQL: the configuration send (group by group, as a job) and the configuration report,
// the report's style section, and the part parameters of one part.
#include "app/arranger/CInstrumentQL.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "app/arranger/CArrangerApplication.h"
#include "app/instruments/CInstrumentApplication.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/MessageTables.h"
#include "app/instruments/ParameterMessage.h"
#include "app/instruments/ParameterValueText.h"
#include "app/instruments/SysExAddressMaps.h"
#include "app/shared/OperationMode.h"
#include "platform/base/Log.h"
#include "platform/base/MessageBox.h"
#include "suite/MidiNames.h"

namespace {

// Turns the instrument's stored state into either a spaced-out stream of MIDI messages or a
// separator-delimited text report. One DWORD of group bits selects what goes out, and both paths
// walk the parts in the same fixed order. The entry point settles the mask first, asking the user
// when it is 0, and then either writes the report directly or passes the send to the job thread. A
// send covers parts, effects, arranger, style, mastering, setup and part switches in that order,
// and looks for a stop request between groups. The last functions handle the parameters of a
// single part, sending them or reporting them through the two entry tables near the top.
int Box(CInstrumentApplication* app, const char* text, UINT style)
{
    // Without an application object the framework's own message box is used, so the text still
    // reaches the user.
    return app ? app->ShowMessageBox(text, style) : AfxMessageBox(text, style);
}

// The GS offsets of a part's fine tune (two nibbles) and mono/poly switch.
constexpr int kGsFineTune = 0x17;
constexpr int kGsMonoPoly = 0x13;
// The tone reverb's and tone chorus's switches (01 00 00 xx).
constexpr int kToneReverbSwitch = 0x37;
constexpr int kToneChorusSwitch = 0x36;

// The part order of a full send: UP 1, UP 2, UP 3, LWR, LW 2, MBS, FULL, DRUMS, BASS, ACC 1 to 6.
constexpr int kSendOrder[15] = {16, 17, 20, 18, 21, 19, 23, 9, 1, 0, 2, 4, 6, 7, 8};

// Of these numbers only 20, 21 and 23 occur in kSendOrder. The others matter when a caller asks
// for one particular part, because a send accepts part numbers outside that list.
bool SkippedInStyleMode(int part)
{
    return part == 3 || part == 5 || (part >= 10 && part <= 15) || part == 20 || part == 21 || part == 23;
}

// The part parameters a part sends (56) and the rows of the report (58), as Controller4Parts
// entries.
constexpr int kParameterSendOrder[56] = {128, 0,   32,  7,   11,  10,  91,  93,  130, 129, 131, 134, 165, 167,
                                         164, 166, 163, 71,  74,  73,  75,  72,  76,  77,  78,  162, 5,   65,
                                         135, 154, 156, 155, 158, 157, 159, 161, 160, 138, 139, 140, 141, 142,
                                         143, 137, 132, 133, 145, 146, 148, 147, 150, 151, 153, 152, 149, 169};
// Holds the 56 entries of the send table plus 168 and 136, in a different order. Callers pass row
// numbers, so positions in the two tables are not interchangeable: entry 7 is row 8 here but
// position 3 in kParameterSendOrder. The length 58 is repeated as a literal in the loops below and
// must change with the table.
constexpr int kReportOrder[58] = {168, 165, 167, 164, 166, 128, 0,   32,  7,   11,  10,  91,  93,  130, 129,
                                  131, 134, 163, 71,  74,  73,  75,  72,  76,  77,  78,  162, 132, 133, 154,
                                  156, 155, 158, 157, 159, 161, 160, 139, 140, 141, 142, 143, 137, 5,   65,
                                  135, 136, 138, 145, 146, 148, 147, 150, 151, 153, 152, 149, 169};

// The message a tone part's page sends for a value that has no part message of its own: the fine
// tune and mono/poly in the part's GS block (the block and address given), the octave shift and the
// equalizer (its eight values at once) in its own block (the address byte given); false for any
// other entry, or without the address.
bool ToneSettingMessage(int entry, int block, int address, int own, PARAMETER_MESSAGE_TYPE* message)
{
    // Block 0 is the caller's sign that the part has no GS address. The two GS messages are then
    // refused, while those in the part's own block depend only on own being 0 or more.
    const bool gs = block != 0;
    const BYTE offset = Controller4Parts[entry].OwnAddress[3];
    // The message is filled in before the address is judged, so its content may be used only when
    // the result is true. For an entry handled by the default case it is not written at all.
    switch (entry) {
    case PART_PARAMETER_PITCH_FINE:
        *message = ParameterMessageMake(405, block, address, kGsFineTune);
        return gs;
    case PART_PARAMETER_MONO_POLY:
        *message = ParameterMessageMake(402, block, address, kGsMonoPoly);
        return gs;
    case PART_PARAMETER_OCTAVE_SHIFT:
        *message = ParameterMessageMake(351, OWN_PART_BLOCK, 0, own, offset);
        return own >= 0;
    case PART_PARAMETER_EQ_ENABLED:
        *message = ParameterMessageMake(PARAMETER_KIND_PART_EQUALIZER, OWN_PART_BLOCK, 0, own, offset);
        return own >= 0;
    default:
        return false;
    }
}

// The notices on the tone parts' equalizers and MFX assignment, and their "Send anyway" answer (the
// others: "Do not send", the box closed, or the notice no longer shown).
constexpr int kNoticeToneEqualizers = 0;
constexpr int kNoticeToneOutput = 1;
constexpr int kSendAnyway = 1;

const char* OnOff(int value)
{
    return value ? "On" : "Off";
}

} // namespace

// Adapter for callers that pass plain ints. The argument order differs from the overload it calls:
// app comes last here but before the output kind there. Any nonzero option becomes noMastering.
int CInstrumentQL::SendConfiguration(int mask, int part, int effectType, int styleMode, int outputKind, FILE* file,
                                     int option, CInstrumentApplication* app)
{
    return SendConfiguration(static_cast<DWORD>(mask), part, effectType, styleMode, app, outputKind, file, option != 0)
               ? 1
               : 0;
}

// True means the request was accepted, not that the instrument received anything: it is also
// returned when the user cancels the dialog and when the work has been given to RunJob. False
// comes from an unknown output kind, a report without a file, or a report that hit a write error.
bool CInstrumentQL::SendConfiguration(DWORD mask, int part, int effectType, int styleMode, CInstrumentApplication* app,
                                      int outputKind, FILE* file, bool noMastering)
{
    if (outputKind != 0 && outputKind != 1) {
        Box(app, "Configuration Output not possible", MB_OK | MB_ICONERROR);
        return false;
    }
    if (outputKind == 1 && !file)
        return false;
    // Decided before any bit is cleared, so a full send still shows its progress when a mastering
    // section is switched off and its bit is removed below.
    bool withProgress = mask == QL_SEND_ALL;
    if (mask == 0) {
        mask = QL_SEND_DIALOG_DEFAULT;
        {
            // The inner scope ends the lock before the dialog opens, so the data is not held while
            // the user decides. Clearing the bits here makes the dialog start without mastering
            // sections that are off.
            auto data = LockData();
            if (!m_MasteringEqualizer.SectionSwitch)
                mask &= ~QL_SEND_MASTERING_EQUALIZER;
            if (!m_MasteringCompressor.SectionSwitch)
                mask &= ~QL_SEND_MASTERING_COMPRESSOR;
        }
        // The dialog edits the mask in place. A cancel is a valid outcome and not an error, hence
        // true.
        if (!ArrangerApplication(app).ShowTransferSettingsDialog(this, &mask))
            return true;
        withProgress = true;
    }
    {
        // Checked again because the dialog may have set the bits once more, and because a nonzero
        // mask from the caller has not been through the first check.
        auto data = LockData();
        if (!m_MasteringEqualizer.SectionSwitch)
            mask &= ~QL_SEND_MASTERING_EQUALIZER;
        if (!m_MasteringCompressor.SectionSwitch)
            mask &= ~QL_SEND_MASTERING_COMPRESSOR;
    }
    // The report is finished when this returns, on the calling thread and without the notices
    // below. The file stays the caller's to close.
    if (outputKind == 1)
        return WriteConfigurationReport(mask, part, effectType, styleMode, app, file, noMastering);

    // The notices are answered here, before the job: their group goes only with "Send anyway".
    if (app && !IsJobThread()) {
        int bits = styleMode ? 4 : 2;
        if ((mask & QL_SEND_TONE_EQUALIZERS) && app->ShowNotice(kNoticeToneEqualizers, bits, m_TypeId) != kSendAnyway)
            mask &= ~QL_SEND_TONE_EQUALIZERS;
        if ((mask & QL_SEND_TONE_OUTPUT) && app->ShowNotice(kNoticeToneOutput, bits, m_TypeId) != kSendAnyway)
            mask &= ~QL_SEND_TONE_OUTPUT;
    }
    // On the job thread the send runs inline and is complete on return. The notices were not shown
    // in that case, so their bits stay as the caller set them.
    if (IsJobThread()) {
        RunConfigurationSend(mask, part, effectType, styleMode, app, withProgress, noMastering);
        return true;
    }
    // The lambda captures this and app as plain pointers, so both objects must outlive the job.
    // The mask is copied in its final form, after the notices have been answered.
    RunJob([this, mask, part, effectType, styleMode, app, withProgress, noMastering] {
        RunConfigurationSend(mask, part, effectType, styleMode, app, withProgress, noMastering);
    }, "Send configuration");
    return true;
}

// Must run on the job thread. A stop request is tested before each part and before each group, so
// a group that has already begun is not interrupted by this function.
void CInstrumentQL::RunConfigurationSend(DWORD mask, int part, int effectType, int styleMode, CInstrumentApplication* app,
                                         bool withProgress, bool noMastering)
{
    const bool progress = withProgress && app;
    CArrangerApplication& arrangerApp = ArrangerApplication(app);
    int step = 0;
    // Fixed before it is known which parts and groups will be sent, while step counts only those
    // actually reached. The bar may therefore stand short of the end until the final call sets it
    // to total.
    const int total = m_PartCount + 7;
    auto line = [&](const char* text) {
        if (progress)
            arrangerApp.AddTransferLogLine(text);
    };
    auto stepOn = [&] {
        if (progress)
            arrangerApp.StepTransferProgress(++step, total);
    };
    auto lineAndMarker = [&](const char* text) {
        line(text);
        Marker(app, text);
    };
    // An effectType of -1 accepts any unit, another value only the unit with that code. Just the
    // MFX groups ask this; reverb and chorus go out whatever effectType says.
    auto wanted = [effectType](int code) { return effectType == -1 || effectType == code; };

    Separator(app);
    Marker(app, "Sending Configuration to Instrument");
    if (progress) {
        arrangerApp.ShowTransferDialog(true, false, false);
        line("Start sending the configuration via MIDI");
    }
    Marker(app, "Start sending the configuration via MIDI");

    // 3. The parts.
    std::vector<int> parts;
    // A single requested part is not compared with kSendOrder, so part 22, for example, can be
    // sent although a full send never visits it.
    if (part == -1)
        parts.assign(std::begin(kSendOrder), std::end(kSendOrder));
    else
        parts.push_back(part);
    for (int p : parts) {
        if (IsJobStopping())
            return;
        // The existence test has to come first, because m_Parts[p] is dereferenced further down.
        if (!PartExists(p) || (styleMode && SkippedInStyleMode(p)))
            continue;
        // Tone parts and the other parts have separate group bits, so one loop serves both and a
        // mask can select either set alone.
        bool tone = IsTonePart(p, m_PartCount, nullptr);
        if (!(mask & (tone ? QL_SEND_TONE_SETTINGS : QL_SEND_SONG_SETTINGS)))
            continue;
        CInstrumentPart* object = m_Parts[p];
        if (object->m_Kind == PART_KIND_OTHER)
            continue;  // not used in this operation mode: nothing to send
        CString name, text;
        GetPartName(p, OPERATION_MODE_STYLES_INSTRUMENT, nullptr, &name);
        text.Format("Transfer Settings of %s", name.GetString());
        line(text);
        stepOn();
        Marker(app, text);
        // The null file and output kind 0 request a send, sub part -1 the part as a whole, and row
        // -1 no particular parameter. The report below calls the same method with its file, kind 1
        // and a row number.
        if (!object->SendSettings(app, nullptr, this, -1, 0, -1, static_cast<int>(mask))) {
            LogWrite(LogCategory::Midi, "%s %s: the settings of %s could not be sent; the part send ends",
                     m_MakerName.GetString(), m_ModelName.GetString(), name.GetString());
            // Leaves only the part loop. The effect, arranger, style and remaining groups below
            // are still sent.
            break;
        }
    }

    // 4. MFX of the tone parts.
    if ((mask & QL_SEND_TONE_MFX) && !IsJobStopping()) {
        Separator(app);
        lineAndMarker("Transfer Settings of MFX (Tone Parts)");
        Separator(app);
        if (wanted(QL_CODE_MFX_1))
            SendMfx(QL_CODE_MFX_1, -1, true, true, true, app, 0, nullptr);
        Pause(250);
        // The second tone MFX is sent to one instrument type only; the report applies the same
        // condition, so the two must be changed together.
        if (m_TypeId == INSTRUMENT_QL_6 && wanted(QL_CODE_MFX_2))
            SendMfx(QL_CODE_MFX_2, -1, true, true, true, app, 0, nullptr);
        stepOn();
        Pause(250);
    }
    // 5. MFX of the song and style parts.
    if ((mask & QL_SEND_SONG_MFX) && !styleMode && !IsJobStopping()) {
        Separator(app);
        lineAndMarker("Transfer Settings of MFX (Song Parts)");
        Separator(app);
        if (wanted(QL_CODE_MFX_A)) {
            SendMfx(QL_CODE_MFX_A, -1, true, true, true, app, 0, nullptr);
            Pause(250);
        }
        if (wanted(QL_CODE_MFX_B)) {
            SendMfx(QL_CODE_MFX_B, -1, true, true, true, app, 0, nullptr);
            Pause(250);
        }
        // Song MFX C is left out for INSTRUMENT_QL_3, as it is in the report.
        if (m_TypeId != INSTRUMENT_QL_3 && wanted(QL_CODE_MFX_C))
            SendMfx(QL_CODE_MFX_C, -1, true, true, true, app, 0, nullptr);
        stepOn();
        Pause(250);
    }
    // 6, 7. Reverb and chorus.
    if ((mask & QL_SEND_TONE_REVERB_CHORUS) && !IsJobStopping()) {
        lineAndMarker("Transfer Settings of Reverb and Chorus (Tone Parts)");
        Separator(app);
        // Their switches as the effect boxes send them.
        for (const auto& [unit, address] : {std::pair{QL_UNIT_TONE_REVERB, kToneReverbSwitch},
                                            std::pair{QL_UNIT_TONE_CHORUS, kToneChorusSwitch}}) {
            // The three -1 arguments of the call below take the places of part, sub part and
            // entry, since these switches belong to no part. The value is 1 or 0 from the unit's
            // m_Valid, and both switches go out before the reverb and chorus parameters.
            PARAMETER_MESSAGE_TYPE on = ParameterMessageMake(376, 1, 0, 0, address);
            SendPartParameterFull(-1, -1, -1, GetEffectUnit(unit).m_Valid ? 1 : 0, nullptr, &on, app);
        }
        SendReverbChorus(QL_CODE_TONE_REVERB, true, true, app, 0, nullptr);
        SendReverbChorus(QL_CODE_TONE_CHORUS, true, true, app, 0, nullptr);
        stepOn();
        Pause(250);
    }
    if ((mask & QL_SEND_SONG_REVERB_CHORUS) && !styleMode && !IsJobStopping()) {
        lineAndMarker("Transfer Settings of Reverb and Chorus (Song Parts)");
        Separator(app);
        SendReverbChorus(QL_CODE_SONG_REVERB, true, true, app, 0, nullptr);
        SendReverbChorus(QL_CODE_SONG_CHORUS, true, true, app, 0, nullptr);
        stepOn();
        Pause(250);
    }
    // One snapshot serves the arranger and style groups, so both describe the same moment. It is
    // taken after the parts and effects have gone out, so changes made during that time are
    // included.
    const ARRANGER_CONTROL_VALUES control = GetControlValues();
    // 8. Arranger settings.
    if ((mask & QL_SEND_ARRANGER) && !IsJobStopping()) {
        lineAndMarker("Transfer Settings of Arranger");
        Pause(250);
        // Each command needs its own bit in addition to QL_SEND_ARRANGER. Only the first two of
        // the twelve values are set and the rest stay 0.
        auto command = [&](DWORD bit, int d0, int d1) {
            if (!(mask & bit))
                return;
            int data[12] = {};
            data[0] = d0;
            data[1] = d1;
            SendArrangerMessage(3, data, 0x51, app);
        };
        command(0x10000, 0, 0);
        command(0x20000, 8, control.BassInversion ? 1 : 0);
        // The variation is stored from 0 and sent from 1: a stored 2 with automatic fill-in gives
        // the pair 3, 1.
        command(0x40000, control.Variation + 1, control.FillInAuto ? 1 : 0);
        command(0x200000, 9, control.ArrangerMode);
        // Start/stop wins over plain start: 2 when SyncStartStop is set, otherwise 1 for
        // SyncStart, otherwise 0.
        command(0x400000, 12, control.SyncStartStop ? 2 : control.SyncStart ? 1 : 0);
        command(0x80000, 5, 0);
        command(0x100000, 6, 0);
        Pause(250);
        // Follows only when at least one of the two commands with bits 0x80000 and 0x100000 was
        // requested. The minimum length keeps index 8 and the checksum position inside the
        // message: with 12 bytes the checksum sits at index 10.
        if ((mask & (0x80000 | 0x100000)) && m_CheckMessage.Length >= 12 && GetOutputThread()) {
            MIDI_MESSAGE check;
            // Works on a copy, so the stored check message stays as it was. Byte 8 has to be
            // changed before the checksum is computed, or the checksum would belong to the old
            // content.
            MidiMessageCopy(&check, &m_CheckMessage);
            check.Data[8] = 3;
            check.Data[check.Length - 2] = static_cast<BYTE>(ComputeZorvanChecksum(&check, 5));
            SendMessage(&check, -100, -1, -1, 0);
        }
        stepOn();
        Separator(app);
    }
    // 9. Tempo and style.
    if ((mask & QL_SEND_STYLES) && !IsJobStopping()) {
        line("Transfer Settings of Style");
        Separator(app);
        if (mask & QL_SEND_TEMPO) {
            int data[12] = {};
            data[0] = 13;
            // MIDI data bytes carry 7 bits, so the tempo is split into a high and a low part: 140
            // becomes 1 and 12, and 120 becomes 0 and 120.
            data[1] = control.Tempo / 128;
            data[2] = control.Tempo % 128;
            SendArrangerMessage(3, data, 0x51, app);
        }
        if (mask & QL_SEND_STYLE_SELECTION) {
            int data[12] = {};
            if (control.SelectedKind == STYLE_KIND_INTERNAL) {
                // The style pointer is used only under the lock, and its numbers are copied into
                // data before the lock ends and the message is sent. If no style is found, the
                // zeros remain and are sent.
                auto lock = LockData();
                if (const STYLE_TYPE* style = GetStyle(control.SelectedIndex, STYLE_KIND_INTERNAL)) {
                    data[0] = style->BankLSB;
                    data[1] = style->BankMSB;
                    data[2] = style->BankLSB;
                    data[3] = control.Variation;
                }
            } else if (control.SelectedKind == STYLE_KIND_EXTERNAL) {
                // An external style is not identified by its index: whichever one is selected,
                // these same three values are sent.
                data[0] = 0x00;
                data[1] = 0x7A;
                data[2] = 0x40;
            }
            SendArrangerMessage(1, data, 0x51, app);
        }
        stepOn();
        Separator(app);
        Pause(250);
    }
    // 10, 11. Mastering.
    if ((mask & QL_SEND_MASTERING_EQUALIZER) && !noMastering && !IsJobStopping()) {
        lineAndMarker("Transfer Mastering Equalizer (Tone Parts) ");
        MasteringEqualizerSend(this, app);
        stepOn();
        Pause(250);
    }
    if ((mask & QL_SEND_MASTERING_COMPRESSOR) && !noMastering && !IsJobStopping()) {
        lineAndMarker("Transfer Mastering Compressor (Tone Parts) ");
        MasteringCompressorSend(this, app);
        stepOn();
        Pause(250);
    }
    // 12. Setup.
    if ((mask & QL_SEND_SETUP) && !noMastering && !IsJobStopping()) {
        // noMastering holds back this group as well as the equalizer and compressor. The values
        // are read once, so the messages below agree with each other.
        const ARRANGER_SETUP_VALUES setup = GetSetupValues();
        // Builds a message that belongs to no part from a kind and four address numbers. ValueWord
        // is set after the message is made, because ParameterMessageMake is not given it here.
        auto send = [&](int kind, int v1, int v2, int v3, int v4, int value) {
            PARAMETER_MESSAGE_TYPE message = ParameterMessageMake(kind, v1, v2, v3, v4);
            message.ValueWord = 569;
            SendPartParameterFull(-1, -1, -1, value, nullptr, &message, app);
        };
        Separator(app);
        lineAndMarker("Transfer Setup Settings (Master Volume, Tune, Transpose)");
        // The numbers are decimal forms of GS addresses: 64, 0, 4 is 40 00 04, the master volume.
        // Tune at 40 00 00 and key shift at 40 00 05 follow. The mask limits the volume to the 0
        // to 127 that a data byte can hold.
        send(401, 64, 0, 4, 0, setup.MasterVolume & 0x7F);
        Pause(250);
        send(403, 64, 0, 0, 0, setup.MasterTune);
        send(401, 64, 0, 5, 0, setup.Transpose);
        Pause(250);
        Marker(app, "Tone Control Mode");
        send(349, 2, 0, 0, 36, setup.ToneControlMode);
        // The four tone controllers are sent only in mode 1, after the mode itself. They take
        // consecutive addresses 74 to 77, and the system controllers below take 32 to 35 in any
        // mode.
        if (setup.ToneControlMode == 1) {
            Pause(250);
            Separator(app);
            Marker(app, "Tone Controller");
            for (int i = 0; i < 4; ++i)
                send(349, 24, 0, 0, 74 + i, setup.ToneControllers[i]);
            Pause(250);
        }
        Separator(app);
        for (int i = 0; i < 4; ++i)
            send(349, 2, 0, 0, 32 + i, setup.SystemControllers[i]);
        stepOn();
    }
    // 13. Part switches.
    if ((mask & QL_SEND_PART_SWITCHES) && !IsJobStopping()) {
        Separator(app);
        SendPartSwitches(413, app);
        Separator(app);
        Pause(250);
    }
    // 14. End.
    if (progress) {
        arrangerApp.StepTransferProgress(total, total);
        arrangerApp.ShowTransferDialog(false, false, false);
    }
    Marker(app, "Configuration sent via MIDI. Job done.");
}

// ---- Report -------------------------------------------------------------------------------------

bool CInstrumentQL::WriteConfigurationReport(DWORD mask, int part, int effectType, int styleMode,
                                             CInstrumentApplication* app, FILE* file, bool noMastering)
{
    if (!file)
        return false;
    // Columns are made purely by this character, so each row has to print as many separators as
    // its header, even for empty cells.
    const char s = app ? app->GetReportSeparator() : ';';
    const int mode = app ? app->GetOperationMode() : OPERATION_MODE_STYLES_INSTRUMENT;
    const bool progress = mask == QL_SEND_ALL && app;
    auto wanted = [effectType](int code) { return effectType == -1 || effectType == code; };

    // 1. Parts.
    std::vector<int> parts;
    // Filters the send order instead of taking the requested part directly, so a part outside
    // those 15 gives no part tables at all. Every table below loops over this same vector, which
    // keeps names and values in matching columns.
    for (int p : kSendOrder) {
        if (part != -1 && p != part)
            continue;
        if (!PartExists(p) || (styleMode && SkippedInStyleMode(p)))
            continue;
        bool tone = IsTonePart(p, m_PartCount, nullptr);
        if (mask & (tone ? QL_SEND_TONE_SETTINGS : QL_SEND_SONG_SETTINGS))
            parts.push_back(p);
    }
    if (!parts.empty()) {
        int subParts = 0;
        for (int p : parts)
            subParts = std::max(subParts, GetSubPartCount(p));
        // Pass -1 writes the table of whole parts, and each later pass the table of one sub part.
        // With sub part counts 0, 4 and 2 the tables are PARTS and SUBPARTS 1 to 4, and the third
        // part reads as not used in the last two.
        for (int i = -1; i < subParts; ++i) {
            if (i < 0)
                std::fprintf(file, "\n\nPARTS");
            else
                std::fprintf(file, "\n\nSUBPARTS %d", i + 1);
            if (i < 0) {
                std::fprintf(file, "\n%c Parts %c%c", s, s, s);
                for (int p : parts) {
                    CString name;
                    GetPartName(p, mode, &name);
                    std::fprintf(file, "%c %s", s, name.GetString());
                }
                std::fprintf(file, "\n%c Enabled Type of Part %c%c M ", s, s, s);
                for (int p : parts) {
                    CInstrumentPart* object = m_Parts[p];
                    const char* type = "Disabled";
                    // A part counts as enabled only if reception is on for its own kind.
                    // Otherwise, and for PART_KIND_OTHER, the text stays at Disabled.
                    if (object->m_Kind == PART_KIND_SONG && object->IsRxEnabled(PART_KIND_SONG))
                        type = IsStylePart(p) && mode == OPERATION_MODE_STYLES_THRU ? "Style/Song Part" : "Song Part";
                    else if ((object->m_Kind == PART_KIND_STYLE || object->m_Kind == PART_KIND_TONE) &&
                             object->IsRxEnabled(object->m_Kind))
                        type = "Style/Tone Part";
                    std::fprintf(file, "%c%s", s, type);
                }
                std::fprintf(file, "\n%c MIDI Rx Channel %c%c M ", s, s, s);
                // Channels are stored from 0 and printed from 1.
                for (int p : parts)
                    std::fprintf(file, "%c %d", s, m_Parts[p]->GetRxChannel() + 1);
            }
            std::fprintf(file, "\n%c Tone %c%c P M ", s, s, s);
            for (int p : parts) {
                int count = GetSubPartCount(p);
                if (i < 0 && count > 0) {
                    std::fprintf(file, "%c -- sub parts --", s);
                } else if (i >= 0 && count == 0) {
                    std::fprintf(file, "%c-- not used --", s);
                } else if (i >= count) {
                    std::fprintf(file, "%c -- not used -- ", s);
                } else {
                    // In the first table only parts without sub parts get here, with i still at
                    // -1, which requests the tone of the part itself. In later tables i is a valid
                    // sub part index.
                    SOUND_TYPE* sound = m_Parts[p]->GetSoundName(i, nullptr);
                    std::fprintf(file, "%c %s ", s, sound ? sound->Name : "not defined");
                }
            }
            for (int row = 0; row < 58; ++row) {
                const int entry = kReportOrder[row];
                CString name = PartControllerGetName(entry);
                std::fprintf(file, "\n %c %c %c %s", s, s, s, name.GetString());
                // Entries up to 127 are the MIDI controller numbers themselves, so entry 7 prints
                // as CC 07. Higher entries have no controller number and print two separators to
                // keep the column count.
                if (entry > 127)
                    std::fprintf(file, "%c%c", s, s);
                else
                    std::fprintf(file, "%c (CC %02d) %c", s, entry, s);
                for (int p : parts) {
                    int count = GetSubPartCount(p);
                    // A part's values appear either in the first table or in the sub part tables,
                    // never in both. A cell without a value still prints its separator, or the
                    // parts to its right would move one column.
                    bool cell = i < 0 ? count == 0 : i < count;
                    if (!cell) {
                        std::fprintf(file, "%c", s);
                        continue;
                    }
                    // Passes the row number and not the entry, because the report side looks up
                    // kReportOrder by row.
                    m_Parts[p]->SendSettings(app, file, this, i, 1, row, static_cast<int>(mask));
                }
            }
            if (progress) {
                for (int p : parts) {
                    CString name, text;
                    GetPartName(p, OPERATION_MODE_STYLES_INSTRUMENT, nullptr, &name);
                    if (i < 0)
                        text.Format("Write Settings of %s", name.GetString());
                    else
                        text.Format("Write Settings of %s (Sub %d)", name.GetString(), i + 1);
                    ArrangerApplication(app).AddTransferLogLine(text);
                }
            }
        }
    }
    // 2. Effects.
    if (mask & QL_SEND_TONE_MFX) {
        std::fprintf(file, "\n\nEFFECTS %c (TONE PARTS)", s);
        std::fprintf(file, "\n%cMFX (Tone Parts)", s);
        // Output kind 1 with the file makes the same effect methods write text, where the send
        // passes kind 0 and a null file.
        if (wanted(QL_CODE_MFX_1))
            SendMfx(QL_CODE_MFX_1, -1, true, true, true, app, 1, file);
        if (m_TypeId == INSTRUMENT_QL_6 && wanted(QL_CODE_MFX_2))
            SendMfx(QL_CODE_MFX_2, -1, true, true, true, app, 1, file);
    }
    if ((mask & QL_SEND_SONG_MFX) && !styleMode) {
        std::fprintf(file, "\n\nEFFECTS %c (SONG AND STYLE PARTS)", s);
        std::fprintf(file, "\n\n%cMFX (Song & Style Parts)", s);
        for (int code : {QL_CODE_MFX_A, QL_CODE_MFX_B, QL_CODE_MFX_C}) {
            if (code == QL_CODE_MFX_C && m_TypeId == INSTRUMENT_QL_3)
                continue;
            if (wanted(code))
                SendMfx(code, -1, true, true, true, app, 1, file);
        }
    }
    if (mask & QL_SEND_TONE_REVERB_CHORUS) {
        std::fprintf(file, "\n\n%cREVERB & CHORUS (Tone Parts)", s);
        SendReverbChorus(QL_CODE_TONE_REVERB, true, true, app, 1, file);
        SendReverbChorus(QL_CODE_TONE_CHORUS, true, true, app, 1, file);
    }
    if ((mask & QL_SEND_SONG_REVERB_CHORUS) && !styleMode) {
        std::fprintf(file, "\n\n\n%cREVERB & CHORUS (Song & Style Parts)", s);
        SendReverbChorus(QL_CODE_SONG_REVERB, true, true, app, 1, file);
        SendReverbChorus(QL_CODE_SONG_CHORUS, true, true, app, 1, file);
    }
    // 3. Style control.
    if (mask & 0x0FFF0000)
        SendStyleControl(app, file);
    // 4. Setup.
    if ((mask & QL_SEND_SETUP) && !noMastering) {
        const ARRANGER_SETUP_VALUES setup = GetSetupValues();
        // One string is reused for the formatted values, so each must be printed before the next
        // FormatParameterValue call.
        CString text, second;
        std::fprintf(file, "\n\nSETUP");
        std::fprintf(file, "\n%cMaster%c%cVolume%cTune", s, s, s, s);
        std::fprintf(file, "\n%c%c%c %d", s, s, s, setup.MasterVolume);
        ::FormatParameterValue(this, 77, setup.MasterTune, 0, &text);
        std::fprintf(file, "%c %s", s, text.GetString());
        std::fprintf(file, "\n%cTranspose%c%cSemitones%cMode", s, s, s, s);
        ::FormatParameterValue(this, 64, setup.Transpose, 0, &text);
        std::fprintf(file, "\n%c %c %c %s", s, s, s, text.GetString());
        ::FormatParameterValue(this, 45, setup.TransposeMode, 0, &text);
        std::fprintf(file, "%c %s", s, text.GetString());
        std::fprintf(file, "\n\n%cHarmovia%c%c", s, s, s);
        if (setup.HarmonyStatus) {
            // The level is controller 7 of part 22. Its existence is checked before the pointer is
            // used, and without that part the level prints as 0.
            int volume = PartExists(22) ? m_Parts[22]->GetControllerValue(7, -1, nullptr, false) : 0;
            ::FormatParameterValue(this, 44, setup.HarmonyType, 0, &text);
            std::fprintf(file, "Status%cType%cLevel%cThreshold", s, s, s);
            std::fprintf(file, "\n%c %c %c ON %c%s%c%d%c%d\n", s, s, s, s, text.GetString(), s, volume, s,
                         setup.HarmonyThreshold);
        } else {
            std::fprintf(file, "OFF");
        }
        std::fprintf(file, "\n%cSplit%c%c", s, s, s);
        if (setup.SplitOn) {
            ::FormatParameterValue(this, 46, setup.SplitNote, 0, &text);
            std::fprintf(file, "Status%cKey%cLWR Hold", s, s);
            std::fprintf(file, "\n%c %c %c ON %c%s%c%s\n", s, s, s, s, text.GetString(), s, OnOff(setup.HoldLeft));
        } else {
            std::fprintf(file, "OFF");
        }
        std::fprintf(file, "\n\n%cControllers%cTone Mode", s, s);
        ::FormatParameterValue(this, 63, setup.ToneControlMode, 0, &text);
        std::fprintf(file, "%c %s", s, text.GetString());
        if (setup.ToneControlMode == 1) {
            std::fprintf(file, "\n%c%c%c%cCtrl 1%cCtrl 2%cCtrl 3%cCtrl 4", s, s, s, s, s, s, s);
            std::fprintf(file, "\n%c%c%cTones", s, s, s);
            for (int controller : setup.ToneControllers) {
                ::FormatParameterValue(this, 62, controller, 0, &text);
                std::fprintf(file, "%c%s%c", s, text.GetString(), s);
            }
        }
        std::fprintf(file, "\n%c%cSystem", s, s);
        for (int controller : setup.SystemControllers) {
            ::FormatParameterValue(this, 61, controller, 0, &text);
            std::fprintf(file, "%c%s%c", s, text.GetString(), s);
        }
    }
    std::fprintf(file, "\n");
    // The individual prints are not checked, because the stream's error flag stays set once a
    // write has failed. Text still in the buffer is not covered: a failure while the caller
    // flushes or closes the file shows up only there.
    return std::ferror(file) == 0;
}

// Sends nothing, despite its name: it writes the style and arranger section of the report, and
// returns at once without a file.
void CInstrumentQL::SendStyleControl(CInstrumentApplication* app, FILE* file)
{
    if (!file)
        return;
    const char s = app ? app->GetReportSeparator() : ';';
    const ARRANGER_CONTROL_VALUES c = GetControlValues();
    const ARRANGER_SETUP_VALUES setup = GetSetupValues();
    CString styleName("Unknown"), stylePath;
    {
        // Name and path are taken into local strings while the lock is held, so the printing below
        // needs no lock. A negative kind or a missing style leaves the name as Unknown and the
        // path empty.
        auto data = LockData();
        if (const STYLE_TYPE* style = c.SelectedKind >= 0 ? GetStyle(c.SelectedIndex, c.SelectedKind) : nullptr) {
            StyleGetName(style, &styleName);
            StyleGetPath(style, &stylePath);
        }
    }
    std::fprintf(file, "\nSTYLE / ARRANGER%c%c%c", s, s, s);
    if (c.SelectedKind > STYLE_KIND_INTERNAL)
        std::fprintf(file, "%s/%s", stylePath.GetString(), styleName.GetString());
    std::fprintf(file, "\n%cCtrl via MIDI%cpossible%c Parameter %c", s, s, s, s);
    std::fprintf(file,
                 "Style %c Intern/USB%c Tempo %c Variation %c Intro %c Ending %c Sync Start %c Fil-In Auto %c "
                 "Fill-In Half Bar %c",
                 s, s, s, s, s, s, s, s, s);
    const char* source = c.SelectedKind == 0   ? "Internal     "
                         : c.SelectedKind == 1 ? "USB (Ext.)   "
                         : c.SelectedKind == 2 ? "USB (Perform)"
                                               : "Unknown";
    // The values printed here and in the next three calls must keep the order of the nine headings
    // above. The variation is stored from 0, so a stored 3 prints as 4.
    std::fprintf(file, "\n%c%c%cValue%c %s %c %s %c %d %c %d %c %s %c %s %c", s, s, s, s, styleName.GetString(), s,
                 source, s, c.Tempo, s, c.Variation + 1, s, OnOff(c.IntroArmed), s, OnOff(c.EndingArmed), s);
    std::fprintf(file, "%s %c", c.SyncStartStop ? "Start/Stop" : c.SyncStart ? "Start" : "Off", s);
    std::fprintf(file, "%s %c", OnOff(c.FillInAuto), s);
    std::fprintf(file, "%s %c", OnOff(c.FillInHalfBar), s);
    std::fprintf(file, "\n\n%cCtrl via MIDI%cimpossible%cParameter%c", s, s, s, s);
    std::fprintf(file,
                 "Arranger Mode %c Hold Arranger %c Bass Invers %c Split %c Split Note %c Hold Left %c "
                 "Fill-In Ritardando %c Tempo Ritard. Fill %c Tempo Ritardando %c Tempo CPT ",
                 s, s, s, s, s, s, s, s, s);
    std::fprintf(file, "\n%c%c%c Value %c", s, s, s, s);
    // The range test guards the name table. A mode outside it prints dashes, so the following
    // columns stay in place.
    if (c.ArrangerMode >= 0 && c.ArrangerMode < ARRANGER_MODE_NAMES)
        std::fprintf(file, "%s %c", ArrangerModeNames[c.ArrangerMode], s);
    else
        std::fprintf(file, " -------- %c", s);
    // Zeroed at the start, so it is a valid empty string until a name is written. The split note
    // is first copied to a byte because NoteGetName takes a pointer to one.
    char note[16] = {};
    const unsigned char splitNote = setup.SplitNote;
    NoteGetName(&splitNote, note);
    std::fprintf(file, "%s %c%s %c%s %c%s %c", OnOff(c.HoldArranger), s, OnOff(c.BassInversion), s,
                 OnOff(setup.SplitOn), s, note, s);
    std::fprintf(file, "%s %c%s %c", OnOff(setup.HoldLeft), s, OnOff(c.FillInRitardando), s);
    std::fprintf(file, "%d %c%d %c%d %c", c.TempoRitardandoFill, s, c.TempoRitardando, s, c.TempoChangeLength, s);
}

// ---- The part parameters of one part ------------------------------------------------------------

int CInstrumentQL::SendSinglePartParameter(CInstrumentPart* part, int subPart, int entry, int mode, FILE* report,
                                           DWORD groupMask, CInstrumentApplication* app)
{
    // Mode 1 reports a single row: entry is used as a row number of kReportOrder, and the value is
    // written even when the part mask is empty.
    if (mode == 1)
        return SendSinglePartParameter(part, -1, subPart, false, report, 1, entry, 0, false, groupMask, false, app);
    // Any other mode sends the part's whole parameter range. The entry argument is ignored, since
    // the send branch refuses a start of 0 or more, and the mask check is on.
    return SendSinglePartParameter(part, -1, subPart, false, nullptr, 0, -1, 0, true, groupMask, false, app);
}

// Returns 1 when the part or its table is missing, when a single value is to be sent, or when a
// report has no file; otherwise 0, even if a stop request cut the send short. partIndex counts
// only when part is null.
int CInstrumentQL::SendSinglePartParameter(CInstrumentPart* part, int partIndex, int subPart, bool mark, FILE* file,
                                           int outputKind, int start, int blankLines, bool checkMask, DWORD groupMask,
                                           bool valueOnly, CInstrumentApplication* app)
{
    CInstrumentPart* p = part ? part : (PartExists(partIndex) ? m_Parts[partIndex] : nullptr);
    PART_LUT* lut = p ? p->GetPartLut() : nullptr;
    if (!p || !lut)
        return 1;
    // Read from the part itself, since callers that pass a pointer may give -1 as partIndex, as
    // the overload above does.
    const int index = p->GetIndex();
    const bool tone = IsTonePart(index, m_PartCount, nullptr);
    if (outputKind == 0) {
        if (start >= 0) {
            Box(app, "Sending the value pf single parameter for each part is not supported", MB_OK | MB_ICONERROR);
            return 1;
        }
        // These are positions in kParameterSendOrder, not entries. A whole part starts at 3, past
        // entries 128, 0 and 32, of which 0 and 32 are the bank select controllers. A sub part
        // covers 5 to 11: entries 10, 91, 93, 130, 129, 131 and 134.
        int first = subPart >= 0 ? 5 : 3;
        int last = subPart >= 0 ? 11 : 55;
        bool hasSubParts = GetSubPartCount(index) > 0;
        int block = 0, address = 0;
        // A failed lookup is turned into block 0, the value ToneSettingMessage reads as no GS
        // address.
        if (tone && !GetPartAddress(index, nullptr, &block, &address))
            block = 0;
        const int own = PartToSystemAddressByte(index, OWN_PART_BLOCK);
        for (int k = first; k <= last; ++k) {
            if (IsJobStopping())
                break;
            // In the whole-part pass of a part with sub parts, positions 5 to 13 are passed over.
            if (subPart < 0 && hasSubParts && k >= 5 && k <= 13)
                continue;
            const int e = kParameterSendOrder[k];
            const PART_PARAMETER_TYPE& row = Controller4Parts[e];
            // A tone part's value that no part message carries goes as the part's pages send it;
            // the equalizer's eight values go in one message.
            PARAMETER_MESSAGE_TYPE toneMessage;
            bool toneOwn = false;
            if (tone) {
                // Relies on the equalizer entries being numbered consecutively after
                // PART_PARAMETER_EQ_ENABLED. Parts that are not tone parts still send them one by
                // one.
                if (e > PART_PARAMETER_EQ_ENABLED && e <= PART_PARAMETER_EQ_HIGH_GAIN)
                    continue;
                toneOwn = ToneSettingMessage(e, block, address, own, &toneMessage);
            }
            // Skips an entry that no part has in its mask, unless the tone part has a message of
            // its own for it. The test is for an empty mask, not for the bit of this part.
            if (checkMask && row.PartMaskP == 0 && !toneOwn)
                continue;
            int defined = 0;
            int value = p->GetControllerValue(e, subPart, &defined, false);
            // Style parts send only values that are defined, and entry 133 only when it differs
            // from 100: a defined 90 goes out, 100 does not. Other parts, and calls without the
            // mask check, send regardless.
            bool send = !IsStylePart(index) || !checkMask || (defined && (e != 133 || value != 100));
            if (!send)
                continue;
            // Maps the entry to its group bit, with one value for tone parts and another for the
            // rest: entry 156 needs 0x010 on a tone part and 0x1000 elsewhere. Entry 131 gets 0,
            // which matches no mask, so it is never sent here.
            DWORD bit;
            if (e < 129)
                bit = tone ? 0x001 : 0x100;
            else if (e == 129 || e == 130)
                bit = tone ? 0x002 : 0x200;
            else if (e == 131)
                bit = 0;
            else if (e >= 154 && e <= 161)
                bit = tone ? 0x010 : 0x1000;
            else
                bit = tone ? 0x001 : 0x100;
            if (!(groupMask & bit))
                continue;
            // The special tone message is sent as built above, without the mark flag. Other values
            // go through the common routine, where the null file and 0 mean send, as opposed to
            // the file and 1 in the report below.
            if (toneOwn)
                SendPartParameterFull(index, subPart, e, value, nullptr, &toneMessage, app);
            else
                ApplyAndMarkPartParameter(p, index, subPart, e, value, mark, app, nullptr, 0);
        }
        Pause(100);
    } else if (outputKind == 1) {
        if (!file)
            return 1;
        const char s = app ? app->GetReportSeparator() : ';';
        // A negative start covers the full table, while start 5 gives just row 5, which is entry
        // 128. A start of 58 or more leaves the loop empty.
        int from = start < 0 ? 0 : start;
        int to = start < 0 ? 58 : std::min(start + 1, 58);
        for (int row = from; row < to; ++row) {
            const int e = kReportOrder[row];
            const PART_PARAMETER_TYPE& parameter = Controller4Parts[e];
            for (int n = 0; n < blankLines; ++n)
                std::fprintf(file, "\n");
            std::fprintf(file, "%c", s);
            // Each bit of the two masks stands for one part index. The range test is needed
            // because shifting a 32-bit value by a negative amount or by 32 or more is undefined.
            if (index >= 0 && index < 32 && (parameter.PartMaskP >> index & 1u))
                std::fprintf(file, "P ");
            if (index >= 0 && index < 32 && (parameter.PartMaskM >> index & 1u))
                std::fprintf(file, "M");
            if (valueOnly)
                std::fprintf(file, " %c", s);
            else
                ApplyAndMarkPartParameter(p, index, subPart, e, 0, false, app, file, 1);
        }
    }
    // Depends only on the flag and not on whether a value was sent, and applies to both output
    // kinds. The overload above passes false, so its calls leave the change state alone.
    if (mark) {
        MarkPartChanged(index);
        SetRefreshFlag(tone ? QL_REFRESH_TONE_PARTS : QL_REFRESH_SUBPAGE_2, true);
        // Style parts request one more refresh, while a part that is neither style nor tone sets
        // m_Modified. A tone part that is not a style part does neither.
        if (IsStylePart(index))
            SetRefreshFlag(QL_REFRESH_STYLE_PARTS, true);
        else if (!tone)
            m_Modified.store(1);
    }
    return 0;
}

