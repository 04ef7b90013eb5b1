// CInstrument: part-parameter messages.
#include "app/instruments/CInstrument.h"

#include "app/instruments/CArrangerModel.h"
#include "app/instruments/CInstrumentApplication.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/ParameterValueText.h"
#include "app/instruments/PartLut.h"
#include "app/instruments/SoundModule.h"
#include "app/instruments/SysExAddressMaps.h"
#include "app/shared/ThreadMessages.h"
#include "platform/base/Log.h"

namespace {

// Builds a message byte by byte; a data byte outside 0 to 127 spoils it.
class MessageBuilder {
public:
    // Takes bytes of 0x80 and above (channel status, 0xF0, 0xF7), which the range check in Data
    // would mark as bad.
    void Status(int b) { Put(b); }
    // Remembers the first value out of range and its index for the log. The bad byte is still
    // appended, so later bytes keep their positions; the caller must ask Bad() before it sends.
    void Data(int b)
    {
        if (b < 0 || b > 0x7F) {
            if (!m_Bad) {
                m_BadValue = b;
                m_BadIndex = m_Message.Length;
            }
            m_Bad = true;
        }
        Put(b);
    }
    void Zeros(int n)
    {
        for (int i = 0; i < n; ++i)
            Data(0);
    }
    MIDI_MESSAGE* Message() { return &m_Message; }
    bool Bad() const { return m_Bad; }
    int BadValue() const { return m_BadValue; }
    int BadIndex() const { return m_BadIndex; }

private:
    void Put(int b)
    {
        // Bytes past MIDI_MESSAGE_MAX are dropped without setting m_Bad, which keeps the write
        // inside the array.
        if (m_Message.Length < MIDI_MESSAGE_MAX)
            m_Message.Data[m_Message.Length++] = static_cast<BYTE>(b);
    }
    MIDI_MESSAGE m_Message;
    bool m_Bad = false;
    int m_BadValue = 0;
    int m_BadIndex = 0;
};

// The type byte of a tone part in the arranger's 30-byte sound message.
int TonePartType(int part)
{
    // Indexed by part - 16, so only parts 16 to 23 may be passed: part 18 gives 3, part 20 gives
    // 2.
    static constexpr int kTypes[8] = {0, 1, 3, 5, 2, 4, 7, 6};
    return kTypes[part - 16];
}

// Refusals of part-parameter messages on this thread.
thread_local unsigned t_RefusedParameters = 0;

} // namespace

// SendPartParameter returns 1 for a refused message as well as for a sent one. A caller that must
// tell them apart reads this count before and after the send, as ApplyPartParameter does; being
// per thread, it is not disturbed by sends elsewhere.
unsigned CInstrument::RefusedParameterCount()
{
    return t_RefusedParameters;
}

void CInstrument::CountRefusedParameter()
{
    ++t_RefusedParameters;
}

// Handles the kinds that need work before a message can be built, and may rewrite kind and entry
// for the caller. False means nothing is left to build, and SendPartParameter then returns 1.
bool CInstrument::PrepareSpecialParameter(int* kind, int* entry, PARAMETER_MESSAGE_TYPE* message)
{
    switch (*kind) {
    // A null message arrives here as kind 0, gets entry -1 and ends. An Id of 0 to 127 passes, but
    // SendPartParameter has no case 0, so it returns 0 and SendPartParameterFull hands the entry
    // to the model's own send.
    case 0:
        *entry = message ? message->Id : -1;
        return *entry >= 0 && *entry <= 127;
    case 250:
    case 252: {
        MIDI_MESSAGE single;
        single.Length = 1;
        // MIDI Start (0xFA) and Stop (0xFC) are single real-time bytes that belong to no channel,
        // hence part and sub-part -1.
        single.Data[0] = static_cast<BYTE>(*kind == 250 ? 0xFA : 0xFC);
        SendMessage(&single, 0, -1, -1, 0);
        return false;
    }
    case 380:
    case 381:
    case 382: {
        // With kind 381 the limit is 2: entry 1 becomes kind 376, which SendPartParameter builds
        // itself, while entry 2 becomes 375, which has no case there and goes on to the model.
        int limit = 383 - *kind;  // 380: 3, 381: 2, 382: 1
        *kind = *entry < limit ? 376 : 375;
        // The caller's message is changed too, because the model's send receives this same message
        // and must see the chosen kind.
        if (message)
            message->Kind = *kind;
        return true;
    }
    default:
        return true;
    }
}

// Builds the message of one kind, checks it as a whole and only then sends it. The result 1 means
// the kind was dealt with here, sent or refused; 0 means this function has no form for it and
// nothing was sent, so SendPartParameterFull may try the model.
int CInstrument::SendPartParameter(int part, int subPart, int entry, int value, const int* bytes,
                                   PARAMETER_MESSAGE_TYPE* message, CInstrumentApplication* app)
{
    int kind = message ? message->Kind : 0;
    if (!PrepareSpecialParameter(&kind, &entry, message))
        return 1;
    int n = -1;
    // Only these three kinds are channel messages and need the part's receive channel; for the
    // others n stays -1 and is not used.
    if (kind == 176 || kind == 192 || kind == 270) {
        if (!PartExists(part)) {
            CString text;
            text.Format("Want to send a MIDI message\nto part %d of %s %s.\nBut %s %s has max. %d parts available",
                        part >= 0 ? part + 1 : part, m_MakerName.GetString(), m_ModelName.GetString(),
                        m_MakerName.GetString(), m_ModelName.GetString(), m_PartCount);
            if (app)
                app->WriteLogMarker(text, INSTRUMENT_NONE, m_TypeId, false);
            CountRefusedParameter();
            return 1;
        }
        n = m_Parts[part]->GetRxChannel();
        if (n < 0 || n > 15) {
            LogWrite(LogCategory::Midi, "%s %s: part %d has no MIDI channel (%d); message of kind %d not sent",
                     m_MakerName.GetString(), m_ModelName.GetString(), part + 1, n, kind);
            CountRefusedParameter();
            return 1;
        }
    }
    const int mk = m_MakerId;
    const int dv = m_DeviceId;
    const int md = m_ModelByte;
    const int x1 = message ? message->Value1 : 0;
    const int x2 = message ? message->Value2 : 0;
    const int x3 = message ? message->Value3 : 0;
    const int x4 = message ? message->Value4 : 0;
    MessageBuilder b;
    // Index of the first byte after the header, handed to SendMessage: 7 after ownHeader, 5 after
    // gsHeader, 0 for messages without either. In those two forms the zero before 0xF7 holds the
    // checksum position; it is not computed here.
    int start = 0;
    int route = 0;
    int sendPart = part;
    int sendSub = subPart;
    auto ownHeader = [&] {
        b.Status(0xF0), b.Data(mk), b.Data(dv), b.Data(0), b.Data(0), b.Data(md), b.Data(0x12);
    };
    auto gsHeader = [&] {
        b.Status(0xF0), b.Data(mk), b.Data(dv), b.Data(0x42), b.Data(0x12);
    };
    switch (kind) {
    case 176:
        b.Status(0xB0 | n), b.Data(entry), b.Data(value);
        route = 5;
        break;
    case 192:
        b.Status(0xC0 | n), b.Data(value);
        route = 4;
        break;
    case 270: {
        if (!bytes) {
            LogWrite(LogCategory::Midi, "%s %s: sound message without its patch bytes not sent",
                     m_MakerName.GetString(), m_ModelName.GetString());
            CountRefusedParameter();
            return 1;
        }
        // The order in bytes is bank MSB, program, bank LSB. Both bank selects must go out before
        // the program change, since a bank takes effect with the next program change. All three
        // messages are checked before the first is sent, so a bad program number cannot leave the
        // bank changed alone.
        MessageBuilder msb, lsb, program;
        msb.Status(0xB0 | n), msb.Data(0x00), msb.Data(bytes[0]);
        lsb.Status(0xB0 | n), lsb.Data(0x20), lsb.Data(bytes[2]);
        program.Status(0xC0 | n), program.Data(bytes[1]);
        if (msb.Bad() || lsb.Bad() || program.Bad()) {
            LogWrite(LogCategory::Midi, "%s %s: patch %d/%d/%d refused (a data byte holds 0 to 127); nothing sent",
                     m_MakerName.GetString(), m_ModelName.GetString(), bytes[0], bytes[2], bytes[1]);
            CountRefusedParameter();
            return 1;
        }
        SendMessage(msb.Message(), 0, part, subPart, 5);
        SendMessage(lsb.Message(), 0, part, subPart, 5);
        SendMessage(program.Message(), 0, part, subPart, 4);
        return 1;
    }
    case 271: {
        // Missing patch bytes become -1, which Data marks as bad, so the common check below
        // refuses the message without a separate null test.
        int msb = bytes ? bytes[0] : -1;
        int pc = bytes ? bytes[1] : -1;
        int lsb = bytes ? bytes[2] : -1;
        // Parts 0 to 15 are addressed by their number, part 9 as 0x29. Parts 16 to 23 take the
        // 30-byte form with a type byte. Other parts return 0, which is not counted as a refusal
        // and leaves them to the model.
        if (part >= 0 && part <= 15) {
            ownHeader();
            b.Data(0x18), b.Data(0x00), b.Data(0x20 + part), b.Data(0x06), b.Data(msb), b.Data(lsb), b.Data(pc);
            b.Data(0), b.Status(0xF7);
            start = 7;
            route = 14;
        } else if (part >= 16 && part <= 23) {
            gsHeader();
            b.Data(0x00), b.Data(0x00), b.Data(0x6E), b.Data(0x00), b.Data(TonePartType(part));
            b.Data(msb), b.Data(lsb), b.Data(pc);
            b.Zeros(10);
            b.Data(0x51);
            b.Zeros(4);
            b.Data(0), b.Status(0xF7);
            start = 5;
            route = 11;
        } else {
            return 0;
        }
        break;
    }
    case 280:
        // A universal SysEx identity reply. It describes the device and not a part, so part and
        // sub-part are cleared.
        b.Status(0xF0), b.Data(0x7E), b.Data(dv), b.Data(0x06), b.Data(0x02), b.Data(0x41), b.Data(0x54);
        b.Data(0x02), b.Data(0x00), b.Data(0x00), b.Data(0x00), b.Data(0x03), b.Data(0x00), b.Data(0x00);
        b.Status(0xF7);
        sendPart = sendSub = -1;
        break;
    case 349:
    case 350:
    case 351:
    case 371:
    case 376:
        ownHeader();
        b.Data(x1), b.Data(x2), b.Data(x3), b.Data(x4);
        // Kind 376 prefers the first of the caller's bytes when they are given; the other kinds
        // here send value.
        b.Data(kind == 376 && bytes ? bytes[0] : value);
        b.Data(0), b.Status(0xF7);
        start = 7;
        route = kind == 351 ? PART_MESSAGE_OWN : 0;
        if (kind == 371)
            sendPart = sendSub = -1;
        break;
    case 352:
        ownHeader();
        // Splits an 8-bit value into two 4-bit halves, because one data byte holds only 7 bits:
        // 200 (0xC8) goes out as 0x0C, 0x08. The masks drop higher bits, so the range check does
        // not catch a value above 255.
        b.Data(x1), b.Data(x2), b.Data(x3), b.Data(x4), b.Data(value >> 4 & 0x0F), b.Data(value & 0x0F);
        b.Data(0), b.Status(0xF7);
        start = 7;
        break;
    case 400:
    case 401:
    case 402:
        gsHeader();
        b.Data(x1), b.Data(x2), b.Data(x3), b.Data(value);
        b.Data(0), b.Status(0xF7);
        start = 5;
        route = kind == 402 ? 10 : 0;
        break;
    case 403: {
        // The four data digits form a number centred on 0x400. 4420 gives c = 78 (0x4E) and sends
        // 0, 4, 4, 0x0E. 4380 gives -78, whose low eight bits are 0xB2, and sends 0, 3, 0x0B, 2,
        // that is 0x400 - 78. Eight bits are enough for values within 65 of 4400.
        int c = (value - 4400) * 39 / 10;  // x 3.9, truncated toward zero
        gsHeader();
        b.Data(x1), b.Data(x2), b.Data(x3), b.Data(0x00), b.Data(value < 4400 ? 3 : 4);
        b.Data(c >> 4 & 0x0F), b.Data(c & 0x0F);
        b.Data(0), b.Status(0xF7);
        start = 5;
        break;
    }
    case 405:
        gsHeader();
        // Sends value - 128 as a signed byte in two halves: 64 gives -64, sent as 0x0C, 0x00, and
        // 128 gives 0, 0. The low half can come from value itself because subtracting 128 leaves
        // the low four bits as they are.
        b.Data(x1), b.Data(x2), b.Data(x3), b.Data((value - 128) >> 4 & 0x0F), b.Data(value & 0x0F);
        b.Data(0), b.Status(0xF7);
        start = 5;
        break;
    case 801:
        // The four values form the whole body, with no address header and no checksum position, so
        // start stays 0.
        b.Status(0xF0), b.Data(x1), b.Data(x2), b.Data(x3), b.Data(x4), b.Status(0xF7);
        sendPart = sendSub = -1;
        break;
    case 802:
        gsHeader();
        b.Data(x1), b.Data(x2), b.Data(x3), b.Data(x4);
        b.Data(0), b.Status(0xF7);
        start = 5;
        sendPart = sendSub = -1;
        break;
    case 900:
        // Universal real-time SysEx to all devices (the second 0x7F); entry and value form the
        // closing parameter and value pair.
        b.Status(0xF0), b.Data(0x7F), b.Data(0x7F), b.Data(0x04), b.Data(0x05), b.Data(0x01);
        b.Data(x1), b.Data(x2), b.Data(x3), b.Data(x4), b.Data(entry), b.Data(value), b.Status(0xF7);
        sendPart = sendSub = -1;
        break;
    default:
        return 0;
    }
    // One check for every message built in b. It returns 1 and not 0, so a refused message is not
    // tried again through the model; the refusal shows only in the log and the count.
    if (b.Bad()) {
        LogWrite(LogCategory::Midi,
                 "%s %s: message of kind %d refused: byte %d would be %d (a data byte holds 0 to 127); nothing sent",
                 m_MakerName.GetString(), m_ModelName.GetString(), kind, b.BadIndex(), b.BadValue());
        CountRefusedParameter();
        return 1;
    }
    SendMessage(b.Message(), start, sendPart, sendSub, route);
    // A value at the part's own address is what the instrument holds of the part now.
    if (kind == 351 && PartExists(part) && x1 == OWN_PART_BLOCK && x2 == 0 &&
        x3 == PartToSystemAddressByte(part, OWN_PART_BLOCK)) {
        // Reached only after the send, so a refused value is never noted. The cast loses nothing,
        // since Data has already held value to 0 to 127.
        const BYTE sent = static_cast<BYTE>(value);
        PartLutNoteOwnSent(m_Parts[part]->GetPartLut(), x4, &sent, 1);
    }
    if (kind == 401 && x3 == 4) {
        // The GS master volume goes to the instrument's own address as well.
        PARAMETER_MESSAGE_TYPE own;
        ParameterMessageInit(&own);
        own.Kind = 350;
        own.Value1 = 2;
        own.Value2 = 0;
        own.Value3 = 0;
        own.Value4 = 5;
        // The second message has kind 350, which the switch builds directly, so this call goes no
        // deeper than one level.
        SendPartParameterFull(part, subPart, -1, value, nullptr, &own, app);
    }
    return 1;
}

// Tries the common forms first and then the model's own send. The result 0 says only that the
// model was given its turn, not whether it sent anything.
int CInstrument::SendPartParameterFull(int part, int subPart, int entry, int value, const int* bytes,
                                       PARAMETER_MESSAGE_TYPE* message, CInstrumentApplication* app)
{
    if (SendPartParameter(part, subPart, entry, value, bytes, message, app))
        return 1;
    if (m_TypeId == INSTRUMENT_SOUND_MODULE) {
        SoundModuleSendParameter(this, PartExists(part) ? m_Parts[part] : nullptr, subPart, entry, value, message, app);
    } else if (IsArrangerQL()) {
        // An arranger is looked up through the given or current application; only when there is
        // none does the instrument's own ArrangerModel() serve.
        CInstrumentApplication* current = AppOrCurrent(app);
        CArrangerModel* arranger = current ? ArrangerOfApp(current) : ArrangerModel();
        if (arranger)
            arranger->SendParameterGroup(part, subPart, entry, value, bytes, message, app);
    }
    return 0;
}

// Report mode 1 prints the value, mode 0 sends it, and other modes do neither; after that a
// sub-part of 0 or more has the value posted, unless the send path returned earlier. False is
// returned only when a message given by the caller was refused; a missing part counts as true.
bool CInstrument::ApplyPartParameter(CInstrumentPart* partObject, int part, int subPart, int entry, int value,
                                     PARAMETER_MESSAGE_TYPE* message, CInstrumentApplication* app, FILE* report,
                                     int reportMode)
{
    CInstrumentPart* p = partObject ? partObject : (PartExists(part) ? m_Parts[part] : nullptr);
    if (!p)
        return true;
    if (reportMode == 1 && report) {
        std::fprintf(report, " %c ", app ? app->GetReportSeparator() : ';');
        PART_LUT* lut = p->GetPartLut();
        if (lut && entry >= 0 && entry < LUT_ENTRIES) {
            BYTE receivedFlag, received, definedFlag, defined;
            {
                // The four bytes are copied under the lock, so they belong together, and the
                // formatting and file output run after it is released.
                CPartLutLock lock(lut);
                const SUBPART_LUT* sub = PartLutGetSubPart(lut, subPart);
                receivedFlag = sub->ReceivedFlags[entry];
                received = sub->ReceivedValues[entry];
                definedFlag = sub->DefinedFlags[entry];
                defined = sub->DefinedValues[entry];
            }
            int type = Controller4Parts[entry].DisplayType;
            CString text;
            if (subPart >= 0 && receivedFlag) {
                FormatParameterValue(this, type, received, 0, &text, 0);
                std::fprintf(report, "%c%s%c ==> ", ' ', text.GetString(), ' ');
            }
            FormatParameterValue(this, type, defined, 0, &text, 0);
            // Square brackets mark a value that is not defined. If the texts are plain numbers, a
            // received 100 with an undefined 90 prints as " 100  ==> [90]".
            std::fprintf(report, "%c%s%c", definedFlag ? ' ' : '[', text.GetString(), definedFlag ? ' ' : ']');
        }
    } else if (reportMode == 0) {
        if (message) {
            const unsigned refused = RefusedParameterCount();
            SendPartParameterFull(part, subPart, entry, value, nullptr, message, app);
            // Refused: the instrument did not get the value, nothing records it.
            if (RefusedParameterCount() != refused)
                return false;
            // Sent: the sub-part's table takes the value without a second message.
            if (subPart >= 0 && entry >= 0 && entry < LUT_ENTRIES && entry != PART_PARAMETER_PROGRAM) {
                CSubstituteList* owner = app ? app->GetSettingsOwner(p->m_SubstitutionCache) : nullptr;
                p->DefineSentValue(entry, value, owner, subPart);
                return true;
            }
        } else {
            int controllerMode = p->GetControllerValue(PART_PARAMETER_CONTROLLER_MODE, -1, nullptr, false);
            PARAMETER_MESSAGE_TYPE built;
            // PartControllerBuildMessage gives 0 on success. Entries above 127 have no controller
            // number and always try it; lower ones do so only in controller mode 0. Entry 7 in
            // another mode therefore becomes a control change, while an entry above 127 that
            // cannot be built, other than the program, sends nothing.
            if ((controllerMode == 0 || entry > 127) &&
                PartControllerBuildMessage(entry, m_TypeId, part, p->m_Kind, &built) == 0) {
                SendPartParameterFull(part, subPart, entry, value, nullptr, &built, app);
            } else if (entry == PART_PARAMETER_PROGRAM || (entry >= 0 && entry <= 127)) {
                PARAMETER_MESSAGE_TYPE channel;
                ParameterMessageInit(&channel);
                channel.Kind = entry == PART_PARAMETER_PROGRAM ? 192 : 176;
                channel.Flag = 0;
                channel.Id = entry;
                SendPartParameterFull(part, subPart, entry, value, nullptr, &channel, app);
            }
        }
    }
    if (subPart >= 0) {
        CSubstituteList* owner = app ? app->GetSettingsOwner(p->m_SubstitutionCache) : nullptr;
        p->PostValue(entry, value, owner, part, subPart);
    }
    return true;
}

// Finds a sound by patch, or by key when no patch is given, then sends it (mode 1), posts its key
// (mode 0) or does neither. The result is 1 only when the sound was also stored as the part's
// definition; with store false it is 0 even after a send. A given part object overrides the part
// number.
int CInstrument::SelectPartSound(CInstrumentPart* partObject, int part, int subPart, const int* key,
                                 const BYTE* patch, bool store, int mode, CInstrumentApplication* app)
{
    CInstrumentPart* p = partObject;
    if (p)
        part = p->GetIndex();
    else if (PartExists(part))
        p = m_Parts[part];
    else
        return 0;
    PART_LUT* lut = p->GetPartLut();
    if (!lut)
        return 0;
    {
        CPartLutLock lock(lut);
        if (subPart >= lut->SubPartCount)
            return 0;
    }
    SOUND_TYPE* sound = patch ? FindSound(patch, false) : (key ? FindSoundByKey(*key, false) : nullptr);
    if (!sound)
        return 0;
    const MIDI_PATCH_TYPE found = sound->Patch;
    if (mode == 1) {
        // The order that kinds 270 and 271 read: bank 87/64 with program 5 is {87, 5, 64}.
        const int bytes[3] = {found.BankMSB, found.Program, found.BankLSB};
        PARAMETER_MESSAGE_TYPE message;
        ParameterMessageInit(&message);
        message.Flag = 0;
        // A controller mode not read or defined yet takes the channel messages while the part has
        // a receive channel to send them on; without one the sound goes as the data set.
        int controllerMode = p->GetControllerValue(PART_PARAMETER_CONTROLLER_MODE, -1, nullptr, false);
        if (controllerMode == LUT_UNSET) {
            const int channel = p->GetRxChannel();
            // Kind 270 would be refused without a channel; mode 0 selects kind 271, which is
            // addressed by part and needs none.
            if (channel < 0 || channel > 15)
                controllerMode = 0;
        }
        if (controllerMode != 0) {
            message.Kind = 270;
            message.Id = PART_PARAMETER_PROGRAM;
        } else {
            message.Kind = 271;
            // SendPartParameter does not read these values for kind 271; they go along to the
            // model's send, which takes over for parts outside 0 to 23.
            message.Value1 = PartAddressBase(p->m_Kind);
            message.Value2 = p->m_Number;
            message.Value3 = 0;
            message.Id = 569;
        }
        SendPartParameterFull(part, subPart, -1, -1, bytes, &message, app);
        if (app)
            app->RequestTableViewUpdate(m_TypeId, part, subPart);
    } else if (mode == 0) {
        // A result other than 0 is a failure and ends here, so the defined patch stays as it was.
        if (p->PostValue(LUT_ENTRY_PATCH_KEY, found.ID, nullptr, part, subPart) != 0)
            return 0;
    }
    if (!store)
        return 0;
    // The program comes first here, unlike in the bytes array above.
    p->SetDefinedPatch(found.Program, found.BankMSB, found.BankLSB, subPart);
    p->m_Redraw[PART_REDRAW_SOUND] = 1;
    return 1;
}

// Posts the playing key of a sub-part again, but only while it is the part's active sub-part and
// its sound has an origin. PostValue reports success as 0, which is turned into 1.
int CInstrument::SendSubPartSound(int part, int subPart)
{
    if (subPart < 0 || GetActiveSubPart(part) != subPart)
        return 0;
    const SUBPART_SOUND playing = GetSubPartSound(part, subPart);
    if (playing.Origin == SUBPART_SOUND_NONE)
        return 0;
    return m_Parts[part]->PostValue(LUT_ENTRY_PLAYING_KEY, playing.Key, nullptr, part, subPart) == 0 ? 1 : 0;
}

int CInstrument::SendConfiguration(int selector1, int selector2, int selector3, int selector4,
                                   CInstrumentApplication* app, int reportMode, FILE* report, int option)
{
    FILE* file = report;
    bool own = false;
    if (reportMode != 0 && !file && app) {
        file = app->ChooseConfigurationFile(reportMode, this);
        // Marks a file opened here, which must also be closed here; a report passed in stays open
        // for its caller. It also implies that app is not null, which the close below relies on.
        own = file != nullptr;
    }
    int result = 0;
    if (m_TypeId == INSTRUMENT_SOUND_MODULE) {
        ReturnFalse();
        result = 1;
    } else if (IsArrangerQL()) {
        CArrangerModel* arranger = app ? ArrangerOfApp(app) : ArrangerModel();
        if (arranger)
            result = arranger->SendConfiguration(selector1, selector2, selector3, selector4, reportMode, file, option,
                                                 app);
    }
    // Only a result of 1 keeps the file. Any other result drops it, and a file that cannot be
    // completed on disk turns a success into 0.
    if (own && !app->CloseConfigurationFile(file, result == 1))
        result = 0;
    return result;
}
