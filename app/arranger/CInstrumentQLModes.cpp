// CInstrumentQL: the configuration per operation mode (part roles, per-channel settings, part
// lists, and the sends of a mode change as a job), its single sends (sound mode, Local Control,
// part Rx channels, part status), and the sequence of the MIDI-settings check.
#include "app/arranger/CInstrumentQL.h"

#include <memory>
#include <utility>
#include <vector>

#include "app/arranger/CArrangerApplication.h"
#include "app/instruments/CInputMIDI.h"
#include "app/instruments/CInstrumentApplication.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/PartLut.h"
#include "app/instruments/SysExAddressMaps.h"
#include "app/shared/CWorkspaceSettings.h"
#include "app/shared/OperationMode.h"
#include "app/shared/TaskState.h"
#include "platform/base/Log.h"
#include "platform/base/MessageBox.h"

namespace {

// A part's controller block (the aftertouch settings among them) follows its part block: address
// byte 2p for the part's 1p, where 21 and 22 are the part's chorus and reverb sends.
constexpr int kControllerBlockOffset = 0x10;

// Without an application object the text still reaches the user through AfxMessageBox, so callers
// need not check app.
int Box(CInstrumentApplication* app, const char* text, UINT style)
{
    return app ? app->ShowMessageBox(text, style) : AfxMessageBox(text, style);
}

// The per-channel defaults a mode change writes: MIDI THRU, patch handling, Local Control of the
// song parts, of the style and tone parts.
constexpr int kChannelDefaults[OperationModeCount][4] = {
    {0, 0, 0, 1},  // OPERATION_MODE_STYLES_INSTRUMENT
    {1, 1, 0, 0},  // OPERATION_MODE_STYLES_THRU
    {0, 1, 0, 1},  // OPERATION_MODE_STYLE_EDITOR
    {0, 0, 1, 0},  // OPERATION_MODE_SONGS_INSTRUMENT
    {1, 1, 0, 0},  // OPERATION_MODE_SONGS_THRU
    {0, 1, 1, 0},  // OPERATION_MODE_SONG_EDITOR
    {0, 0, 1, 0},  // OPERATION_MODE_SOUND_MODULE
};

// The sound-mode values (the arguments of SendSoundModeValues) of a mode.
void SoundModeOf(int mode, int values[3])
{
    // Each row holds the arguments a, b and c of SendSoundModeValues in that order. The row index
    // is the mode itself, so the rows have to stay in the order of the mode constants.
    static constexpr int kValues[OperationModeCount][3] = {
        {1, 1, 0},  // OPERATION_MODE_STYLES_INSTRUMENT
        {1, 0, 1},  // OPERATION_MODE_STYLES_THRU
        {0, 1, 0},  // OPERATION_MODE_STYLE_EDITOR
        {1, 0, 1},  // OPERATION_MODE_SONGS_INSTRUMENT
        {1, 0, 1},  // OPERATION_MODE_SONGS_THRU
        {0, 0, 1},  // OPERATION_MODE_SONG_EDITOR
        {0, 0, 1},  // OPERATION_MODE_SOUND_MODULE
    };
    // A mode outside the table takes the first row, which keeps the index in range for whatever
    // number the settings hold.
    int m = IsValidOperationMode(mode) ? mode : OPERATION_MODE_STYLES_INSTRUMENT;
    for (int i = 0; i < 3; ++i)
        values[i] = kValues[m][i];
}

} // namespace

// True for the style parts while a style mode runs, and for parts 20, 21 and 23 in any mode.
// ConfigureForOperationMode turns the answer into the value 1 or 0 of
// PART_PARAMETER_CONTROLLER_MODE. Part 22 is left out, although RunModeSends handles it together
// with these three.
bool CInstrumentQL::IsControllerModeFixed(int mode, int part)
{
    static constexpr int kUp3 = 20, kLw2 = 21, kFull = 23;
    // The range test relies on the three style modes having neighbouring values, with the
    // instrument mode lowest and the style editor highest.
    const bool styleMode = mode >= OPERATION_MODE_STYLES_INSTRUMENT && mode <= OPERATION_MODE_STYLE_EDITOR;
    return (IsStylePart(part) && styleMode) || part == kUp3 || part == kLw2 || part == kFull;
}

// Gives a part its role and makes the receive switches in its table agree with it. Nothing is sent
// here; RunModeSends and SendPartRxChannels read the switches later. A part without a table still
// gets its role and number.
void CInstrumentQL::SetPartRoleForMode(int mode, int part)
{
    if (!PartExists(part))
        return;
    CInstrumentPart* object = m_Parts[part];
    // On other models each part is a song part, and its table and number stay as they are.
    if (!IsArrangerQL()) {
        object->m_Kind = PART_KIND_SONG;
        return;
    }
    int role = PartRoleForMode(mode, part);
    object->m_Kind = role;
    // At most one of the two switches is 1. A tone part gets song 0 and style/tone 1, and a role
    // that is none of song, style or tone gets 0 for both, so the part receives on neither side.
    int song = role == PART_KIND_SONG ? 1 : 0;
    int styleTone = role == PART_KIND_STYLE || role == PART_KIND_TONE ? 1 : 0;
    if (PART_LUT* lut = object->GetPartLut()) {
        CPartLutLock lock(lut);
        SUBPART_LUT& sub = lut->DefaultSubPart;
        sub.DefinedValues[PART_PARAMETER_RX_SONG] = static_cast<BYTE>(song);
        sub.DefinedValues[PART_PARAMETER_RX_STYLE_TONE] = static_cast<BYTE>(styleTone);
        // The flags mark both entries as defined, also where the value is 0: a switched-off side
        // is a known state, not an unset one.
        sub.DefinedFlags[PART_PARAMETER_RX_SONG] = 1;
        sub.DefinedFlags[PART_PARAMETER_RX_STYLE_TONE] = 1;
    }
    int block = 0, address = 0;
    // If the role has no address, the part keeps its former number.
    if (GetPartAddress(part, &role, &block, &address))
        object->m_Number = address;
}

// Returns 0 when configured, 1 without settings and 2 when the user declines the channel settings.
// The order matters: the settings keep the old mode until step 12, because steps 2, 5 and 6 still
// work with it. A return of 2 comes before the part lists, the sends and the stored mode, while
// steps 1 to 5 have taken effect by then.
int CInstrumentQL::ConfigureForOperationMode(int* requestedMode, bool keepChannels, bool send,
                                             INSTRUMENT_SETTINGS* settings, CInstrumentApplication* app)
{
    // This exit comes before the first change, so the configuration stays as it was.
    if (!settings)
        return 1;
    CWorkspaceSettings* workspace = app ? app->GetWorkspaceSettings() : nullptr;
    // The workspace's mode goes before the application's; with neither at hand the styles
    // instrument mode stands in.
    const int settingsMode = workspace ? workspace->m_OperationMode.load()
                                        : (app ? app->GetOperationMode() : OPERATION_MODE_STYLES_INSTRUMENT);
    // A null pointer or a negative value asks for the settings' own mode again. The two modes are
    // then equal, which skips the confirmation in step 6.
    const int newMode = requestedMode && *requestedMode >= 0 ? *requestedMode : settingsMode;
    const char s = app ? app->GetReportSeparator() : ';';

    // 1. The marker names the new mode.
    CString marker;
    marker.Format("Set the%cconfiguration%cof the %s %s%cfor the new%coperation%cmode%c\"%s\"", s, s,
                  m_MakerName.GetString(), m_ModelName.GetString(), s, s, s, s,
                  OperationModeName(newMode));
    Marker(app, marker);

    // 2. Sound-mode values by the settings' mode.
    int soundMode[3];
    // The same three values are used twice: stored here for the instrument, and copied into the
    // job, which sends them near its end in place of the 1, 1, 1 it works with in between.
    SoundModeOf(settingsMode, soundMode);
    {
        auto data = LockData();
        for (int i = 0; i < 3; ++i)
            m_SoundModeValues[i] = soundMode[i];
    }

    // 3. Part roles; parts without a table are left out from here on.
    bool missing = false;
    // The loop goes on past a part without a table, so that the other parts get their roles and
    // the user sees one message however many tables are missing.
    for (int p = 0; p < m_PartCount; ++p) {
        SetPartRoleForMode(newMode, p);
        if (PartExists(p) && !m_Parts[p]->GetPartLut())
            missing = true;
    }
    if (missing)
        Box(app, "Cannot initialize part settings", MB_OK | MB_ICONERROR);
    auto hasTable = [this](int p) { return PartExists(p) && m_Parts[p]->GetPartLut() != nullptr; };

    // 4. Mode bytes.
    m_ModeBytes[0].store(newMode >= OPERATION_MODE_SONGS_INSTRUMENT && newMode <= OPERATION_MODE_SOUND_MODULE ? 0 : 1);
    // RunModeSends reads this byte in step 11.9: while it is 1, the song parts keep their receive
    // switch even if the mode does not play them.
    m_ModeBytes[1].store(newMode == OPERATION_MODE_STYLES_THRU || newMode == OPERATION_MODE_STYLE_EDITOR ? 1 : 0);

    // 5. Per-channel settings.
    int columns[4][16];
    // As in SoundModeOf, an unknown mode falls back to the first row instead of reading past the
    // table.
    const int m = IsValidOperationMode(newMode) ? newMode : OPERATION_MODE_STYLES_INSTRUMENT;
    for (int c = 0; c < 16; ++c)
        for (int k = 0; k < 4; ++k)
            columns[k][c] = kChannelDefaults[m][k];
    // These eight channels, counted from 0, are also the first eight entries of kToneChannels
    // below. In a mode with style parts they leave the defaults: where a row gives 1, 1, 0, 0,
    // channel 4 keeps it, while channel 3 ends with 0, 0, 1, 0.
    if (ModeFlag(newMode, MODE_FLAG_STYLE_PARTS)) {
        for (int c : {3, 5, 10, 11, 12, 13, 14, 15}) {
            columns[0][c] = 0;
            columns[1][c] = 0;
            columns[2][c] = 1;
            columns[3][c] = 0;
        }
    }
    // The columns are captured by reference. The first call stores the defaults; the second, after
    // the confirmation, stores what the arrays hold then, with any change made to them in between.
    auto store = [this, &columns] {
        auto data = LockData();
        for (int c = 0; c < 16; ++c) {
            m_ChannelValues[0][c] = columns[0][c];
            m_ChannelValues[1][c] = columns[1][c];
            // Bit 0 is Local Control of the song parts and bit 1 that of the style and tone parts.
            // SendLocalControl tests the same bits, so both places have to change together.
            m_ChannelFlags[c] = static_cast<BYTE>((columns[2][c] ? 1 : 0) | (columns[3][c] ? 2 : 0));
        }
    };
    store();
    // The settings' mode still counts here. RunModeSends calls this again with the new mode once
    // the channels are set.
    UpdatePartEnables(-1, settingsMode);

    // 6. The user confirms the per-channel settings of a new mode.
    if (newMode != settingsMode && app) {
        // Without an application there is nobody to ask, and the defaults apply unconfirmed.
        if (!ArrangerApplication(app).ShowInstrumentModeChanges(this, newMode, columns))
            return 2;
        store();
    }

    // 7. Drums; selected parts.
    if (ModeFlag(newMode, MODE_FLAG_STYLE_PARTS) && hasTable(9)) {
        // Index 9 is MIDI channel 10, the drum channel of the GM and GS standards.
        PART_LUT* lut = m_Parts[9]->GetPartLut();
        CPartLutLock lock(lut);
        lut->DrumFlag = 1;
    }
    {
        // One lock spans the selected parts, the part order and the lists, so that another holder
        // of the data lock does not meet lists that are emptied but not yet filled.
        auto data = LockData();
        m_SelectedParts[2] = 9;
        m_SelectedParts[3] = 3;
        // 8. Part order.
        for (int k = 0; k < m_PartCount; ++k)
            m_PartOrder[k] = MapPartForOperationMode(newMode, k);
        // 9. Part lists.
        for (int list = 0; list < QL_PART_LISTS; ++list)
            for (int& entry : m_PartLists[list])
                entry = -1;
        // An entry of -1 is an unused place, and filling starts at a different place per list so
        // that these four all end at place 16. The tone list starts at 9 with eight parts, the
        // style list at 8 with nine: 9 + 7 and 8 + 8 both give 16. A part added to a table needs
        // its start moved to keep this.
        for (int k = 0; k < 16; ++k)
            m_PartLists[QL_LIST_SONG][k] = k;
        m_PartLists[QL_LIST_SONG][16] = 28;
        static constexpr int kTones[8] = {16, 17, 20, 18, 21, 19, 23, 29};
        static constexpr int kStyles[9] = {9, 1, 0, 2, 4, 6, 7, 8, 29};
        static constexpr int kToneChannels[9] = {3, 5, 10, 11, 12, 13, 14, 15, 28};
        for (int k = 0; k < 8; ++k)
            m_PartLists[QL_LIST_TONE][9 + k] = kTones[k];
        for (int k = 0; k < 9; ++k) {
            m_PartLists[QL_LIST_STYLE][8 + k] = kStyles[k];
            m_PartLists[QL_LIST_TONE_CHANNEL][8 + k] = kToneChannels[k];
        }
    }

    // 10. Message modes: channel messages where the mode fixes them.
    for (int p = 0; p < m_PartCount; ++p) {
        // The 0 matters as much as the 1: it takes back the value that a former mode gave a part
        // this one leaves free.
        if (hasTable(p))
            m_Parts[p]->SetControllerValue(PART_PARAMETER_CONTROLLER_MODE, -1, IsControllerModeFixed(newMode, p) ? 1 : 0,
                                           false);
    }

    // 11. The sends, as a job.
    if (send) {
        // The job takes its data by value, the soundMode array included, so it does not depend on
        // this call's local variables. The instrument and the application are captured as pointers
        // and have to outlive the job.
        bool queued = RunJob([this, newMode, keepChannels, soundMode, app] {
            // RunModeSends can return early on a stop request; the redraw loop below runs in that
            // case too, since tables may have changed by then.
            RunModeSends(newMode, keepChannels, soundMode, app);
            // The sends set the parts' channels and receive switches anew: the pages that show
            // them, drawn already, are drawn again at the display timer's turn.
            for (int p = 0; p < m_PartCount; ++p) {
                if (!PartExists(p))
                    continue;
                m_Parts[p]->m_Redraw[PART_REDRAW_MAIN_PAGE] = 1;
                m_Parts[p]->m_Redraw[PART_REDRAW_MISC_PAGE] = 1;
                MarkPartChanged(p);
            }
        }, "Configure for operation mode");
        // A job that could not start is logged and nothing more: the new mode is still stored, and
        // the call still returns 0.
        if (!queued)
            LogWrite(LogCategory::Midi, "%s %s: the sends of the new operation mode could not be started",
                     m_MakerName.GetString(), m_ModelName.GetString());
    }

    // 12. The new mode into the settings.
    if (workspace)
        workspace->m_OperationMode.store(newMode);
    if (app)
        app->SaveSettings();
    // A caller that passed a negative value learns here which mode was used.
    if (requestedMode)
        *requestedMode = newMode;
    return 0;
}

// Runs inside the job of ConfigureForOperationMode. It parks the parts on their own slots, resets
// the instrument, switches all sides on to set Local Control and the tone parts, and then narrows
// the receive switches to what the new mode plays. Tables are written before the sends that read
// them, so steps cannot be swapped freely.
void CInstrumentQL::RunModeSends(int newMode, bool keepChannels, const int soundMode[3], CInstrumentApplication* app)
{
    const char s = app ? app->GetReportSeparator() : ';';
    // A null answer covers both a part that does not exist and one without a table, and the loops
    // below skip either.
    auto table = [this](int p) { return PartExists(p) ? m_Parts[p]->GetPartLut() : nullptr; };

    // 11.1 The Rx channels as they are.
    int remembered[INSTRUMENT_MAX_PARTS][2] = {};
    // This has to come before 11.2, which overwrites both channel entries. Parts without a table
    // keep zeros that nothing reads.
    for (int p = 0; p < m_PartCount; ++p) {
        if (PART_LUT* lut = table(p)) {
            CPartLutLock lock(lut);
            remembered[p][0] = lut->DefaultSubPart.DefinedValues[PART_PARAMETER_CHANNEL_SONG];
            remembered[p][1] = lut->DefaultSubPart.DefinedValues[PART_PARAMETER_CHANNEL_STYLE_TONE];
        }
    }
    // 11.2 Every part receives on its own channel slot (the user confirmed the mode change).
    const bool forced = app && app->GetTaskState() == TASK_STARTING;
    for (int p = 0; p < m_PartCount; ++p) {
        // The request is checked once per part. A stop ends the whole sequence, and none of the
        // later steps run.
        if (IsJobStopping())
            return;
        PART_LUT* lut = table(p);
        if (!lut)
            continue;
        const int slot = MapTonePartToChannelPart(p);
        auto setSide = [&](int entry, int kind) {
            bool changed;
            {
                // Comparing and writing happen under one lock, and its scope ends before the send,
                // so the message does not go out with the table locked.
                CPartLutLock lock(lut);
                changed = lut->DefaultSubPart.DefinedValues[entry] != slot;
                lut->DefaultSubPart.DefinedValues[entry] = static_cast<BYTE>(slot);
            }
            if (changed || forced) {
                PARAMETER_MESSAGE_TYPE message = ParameterMessageMake(kind);
                SendPartParameterFull(p, -1, p, -1, nullptr, &message, app);
            }
        };
        // A tone part has one side to set. The others get the song side, and those that are style
        // parts too get a second message for the style side.
        if (IsTonePart(p, m_PartCount, nullptr)) {
            setSide(PART_PARAMETER_CHANNEL_STYLE_TONE, 416);
        } else {
            setSide(PART_PARAMETER_CHANNEL_SONG, 422);
            if (IsStylePart(p))
                setSide(PART_PARAMETER_CHANNEL_STYLE_TONE, 419);
        }
    }
    UpdatePartEnables(-1, newMode);
    BuildChannelPartMap(255);

    // The values sent to the parts' own blocks, which the GS resets leave as they are.
    std::vector<std::pair<int, int>> ownSent;
    // The list has to be made before the resets, because ResetPartLuts makes the tables forget
    // what was sent. It keeps which entries were sent, not their values.
    for (int p = 0; p < m_PartCount; ++p) {
        if (PART_LUT* lut = table(p)) {
            CPartLutLock lock(lut);
            for (int entry = 0; entry < LUT_ENTRIES; ++entry)
                if (IsOwnBlockValue(entry) && lut->DefaultSubPart.SentFlags[entry] == 1)
                    ownSent.emplace_back(p, entry);
        }
    }
    // 11.3 GS resets of both blocks.
    PARAMETER_MESSAGE_TYPE reset = ParameterMessageMake(802, 64, 0, 127, 0);
    // The values 64, 0, 127, 0 are the bytes 40 00 7F 00, the address of the GS reset. The second
    // message changes the first byte to 80, which is 50 hex, the block that SendPartRxChannels
    // uses for style and tone parts.
    SendPartParameterFull(-1, -1, -1, 0, nullptr, &reset, app);
    // The pause gives the instrument time to carry out the reset before the next message arrives.
    Pause(50);
    reset.Value1 = 80;
    SendPartParameterFull(-1, -1, -1, 0, nullptr, &reset, app);
    Pause(50);
    // The resets wiped the parts' values: the tables forget what was sent before (each under its
    // own lock; the job's end marks the parts changed).
    if (CInputMIDI* input = GetInputThread())
        ResetPartLuts(input->GetPartLuts(), input->GetPartLutCount(), false, app, true);
    // The song and style parts' reverb and chorus are the block's (40 01 3x): not known any more.
    {
        auto data = LockData();
        m_EffectUnits[QL_UNIT_SONG_REVERB].SetKnown(false);
        m_EffectUnits[QL_UNIT_SONG_CHORUS].SetKnown(false);
    }
    // A part's own block takes what the reset tables hold, so that a part of the new mode finds it
    // as it expects (a key range a song part left would make its style part play a few keys).
    for (const auto& [p, entry] : ownSent) {
        int value;
        {
            PART_LUT* lut = table(p);
            CPartLutLock lock(lut);
            // The value is read after the reset of the tables, so what goes out is the reset value
            // and not the one the part was sent before.
            value = lut->DefaultSubPart.DefinedValues[entry];
        }
        const int address = PartToSystemAddressByte(p, OWN_PART_BLOCK);
        // A MIDI data byte ends at 127, so a larger table value cannot be sent, and a part with a
        // negative address has no place to send it to.
        if (value > 127 || address < 0)
            continue;
        PARAMETER_MESSAGE_TYPE own =
            ParameterMessageMake(351, OWN_PART_BLOCK, 0, address, Controller4Parts[entry].OwnAddress[3]);
        SendPartParameterFull(p, -1, -1, value, nullptr, &own, app);
    }
    // 11.4, 11.5 Everything on, on its channel.
    SendSoundModeValues(1, 1, 1, app);
    Separator(app);
    const int on = 1;
    // The flags override the receive switches in the tables: each part with a table is switched on
    // for the sides it has, on the slot from 11.2. The calls further down pass null and follow the
    // tables again.
    SendPartRxChannels(&on, &on, &on, -1, app);
    // 11.6, 11.7
    CString text;
    text.Format("*********%cInstrument%c%s %s:%cStart to send the%cconfiguration%c*******", s, s,
                m_MakerName.GetString(), m_ModelName.GetString(), s, s, s);
    Marker(app, text);
    // One call per side, as kind 1 sends the song bits of the channel flags and kind 2 the style
    // and tone bits.
    SendLocalControl(1, app);
    SendLocalControl(2, app);
    // 11.8 The tone parts UP 3, LW 2, HV and FULL.
    for (int p = 20; p <= 23 && p < m_PartCount; ++p) {
        if (IsJobStopping())
            return;
        if (!table(p))
            continue;
        CString name;
        GetPartName(p, newMode, &name);
        // The role set by SetPartRoleForMode decides. A part the mode leaves unused is switched
        // off explicitly, because the reset and the step before may have left it receiving.
        bool enable = m_Parts[p]->m_Kind == PART_KIND_TONE;
        if (enable)
            text.Format("Enable%cthe tone part%c%s", s, s, name.GetString());
        else
            text.Format("Disable the tone part %s", name.GetString());
        Marker(app, text);
        int block = 0, address = 0;
        // The address is asked for with the tone role, not the part's present one, since a part to
        // be disabled has another role by now.
        int role = PART_KIND_TONE;
        if (GetPartAddress(p, &role, &block, &address)) {
            // Fifteen neighbouring addresses, 03 to 11 hex, get the same value of 1 or 0, with a
            // short pause after each.
            for (int a = 3; a <= 17; ++a) {
                PARAMETER_MESSAGE_TYPE rx = ParameterMessageMake(400, 0x50, address, a);
                SendPartParameterFull(-1, -1, -1, enable ? 1 : 0, nullptr, &rx, app);
                Pause(10);
            }
        }
        SendPartRxChannels(nullptr, nullptr, nullptr, p, app);
    }
    // 11.9 The sides the new mode does not play are off.
    for (int p = 0; p < m_PartCount; ++p) {
        PART_LUT* lut = table(p);
        if (!lut)
            continue;
        CPartLutLock lock(lut);
        BYTE* values = lut->DefaultSubPart.DefinedValues;
        if (IsTonePart(p, m_PartCount, nullptr) && !ModeFlag(newMode, MODE_FLAG_TONE_PARTS))
            values[PART_PARAMETER_RX_STYLE_TONE] = 0;
        // The second mode byte makes the exception: in the THRU mode of the styles and in the
        // style editor the song parts go on receiving.
        if (IsSongPart(p) && !ModeFlag(newMode, MODE_FLAG_SONG_PARTS) && !m_ModeBytes[1].load())
            values[PART_PARAMETER_RX_SONG] = 0;
        if (IsStylePart(p) && !ModeFlag(newMode, MODE_FLAG_STYLE_PARTS))
            values[PART_PARAMETER_RX_STYLE_TONE] = 0;
    }
    // 11.10
    SendSoundModeValues(soundMode[0], soundMode[1], soundMode[2], app);
    Separator(app);
    SendPartRxChannels(nullptr, nullptr, nullptr, -1, app);
    // 11.11
    text.Format("Set the%cMIDI channels%cas defined%cbefore the mode%cwas changed.", s, s, s, s);
    Marker(app, text);
    // With keepChannels false, the channels remembered in 11.1 return to the tables. With true,
    // each part stays on the slot it got in 11.2.
    if (!keepChannels) {
        for (int p = 0; p < m_PartCount; ++p) {
            if (PART_LUT* lut = table(p)) {
                CPartLutLock lock(lut);
                lut->DefaultSubPart.DefinedValues[PART_PARAMETER_CHANNEL_SONG] = static_cast<BYTE>(remembered[p][0]);
                lut->DefaultSubPart.DefinedValues[PART_PARAMETER_CHANNEL_STYLE_TONE] =
                    static_cast<BYTE>(remembered[p][1]);
            }
        }
    }
    // 11.12
    text.Format("*******%cInstrument%c%s %s%ccompleted%c***********", s, s, m_MakerName.GetString(),
                m_ModelName.GetString(), s, s);
    Marker(app, text);
    Separator(app);
}

// A negative argument leaves its value on the instrument untouched, so a caller can send one or
// two of the three. The order is c, b, a: the arguments 1, 0, 1 send 1 to address 00, 0 to address
// 18 and 1 to address 0C.
void CInstrumentQL::SendSoundModeValues(int a, int b, int c, CInstrumentApplication* app)
{
    auto send = [&](int address, int value) {
        if (value < 0)
            return;
        PARAMETER_MESSAGE_TYPE message = ParameterMessageMake(349, 1, 0, 0, address);
        SendPartParameterFull(-1, -1, -1, value, nullptr, &message, app);
    };
    send(0x00, c);
    send(0x18, b);
    send(0x0C, a);
}

void CInstrumentQL::SendSoundMode(int a, int b, int c, CInstrumentApplication* app)
{
    SendSoundModeValues(a, b, c, app);
    Separator(app);
}

// For kind 1 or 2 the first 16 parts receive on one side while the channel messages go out, so
// that the setting reaches that side alone; then the former switches return to the tables and are
// sent again. Any other kind leaves the switches alone and sends 127 on each channel.
void CInstrumentQL::SendLocalControl(int kind, CInstrumentApplication* app)
{
    const char s = app ? app->GetReportSeparator() : ';';
    CString text;
    text.Format("Enable/Disable%cthe 'Local Control'%cfor MIDI channels", s, s);
    Marker(app, text);
    BYTE remembered[16][2] = {};
    for (int p = 0; p < 16 && p < m_PartCount; ++p) {
        PART_LUT* lut = PartExists(p) ? m_Parts[p]->GetPartLut() : nullptr;
        if (!lut)
            continue;
        CPartLutLock lock(lut);
        BYTE* values = lut->DefaultSubPart.DefinedValues;
        remembered[p][0] = values[PART_PARAMETER_RX_SONG];
        remembered[p][1] = values[PART_PARAMETER_RX_STYLE_TONE];
        // The former values were saved just above under the same lock, so no change by another
        // thread can slip in between saving and overwriting.
        if (kind == 1 || kind == 2) {
            values[PART_PARAMETER_RX_SONG] = kind == 1 ? 1 : 0;
            values[PART_PARAMETER_RX_STYLE_TONE] = kind == 2 ? 1 : 0;
        }
    }
    auto sendRx = [&] {
        PARAMETER_MESSAGE_TYPE song = ParameterMessageMake(422);
        SendPartParameterFull(-1, -1, -1, -1, nullptr, &song, app);
        PARAMETER_MESSAGE_TYPE style = ParameterMessageMake(419);
        SendPartParameterFull(-1, -1, -1, -1, nullptr, &style, app);
    };
    if (kind == 1 || kind == 2)
        sendRx();
    BYTE flags[16];
    {
        // A copy under the lock lets the 16 sends below run without holding it.
        auto data = LockData();
        std::copy(std::begin(m_ChannelFlags), std::end(m_ChannelFlags), flags);
    }
    for (int c = 0; c < 16; ++c) {
        int value = 127;
        if (kind == 1)
            value = flags[c] & 1 ? 127 : 0;
        else if (kind == 2)
            value = flags[c] & 2 ? 127 : 0;
        // Controller 122 is Local Control in the MIDI standard, with 0 for off and 127 for on. If
        // channel 3 has flags 1, kind 1 sends B3 7A 7F and kind 2 sends B3 7A 00.
        MIDI_MESSAGE message;
        message.Length = 3;
        message.Data[0] = static_cast<BYTE>(0xB0 | c);
        message.Data[1] = 122;
        message.Data[2] = static_cast<BYTE>(value);
        SendMessage(&message, 0, -1, -1, 0);
    }
    for (int p = 0; p < 16 && p < m_PartCount; ++p) {
        PART_LUT* lut = PartExists(p) ? m_Parts[p]->GetPartLut() : nullptr;
        if (!lut)
            continue;
        CPartLutLock lock(lut);
        // The tables have to be restored before the second sendRx, which would otherwise repeat
        // the one-sided switches.
        lut->DefaultSubPart.DefinedValues[PART_PARAMETER_RX_SONG] = remembered[p][0];
        lut->DefaultSubPart.DefinedValues[PART_PARAMETER_RX_STYLE_TONE] = remembered[p][1];
    }
    if (kind == 1 || kind == 2)
        sendRx();
    Separator(app);
}

// Sends the receive channel of one part, or of all with part -1. A flag pointer forces its side on
// or off; null takes the receive switch from the part's table. The tables themselves are not
// changed.
void CInstrumentQL::SendPartRxChannels(const int* toneFlag, const int* styleFlag, const int* songFlag, int part,
                                       CInstrumentApplication* app)
{
    for (int p = 0; p < m_PartCount; ++p) {
        if (part != -1 && p != part)
            continue;
        if (IsJobStopping())
            return;
        PART_LUT* lut = PartExists(p) ? m_Parts[p]->GetPartLut() : nullptr;
        if (!lut)
            continue;
        // The pause spaces out the parts, so that the instrument is not flooded when all of them
        // are sent.
        Pause(25);
        BYTE values[LUT_ENTRIES];
        {
            // The sends work on a copy, so the table is locked for the copying alone.
            CPartLutLock lock(lut);
            std::copy(std::begin(lut->DefaultSubPart.DefinedValues), std::end(lut->DefaultSubPart.DefinedValues),
                      values);
        }
        // The role goes in explicitly because one part can have a song and a style address; its
        // present m_Kind would give just one of them. The block comes from the caller, and the one
        // GetPartAddress returns is not used.
        auto side = [&](int block, int role, const int* flag, int rxEntry, int channelEntry) {
            int b = 0, address = 0;
            if (!GetPartAddress(p, &role, &b, &address))
                return;
            bool on = flag ? *flag != 0 : values[rxEntry] == 1;
            PARAMETER_MESSAGE_TYPE nrpn = ParameterMessageMake(400, block, address, 0x0A);
            SendPartParameterFull(-1, -1, -1, 1, nullptr, &nrpn, app);
            PARAMETER_MESSAGE_TYPE channel = ParameterMessageMake(400, block, address, 0x02);
            // In GS, the receive channels run from 0 to 15 and 16 means off. A side on channel
            // entry 4 sends 4 when on and 16 when off.
            SendPartParameterFull(-1, -1, -1, on ? values[channelEntry] : 16, nullptr, &channel, app);
        };
        if (IsTonePart(p, m_PartCount, nullptr))
            side(0x50, PART_KIND_TONE, toneFlag, PART_PARAMETER_RX_STYLE_TONE, PART_PARAMETER_CHANNEL_STYLE_TONE);
        if (IsStylePart(p))
            side(0x50, PART_KIND_STYLE, styleFlag, PART_PARAMETER_RX_STYLE_TONE, PART_PARAMETER_CHANNEL_STYLE_TONE);
        // The tests are independent: a part that is both a style and a song part gets two pairs of
        // messages, one in each block.
        if (IsSongPart(p))
            side(0x40, PART_KIND_SONG, songFlag, PART_PARAMETER_RX_SONG, PART_PARAMETER_CHANNEL_SONG);
        Separator(app);
    }
    Separator(app);
}

// First clears the four addresses 20 to 23 hex of the part's controller block, then sets the one
// that belongs to the choice. A part without an address or with block 0 gets nothing.
void CInstrumentQL::SendPartStatus(int choice, int part, CInstrumentApplication* app)
{
    int block = 0, address = 0;
    if (!GetPartAddress(part, nullptr, &block, &address) || !block)
        return;
    const int controllers = address + kControllerBlockOffset;
    auto send = [&](int offset, int value) {
        PARAMETER_MESSAGE_TYPE message = ParameterMessageMake(400, block, controllers, offset);
        SendPartParameterFull(-1, -1, -1, value, nullptr, &message, app);
    };
    for (int offset = 0x20; offset <= 0x23; ++offset)
        send(offset, 0);
    // Row 0 is a filler so that choices 1 to 7 index the table directly. Choice 3 sends 127 to
    // address 23 hex, choice 5 sends 0 to 20 hex.
    static constexpr int kChoices[8][2] = {{0, 0},    {0x21, 127}, {0x21, 0}, {0x23, 127},
                                           {0x20, 127}, {0x20, 0},  {0x22, 127}, {0x22, 0}};
    // Choice 0, or any other number outside 1 to 7, ends with the four addresses cleared and
    // leaves 26 and 2A hex untouched.
    if (choice < 1 || choice > 7)
        return;
    send(kChoices[choice][0], kChoices[choice][1]);
    send(0x26, 127);
    send(0x2A, 127);
}

// Returns how many pages were shown, counting the one the user left without OK. If three pages
// have checks and the second is cancelled, the result is 2.
int CInstrumentQL::RunMidiCheckWizard(CInstrumentApplication* app)
{
    if (!app)
        return 0;
    int shown = 0;
    for (int page = 0; page < MIDI_CHECK_PAGES; ++page) {
        // The pointer owns the page, so it is deleted at the end of each round, also when the page
        // is skipped.
        std::unique_ptr<CMidiCheckPage> dialog(ArrangerApplication(app).MakeMidiCheckPage(page, this));
        // A page that requires no checks is passed over and not counted.
        if (!dialog || !dialog->GetRequiredChecks())
            continue;
        ++shown;
        if (dialog->DoModal() != IDOK)
            break;
    }
    return shown;
}
