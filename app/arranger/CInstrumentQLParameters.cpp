// CInstrumentQL: the arranger's own parameter messages (the kinds the common part-parameter sender
// hands on): effects, part equalizers, part switches, the Rx switching of part groups, NRPNs and
// the 26-byte arranger messages.
#include "app/arranger/CInstrumentQL.h"

#include <vector>

#include "app/instruments/CInstrumentApplication.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/InstrumentPause.h"
#include "app/instruments/PartLut.h"
#include "app/instruments/SysExAddressMaps.h"
#include "app/shared/OperationMode.h"
#include "platform/base/Log.h"

namespace {

// A message built byte by byte; a data byte outside 0 to 127 or a length beyond the buffer spoils it.
class Bytes {
public:
    // Appends a byte without a range check, because the frame bytes 0xF0 and 0xF7 lie above the
    // data range that Data accepts.
    Bytes& Status(int b)
    {
        Put(b);
        return *this;
    }
    // A bad byte is still appended, but m_Bad stays set from then on. That lets callers chain a
    // whole message without tests in between and ask Bad() once, before sending.
    Bytes& Data(int b)
    {
        if (b < 0 || b > 0x7F)
            m_Bad = true;
        Put(b);
        return *this;
    }
    // Four nibbles of value + 32768, most significant first.
    Bytes& Nibbles(int value)
    {
        // Within these limits v lies between 12768 and 52768, so it fits four nibbles without
        // wrapping. A value of 5 becomes 32773, or 0x8005, and goes out as 8, 0, 0, 5; -1 becomes
        // 0x7FFF and goes out as 7, 15, 15, 15.
        if (value < -20000 || value > 20000)
            m_Bad = true;
        int v = value + 32768;
        return Data(v >> 12 & 0x0F).Data(v >> 8 & 0x0F).Data(v >> 4 & 0x0F).Data(v & 0x0F);
    }
    bool Bad() const { return m_Bad; }
    MIDI_MESSAGE* Message() { return &m_Message; }

private:
    void Put(int b)
    {
        // A full buffer drops the byte and marks the message, so a cut-off message is refused
        // instead of being sent short.
        if (m_Message.Length >= MIDI_MESSAGE_MAX) {
            m_Bad = true;
            return;
        }
        m_Message.Data[m_Message.Length++] = static_cast<BYTE>(b);
    }
    MIDI_MESSAGE m_Message;
    bool m_Bad = false;
};

// The NRPN codes of the tone parts 16 to 23 and of the style parts 0 to 9 (-1 none) in the Rx
// switches by NRPN. FULL's code 128 is no data byte: it has none.
constexpr int kToneRxCodes[8] = {16, 19, 17, 18, 37, 39, 38, 128};
// Indexed by part number. The two -1 entries are parts 3 and 5, the same parts that SendPartGroup
// leaves out of its style group.
constexpr int kStyleRxCodes[10] = {28, 27, 29, -1, 30, -1, 31, 24, 25, 26};

// A part's equalizer in its own block: eight values from offset 44.
constexpr int kEqualizerOffset = 0x44;
constexpr int kEqualizerValues = 8;

} // namespace

// Builds eight header bytes, the type, twelve data bytes, two zeros, the marker, a zero and 0xF7,
// which makes 26. A null data pointer sends twelve zeros. The start index 5 given to SendMessage
// is the first byte after 0x12. A value outside 0 to 127 stops the whole message and leaves a log
// entry.
void CInstrumentQL::SendArrangerMessage(int type, const int data[12], int marker, CInstrumentApplication*)
{
    Bytes b;
    b.Status(0xF0).Data(m_MakerId).Data(m_DeviceId).Data(0x42).Data(0x12).Data(0x00).Data(0x00).Data(0x6E);
    b.Data(type);
    for (int i = 0; i < 12; ++i)
        b.Data(data ? data[i] : 0);
    b.Data(0x00).Data(0x00).Data(marker).Data(0).Status(0xF7);
    if (b.Bad()) {
        LogWrite(LogCategory::Midi, "%s %s: arranger message of type %d refused (a data byte holds 0 to 127)",
                 m_MakerName.GetString(), m_ModelName.GetString(), type);
        return;
    }
    SendMessage(b.Message(), 5, -1, -1, 0);
}

// Selects the parameter with controllers 99 and 98, sets it with controller 6, then selects
// 127/127, the null parameter, so that a later data entry on this channel cannot change the value
// just set.
void CInstrumentQL::SendNrpn(int channel, int msb, int lsb, int data)
{
    // The channel must be tested before it is merged into the status byte: 0xB0 already has bit 4
    // set, so 0xB0 | 16 would be 0xB0 again and the message would reach channel 0.
    if (channel < 0 || channel > 15)
        return;
    const int pairs[5][2] = {{99, msb}, {98, lsb}, {6, data}, {99, 127}, {98, 127}};
    // All five values are checked before the first one goes out. Otherwise a bad data value would
    // be noticed with the parameter already selected on the instrument and never deselected.
    for (const auto& pair : pairs) {
        if (pair[1] < 0 || pair[1] > 127) {
            LogWrite(LogCategory::Midi, "%s %s: NRPN %d/%d with value %d refused", m_MakerName.GetString(),
                     m_ModelName.GetString(), msb, lsb, data);
            return;
        }
    }
    for (const auto& pair : pairs) {
        MIDI_MESSAGE message;
        message.Length = 3;
        message.Data[0] = static_cast<BYTE>(0xB0 | channel);
        message.Data[1] = static_cast<BYTE>(pair[0]);
        message.Data[2] = static_cast<BYTE>(pair[1]);
        SendMessage(&message, 0, -1, -1, 0);
    }
}

// Kind 413 reports the real Rx state of tone parts 16 to 19; kind 415 reports all four as on and
// kind 414 all four as off. The harmony status goes along in each case, because one message
// carries both.
void CInstrumentQL::SendPartSwitches(int kind, CInstrumentApplication* app)
{
    auto toneRx = [this](int part) {
        return PartExists(part) && m_Parts[part]->IsRxEnabled(PART_KIND_TONE) ? 1 : 0;
    };
    // The switches sit at entries 0, 1, 3 and 5 and the harmony status at 7. The other entries
    // keep the zero set here.
    int data[12] = {};
    if (kind == 413) {
        data[0] = toneRx(16);
        data[1] = toneRx(17);
        data[3] = toneRx(18);
        data[5] = toneRx(19);
    } else {
        data[0] = data[1] = data[3] = data[5] = kind == 415 ? 1 : 0;
    }
    {
        // The lock covers just the read of the status and is released before the message is sent.
        auto lock = LockData();
        data[7] = m_HarmonyStatus ? 1 : 0;
    }
    SendArrangerMessage(2, data, 0x51, app);
}

// Chooses the message by its Kind and takes addresses from Value1 to Value4. The result is 0 on
// every path, so a caller cannot tell a refused message from a sent one; refusals show in the log
// and, for messages going through the send helper, in the refused-parameter count.
int CInstrumentQL::SendParameterGroup(int part, int subPart, int value, int data, const int* values,
                                      PARAMETER_MESSAGE_TYPE* message, CInstrumentApplication* app)
{
    if (!message)
        return 0;
    const int kind = message->Kind;
    const int d1 = message->Value1, d2 = message->Value2, d3 = message->Value3, d4 = message->Value4;
    const bool partValid = PartExists(part);
    if (partValid) {
        // A message with Flag 0 counts as mode 1; otherwise the part decides. In mode 1 a message
        // whose Id is 0 to 127 ends here with nothing sent. A part that does not exist skips this
        // test, since kinds such as 502 need no part.
        int mode = message->Flag == 0 ? 1 : PartMessageMode(part);
        if (mode == 1 && message->Id >= 0 && message->Id <= 127)
            return 0;
        // A configuration send asked before its job; a box on the job's thread would wait on the
        // user-interface thread, which waits for the job.
        if (IsTonePart(part, m_PartCount, nullptr) && (kind == 360 || kind == 450) && app && !IsJobThread())
            app->ShowNotice(0, -1, m_TypeId);
    }
    // This header is seven bytes long, so the first address byte has index 7. That is the start
    // the cases below hand to send, where the shorter header of the arranger messages uses 5.
    auto ownHeader = [this](Bytes& b) {
        b.Status(0xF0).Data(m_MakerId).Data(m_DeviceId).Data(0).Data(0).Data(m_ModelByte).Data(0x12);
    };
    auto send = [this, kind](Bytes& b, int start) {
        if (b.Bad()) {
            LogWrite(LogCategory::Midi, "%s %s: message of kind %d refused (a value out of range); nothing sent",
                     m_MakerName.GetString(), m_ModelName.GetString(), kind);
            CountRefusedParameter();
            return;
        }
        SendMessage(b.Message(), start, -1, -1, 0);
    };
    // The eight equalizer values (entries 154 to 161) of the part's sub-part.
    BYTE equalizerValues[kEqualizerValues] = {};
    // Appends the eight values and keeps a copy in equalizerValues for noteEqualizerSent. It
    // returns false, with nothing appended, when the part has no lookup table, and the caller then
    // gives up the message. The table stays locked through the loop, so the eight values belong
    // together.
    auto equalizer = [&](Bytes& b) {
        PART_LUT* lut = partValid ? m_Parts[part]->GetPartLut() : nullptr;
        if (!lut)
            return false;
        CPartLutLock lock(lut);
        const SUBPART_LUT* sub = subPart < 0 ? &lut->DefaultSubPart : PartLutGetSubPart(lut, subPart);
        for (int e = PART_PARAMETER_EQ_ENABLED; e < PART_PARAMETER_EQ_ENABLED + kEqualizerValues; ++e) {
            int v = sub->DefinedValues[e];
            // One message carries all eight: a value nothing set yet goes as its default.
            if (v == LUT_UNSET)
                v = Controller4Parts[e].Default & 0xFF;
            // The switch is reduced to 0 or 1 whatever non-zero value the table holds, and the
            // reduced value is also the one noted as sent.
            if (e == PART_PARAMETER_EQ_ENABLED)
                v = v ? 1 : 0;
            b.Data(v);
            equalizerValues[e - PART_PARAMETER_EQ_ENABLED] = static_cast<BYTE>(v);
        }
        return true;
    };
    // Sent to the part's own block: what the instrument now holds of the part.
    auto noteEqualizerSent = [&](const Bytes& b, int address, int offset) {
        // The address byte must be that of this very part. A message can carry the equalizer of
        // one part to the address of another, and then nothing may be noted for the part.
        if (!b.Bad() && partValid && address == PartToSystemAddressByte(part, OWN_PART_BLOCK))
            PartLutNoteOwnSent(m_Parts[part]->GetPartLut(), offset, equalizerValues, kEqualizerValues);
    };

    switch (kind) {
    case 360: {
        if (!partValid)
            return 0;
        if (!IsTonePart(part, m_PartCount, nullptr)) {
            // For a part that is no tone part the common sender takes over as kind 351. The kind
            // is changed in a copy, so the caller's message stays as it was.
            PARAMETER_MESSAGE_TYPE common = *message;
            common.Kind = 351;
            SendPartParameterFull(part, subPart, value, data, values, &common, app);
            return 0;
        }
        Bytes b;
        ownHeader(b);
        b.Data(d1).Data(d2).Data(d3).Data(kEqualizerOffset);
        if (!equalizer(b))
            return 0;
        b.Data(0).Status(0xF7);
        send(b, 7);
        if (d1 == OWN_PART_BLOCK)
            noteEqualizerSent(b, d3, kEqualizerOffset);
        return 0;
    }
    // Works like kind 360, but takes the offset from Value4 instead of the fixed one and makes no
    // difference between tone parts and others.
    case 450: {
        Bytes b;
        ownHeader(b);
        b.Data(d1).Data(d2).Data(d3).Data(d4);
        if (!equalizer(b))
            return 0;
        b.Data(0).Status(0xF7);
        send(b, 7);
        if (d1 == OWN_PART_BLOCK)
            noteEqualizerSent(b, d3, d4);
        return 0;
    }
    // GetEffectBlock yields a pointer into m_EffectUnits, and its distance from the start of the
    // array is the unit's index. The cases below rely on the same subtraction.
    case 370: {
        bool tone = false;
        CEffectUnit* unit = GetEffectBlock(message, &tone);
        if (!unit)
            return 0;
        SendMfx(EffectCodeOfUnit(static_cast<int>(unit - m_EffectUnits)), subPart, true, false, false, app, 0, nullptr);
        return 0;
    }
    case 372: {
        CEffectUnit* block = GetEffectBlock(message, nullptr);
        if (!block)
            return 0;
        // Type and parameters are read from this copy, so both messages of this case describe the
        // same state of the unit even if the live one changes meanwhile.
        const CEffectUnit unit = GetEffectUnit(static_cast<int>(block - m_EffectUnits));
        Bytes b;
        ownHeader(b);
        b.Data(d1).Data(d2).Data(d3).Data(0);
        const int type = unit.m_Type;
        if (d3 == QL_CODE_TONE_CHORUS) {
            b.Data(ToneChorusTypeByte(type)).Data(unit.GetParameter(0)).Data(0).Data(unit.GetParameter(1));
        } else if (d3 == QL_CODE_TONE_REVERB) {
            // Reverb types 0 to 3 have a type byte of their own, type + 2, so type 3 goes as 5.
            // Types from 4 share byte 1 and are told apart by the last byte: type 6 goes as 1 with
            // a final 2.
            if (type < 4)
                b.Data(type + 2).Data(unit.GetParameter(0));
            else
                b.Data(1).Data(unit.GetParameter(0)).Data(0).Data(8).Data(0).Data(0).Data(type - 4);
        } else {
            b.Data(type).Data(unit.GetParameter(0)).Data(unit.GetParameter(1)).Data(unit.GetParameter(2)).Data(0);
            // With data 1 twelve more bytes follow: rows 0 and 1 of m_Small interleaved in four
            // pairs, then the four values of row 2.
            if (data == 1) {
                for (int c = 0; c < 4; ++c)
                    b.Data(unit.m_Small[0][c]).Data(unit.m_Small[1][c]);
                for (int c = 0; c < 4; ++c)
                    b.Data(unit.m_Small[2][c]);
            }
        }
        b.Data(0).Status(0xF7);
        send(b, 7);
        // A chorus type of the shared byte names itself in the type parameter.
        if (d3 == QL_CODE_TONE_CHORUS && type >= 0 && ToneChorusTypeByte(type) == QL_TONE_CHORUS_BYTE_CHORUS) {
            // The type byte alone does not tell these chorus types apart, so a second message
            // writes the type as nibbles to the address of the type parameter. It follows the
            // first message, which sets the shared byte.
            Bytes named;
            ownHeader(named);
            named.Data(d1).Data(d2).Data(d3).Data(unit.GetParameterAddress(QL_TONE_CHORUS_TYPE_PARAMETER, nullptr));
            named.Nibbles(type).Data(0).Status(0xF7);
            send(named, 7);
        }
        return 0;
    }
    // Sends the parameters that kind 372 leaves out, in one message of nibbles.
    case 374: {
        CEffectUnit* block = GetEffectBlock(message, nullptr);
        if (!block)
            return 0;
        const int index = static_cast<int>(block - m_EffectUnits);
        const CEffectUnit unit = GetEffectUnit(index);
        const int code = EffectCodeOfUnit(index);
        int count = GetEffectTypeParameterCount(code, unit.m_Type);
        // The first parameter still to send depends on how many kind 372 carries: one for the
        // reverb, two for the chorus and three for other effects. If the type has no more than
        // those, nothing is sent.
        int first = code == QL_CODE_TONE_REVERB ? 1 : code == QL_CODE_TONE_CHORUS ? 2 : 3;
        // Reverb types above 3 keep these parameters four addresses higher than types 0 to 3.
        int offset = code == QL_CODE_TONE_REVERB && unit.m_Type > 3 ? 4 : 0;
        if (count <= first)
            return 0;
        Bytes b;
        ownHeader(b);
        b.Data(d1).Data(d2).Data(d3).Data(d4 + offset);
        // A values array replaces the unit's own parameters and is indexed by parameter number,
        // not from first, so it must reach up to the last parameter sent.
        for (int i = first; i < count && i < EFFECT_PARAMETERS; ++i)
            b.Nibbles(values ? values[i] : unit.GetParameter(i));
        b.Data(0).Status(0xF7);
        send(b, 7);
        return 0;
    }
    // Three ways to send one parameter: kind 375 sends data to the address of parameter number
    // value, kind 379 derives the number from the effect type, and kind 378 needs no effect unit
    // and sends 0 to the address in Value4, which goes out as nibbles 8, 0, 0, 0.
    case 375:
    case 378:
    case 379: {
        int address = d4;
        int sent = 0;
        if (kind != 378) {
            CEffectUnit* block = GetEffectBlock(message, nullptr);
            if (!block)
                return 0;
            const int index = static_cast<int>(block - m_EffectUnits);
            const CEffectUnit unit = GetEffectUnit(index);
            int n = value;
            sent = data;
            if (kind == 379) {
                n = GetEffectTypeParameterCount(EffectCodeOfUnit(index), unit.m_Type);
                if (n < 2)
                    return 0;
                sent = unit.GetParameter(n);
            }
            address = unit.GetParameterAddress(n, nullptr);
            // A negative address means the unit has none for this parameter, so there is nothing
            // to send to.
            if (address < 0)
                return 0;
        }
        Bytes b;
        ownHeader(b);
        b.Data(d1).Data(d2).Data(d3).Data(address).Nibbles(sent).Data(0).Status(0xF7);
        send(b, 7);
        return 0;
    }
    case 410: {
        int bytes[12] = {};
        bytes[3] = value;
        bytes[4] = data;
        SendArrangerMessage(d1, bytes, d2, app);
        return 0;
    }
    case 411: {
        // The count must fit the twelve data places; with fewer values the rest stay zero.
        if (!values || data < 0 || data > 12)
            return 0;
        int bytes[12] = {};
        // The mask keeps the low eight bits, so -1 becomes 255, and SendArrangerMessage then
        // refuses the whole message because a data byte ends at 127.
        for (int i = 0; i < data; ++i)
            bytes[i] = values[i] & 0xFF;
        SendArrangerMessage(d1, bytes, d2, app);
        return 0;
    }
    case 412:
        SendConfiguration(static_cast<DWORD>(d1), -1, -1, 0, app, 0, nullptr, false);
        return 0;
    case 413:
    case 414:
    case 415:
        SendPartSwitches(kind, app);
        return 0;
    case 416:
    case 417:
    case 418:
    case 419:
    case 420:
    case 421:
    case 422:
        SendPartGroup(kind, value, data, message, app);
        return 0;
    case 502:
        SendNrpn(m_PerformanceChannel.load(), d2, d3, data);
        return 0;
    case 503: {
        // Value1 names the part whose receive channel is used; if no such part exists, the part
        // given by the caller serves instead.
        int target = PartExists(d1) ? d1 : part;
        if (!PartExists(target))
            return 0;
        SendNrpn(m_Parts[target]->GetRxChannel(), d2, d3, data);
        return 0;
    }
    case 404:
        if (partValid) {
            // The coarse tune goes as the knob holds it: 64 no shift, one step a semitone.
            const int channel = m_Parts[part]->GetRxChannel();
            SendNrpn(channel, 0, 2, data);
            // The tone parts that receive on that channel follow it.
            if (message)
                ForwardToneParameter(channel, value, 3, nullptr, message, app);
        }
        return 0;
    case 505: {
        int channel = GetControlValues().StyleChannel;
        // These tests keep all three bytes of the control change valid; a style channel outside 0
        // to 15 means nothing is sent.
        if (channel < 0 || channel > 15 || value < 0 || value > 127 || data < 0 || data > 127)
            return 0;
        MIDI_MESSAGE cc;
        cc.Length = 3;
        cc.Data[0] = static_cast<BYTE>(0xB0 | channel);
        cc.Data[1] = static_cast<BYTE>(value);
        cc.Data[2] = static_cast<BYTE>(data);
        SendMessage(&cc, 0, -1, -1, 0);
        return 0;
    }
    default:
        return 0;
    }
}

// Sends channels (kinds 416, 419, 422) or Rx switches (417, 420) for one part or a whole group,
// and does both in turn for kinds 418 and 421. A negative part means the whole group. A part
// outside the group leaves nothing to send.
void CInstrumentQL::SendPartGroup(int kind, int part, int data, PARAMETER_MESSAGE_TYPE* message,
                                  CInstrumentApplication* app)
{
    // The parts of the group, in part order.
    std::vector<int> group;
    // The upper limit of 24 also keeps p - 16 inside the eight entries of kToneRxCodes.
    if (kind == 416 || kind == 417 || kind == 418) {
        for (int p = 16; p < m_PartCount && p < 24; ++p)
            group.push_back(p);
    } else if (kind == 419 || kind == 420 || kind == 421) {
        for (int p : {0, 1, 2, 4, 6, 7, 8, 9})
            group.push_back(p);
    } else {
        for (int p = 0; p < 16; ++p)
            group.push_back(p);
    }
    const int d4 = message ? message->Value4 : 0;
    if (kind == 418 || kind == 421) {
        // The switches first, with the given value and data; then the channels of part D4.
        PARAMETER_MESSAGE_TYPE switches = *message;
        // Kind 418 thus runs as 417 and then 416, and 421 as 420 and then 419. The second call
        // passes data -1, so the parts get the channels from their own tables.
        switches.Kind = kind - 1;
        SendPartGroup(kind - 1, part, data, &switches, app);
        PARAMETER_MESSAGE_TYPE channels = *message;
        channels.Kind = kind - 2;
        SendPartGroup(kind - 2, d4, -1, &channels, app);
        return;
    }
    // Kinds 417 and 420 take the part from Value4 and ignore the argument; a Value4 of 24 or more
    // selects the whole group.
    int chosen = part;
    if (kind == 417 || kind == 420)
        chosen = d4 < 24 ? d4 : -1;
    std::vector<int> parts;
    for (int p : group)
        if (chosen < 0 || p == chosen)
            parts.push_back(p);
    if (parts.empty())
        return;
    const bool all = chosen < 0;
    const bool progress = all && app && !app->IsStartingUp();
    if (progress)
        app->ShowProgressDialog(true);
    if (kind == 422 && all) {
        PARAMETER_MESSAGE_TYPE reset;
        ParameterMessageInit(&reset);
        reset.Kind = 802;
        reset.Value1 = 64;
        reset.Value2 = 0;
        reset.Value3 = 127;
        reset.Value4 = 0;
        SendPartParameterFull(-1, -1, -1, 0, nullptr, &reset, app);
    }
    const bool song = kind == 422;
    const int rxEntry = song ? PART_PARAMETER_RX_SONG : PART_PARAMETER_RX_STYLE_TONE;
    const int channelEntry = song ? PART_PARAMETER_CHANNEL_SONG : PART_PARAMETER_CHANNEL_STYLE_TONE;
    int step = 0;
    for (int p : parts) {
        // A stopping job leaves the loop but not the method, so the progress dialog is still
        // closed at the end.
        if (IsJobStopping())
            break;
        CInstrumentPart* object = PartExists(p) ? m_Parts[p] : nullptr;
        PART_LUT* lut = object ? object->GetPartLut() : nullptr;
        if (lut) {
            // Both values are copied under one lock, which is released before anything is sent.
            int rx, channel;
            {
                CPartLutLock lock(lut);
                rx = lut->DefaultSubPart.DefinedValues[rxEntry];
                channel = lut->DefaultSubPart.DefinedValues[channelEntry];
            }
            if (kind == 416 || kind == 419 || kind == 422) {
                // Data 0 to 16 is sent as given. Data 32 or a negative one takes the part's stored
                // channel if its Rx switch is on, and 16 if not. Other values, such as 20, leave
                // -1 and the part gets no message.
                int sent = -1;
                if (data >= 0 && data <= 16)
                    sent = data;
                else if (data == 32 || data < 0)
                    sent = rx == 1 ? channel : 16;
                int block = 0, address = 0;
                int role = song ? PART_KIND_SONG : kind == 416 ? PART_KIND_TONE : PART_KIND_STYLE;
                if (sent >= 0 && sent <= 16 && GetPartAddress(p, &role, &block, &address) && block) {
                    Bytes b;
                    b.Status(0xF0).Data(m_MakerId).Data(m_DeviceId).Data(0x42).Data(0x12);
                    b.Data(song ? 0x40 : 0x50).Data(address).Data(0x02).Data(sent).Data(0).Status(0xF7);
                    if (!b.Bad())
                        SendMessage(b.Message(), 5, -1, -1, 0);
                }
            } else {
                int code = kind == 417 ? kToneRxCodes[p - 16] : kStyleRxCodes[p];
                // A negative data value stands for the stored switch, sent as 127 for on and 0 for
                // off.
                int sent = data >= 0 ? data : (rx == 1 ? 127 : 0);
                if (code > 127) {
                    CString name;
                    GetPartName(p, OPERATION_MODE_STYLES_INSTRUMENT, &name);
                    LogWrite(LogCategory::Midi, "%s %s: the Rx switch of %s has no NRPN; not sent",
                             m_MakerName.GetString(), m_ModelName.GetString(), name.GetString());
                } else if (code >= 0) {
                    SendNrpn(m_PerformanceChannel.load(), 79, code, sent);
                }
            }
            if (kind == 416 && d4 == 210569 && channel != 16) {
                int block = 0, address = 0;
                int role = PART_KIND_TONE;
                if (GetPartAddress(p, &role, &block, &address)) {
                    // Value3 runs from 3 to 14, which gives twelve messages of kind 400 for the
                    // part.
                    for (int a = 3; a <= 14; ++a) {
                        PARAMETER_MESSAGE_TYPE rx400;
                        ParameterMessageInit(&rx400);
                        rx400.Kind = 400;
                        rx400.Value1 = 0x50;
                        rx400.Value2 = address;
                        rx400.Value3 = a;
                        SendPartParameterFull(-1, -1, -1, 1, nullptr, &rx400, app);
                    }
                }
            }
        }
        Pause(15);
        if (progress)
            app->UpdateProgressDialog(++step, static_cast<int>(parts.size()));
    }
    // The arranger's switch message reports tone parts 16 to 19, so it is repeated when one of
    // them or a whole group was sent. It comes after the loop to follow the single messages.
    if (all || (chosen >= 16 && chosen <= 19)) {
        SendPartSwitches(413, app);
        Pause(25);
    }
    if (progress)
        app->ShowProgressDialog(false);
}
