/*
 * Plays the instrument's end of a MIDI connection: it remembers what it is sent, answers requests
 * from that memory and imitates actions at its panel. Received messages come in through OnDataSet,
 * OnDataRequest and OnOtherMessage, which update the address maps, the part sounds and m_State,
 * and answer with Reply. The Panel methods change the same state first and then send messages
 * built from it. Outgoing system exclusive messages are put together by builders such as Status or
 * NameReply and pass through Finish, where a configured fault is put in. The getters and Panel
 * methods take PeerLock() themselves, while the write helpers and builders expect it to be held.
 */
#include "tests/peers/CQLArrangerPeer.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

using Bytes = std::vector<BYTE>;

// An address under the GS model number that carries arranger messages instead of memory.
// IsArranger looks for it in what arrives and Arranger() puts it in front of what is sent.
constexpr BYTE kOwnAddress[3] = {0x00, 0x00, 0x6E};
// The bank MSB that makes a program change select a performance; ChannelSelection and
// PanelLoadList send the same value.
constexpr BYTE kPerformanceBank = 122;

// Second address byte of each part in the GS blocks: song parts 0 to 15 in 0x40; in 0x50 the
// style parts and the tone parts (a tone part takes the byte of the channel it plays on).
constexpr int kSongPartByte[16] = {0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18,
                                   0x19, 0x10, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F};
// -1 marks a part without an address byte. It can't equal a BYTE, so PartOfAddressByte passes over
// these entries.
constexpr int kStyleTonePartByte[24] = {0x11, 0x12, 0x13, -1,   0x15, -1,   0x17, 0x18, 0x19, 0x10, -1,   -1,
                                        -1,   -1,   -1,   -1,   0x14, 0x16, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F};

// The tone part that the tone-change message's part code names (parts 16 to 23).
constexpr int kToneCodePart[8] = {16, 17, 20, 18, 21, 19, 23, 22};
// Where the tone-sound report carries the sound number of parts 16 to 23 (m[o], m[o + 1]).
constexpr int kToneSoundPlace[8] = {8, 10, 14, 18, 12, 16, 23, 20};

// The place of the program in the table, which is the variation from 0 to 3, or -1 when the table
// lacks it: program 64 among the intro programs gives 2.
int VariationOfProgram(int program, const int (&programs)[4])
{
    for (int i = 0; i < 4; ++i)
        if (programs[i] == program)
            return i;
    return -1;
}
constexpr int kVariationPrograms[4] = {0, 1, 8, 9};
constexpr int kIntroPrograms[4] = {66, 67, 64, 65};
constexpr int kEndingPrograms[4] = {74, 75, 72, 73};

// Joins the 7-bit address bytes into one number, so that adding 1 carries as the address does: 40
// 00 7F is 0x10007F, and one more is 0x100080, which is 40 01 00.
DWORD GsKey(const BYTE* a) { return DWORD(a[0]) << 14 | DWORD(a[1]) << 7 | a[2]; }
// The same for the four-byte addresses, which gives a 28-bit key.
DWORD OwnKey(const BYTE* a) { return DWORD(a[0]) << 21 | DWORD(a[1]) << 14 | DWORD(a[2]) << 7 | a[3]; }
// A size is sent in 7-bit bytes, highest first: 00 01 00 means 128.
DWORD Size(const BYTE* s, size_t count)
{
    DWORD size = 0;
    for (size_t i = 0; i < count; ++i)
        size = size << 7 | s[i];
    return size;
}

// A request for more is answered with the first 128 bytes, not refused.
constexpr DWORD kLargestReplyData = 128;

// "head a0 a1 ..." of an address key of so many bytes.
std::string Head(const char* head, DWORD key, int bytes)
{
    // Takes the key apart again, highest seven bits first: 0x100080 with 3 bytes adds " 40 01 00".
    // The mask keeps each byte to two digits, which part needs to hold it.
    std::string line = head;
    char part[4];
    for (int i = bytes - 1; i >= 0; --i) {
        std::snprintf(part, sizeof(part), " %02X", static_cast<unsigned>((key >> (7 * i)) & 0x7F));
        line += part;
    }
    return line;
}

std::string Hex(const char* head, DWORD key, int bytes, BYTE value)
{
    char part[4];
    std::snprintf(part, sizeof(part), " %02X", value);
    return Head(head, key, bytes) + part;
}

// Keeps a value within a MIDI data byte, below 0x80. Larger numbers are sent as Seven(n >> 7) and
// Seven(n): 140 becomes 1 and 12.
BYTE Seven(int value) { return static_cast<BYTE>(value & 0x7F); }
BYTE Flag(bool on) { return on ? 1 : 0; }

} // namespace

const char* QLModelName(QLModel model)
{
    switch (model) {
    case QLModel::QL3:
        return "QL-3";
    case QLModel::QL6:
        return "QL-6";
    case QLModel::QL4m:
        break;
    }
    // Also reached by a value outside the enumeration, so the result is never null.
    return "QL-4m";
}

// Compares with the texts of QLModelName, so a name must match exactly, hyphen included. On false,
// *model is left as it was.
bool ParseQLModel(const std::string& name, QLModel* model)
{
    for (QLModel m : {QLModel::QL4m, QLModel::QL3, QLModel::QL6}) {
        if (name == QLModelName(m)) {
            *model = m;
            return true;
        }
    }
    return false;
}

CQLArrangerPeer::CQLArrangerPeer(QLPeerSettings settings)
    : CInstrumentPeer(settings.peer), m_Model(settings.model), m_Device(settings.peer.device), m_Ql(std::move(settings))
{
    if (m_Ql.osVersion.empty())
        m_Ql.osVersion = m_Model == QLModel::QL4m ? "1.07" : "1.00";
    // Name numbers travel in two 7-bit bytes, hence the limit of 16383.
    m_Ql.firstNameNumber = std::clamp(m_Ql.firstNameNumber, 0, 16383);
    // OnDataRequest divides by this number, so it must not be zero.
    m_Ql.namesPerBurst = std::max<size_t>(m_Ql.namesPerBurst, 1);
    // -1 means that no bank select has come on the channel yet, which differs from a received bank
    // 0.
    m_BankMsb.fill(-1);
    m_BankLsb.fill(-1);
}

CQLArrangerPeer::~CQLArrangerPeer()
{
    // Called here while the maps and the state that the message handlers use still exist; they are
    // destroyed once this destructor's body is done.
    Close();
}

// -1 for a part outside the block's table, for a part without a byte and for any other block.
int CQLArrangerPeer::PartAddressByte(int part, int block)
{
    if (block == 0x40 && part >= 0 && part < 16)
        return kSongPartByte[part];
    if (block == 0x50 && part >= 0 && part < 24)
        return kStyleTonePartByte[part];
    return -1;
}

// The same byte names different parts in the two blocks: 0x14 is part 3 in block 0x40 and part 16
// in block 0x50.
int CQLArrangerPeer::PartOfAddressByte(BYTE byte, int block)
{
    for (int part = 0; part < 24; ++part)
        if (PartAddressByte(part, block) == byte)
            return part;
    return -1;
}

// Repacks 8-bit characters, with their closing zero, into 7-bit data bytes, highest bit first. "A"
// is 41 00, in bits 01000001 00000000, and is sent as 20 40 00. Names are cut to 120 characters.
std::vector<BYTE> CQLArrangerPeer::PackName(const std::string& name)
{
    std::string text = name.substr(0, 120);
    text.push_back('\0');
    Bytes packed;
    unsigned bits = 0;
    int held = 0;
    for (char c : text) {
        bits = bits << 8 | static_cast<BYTE>(c);
        held += 8;
        // Up to six bits can be left from the character before, so one character may complete two
        // groups: 6 + 8 = 14.
        while (held >= 7) {
            held -= 7;
            packed.push_back(static_cast<BYTE>((bits >> held) & 0x7F));
        }
        // Drops the bits already packed, so that they can't come back in a later group and bits
        // stays small.
        bits &= (1u << held) - 1;
    }
    // The last bits move to the top of their group, with zeros below them.
    if (held > 0)
        packed.push_back(static_cast<BYTE>((bits << (7 - held)) & 0x7F));
    return packed;
}

// --- Settings and state ------------------------------------------------------------------------

void CQLArrangerPeer::SetPerformanceList(const std::string& name, std::vector<std::string> names)
{
    // Changes the list without sending anything; the next request reads it. PanelLoadList is the
    // way that also announces a list.
    std::lock_guard<std::mutex> lock(PeerLock());
    m_ListName = name;
    m_Names = std::move(names);
}

void CQLArrangerPeer::SetNameGap(DWORD gapMs, size_t namesPerBurst)
{
    std::lock_guard<std::mutex> lock(PeerLock());
    m_Ql.nameGapMs = gapMs;
    m_Ql.namesPerBurst = std::max<size_t>(namesPerBurst, 1);
}

void CQLArrangerPeer::SetFirstNameNumber(int number)
{
    std::lock_guard<std::mutex> lock(PeerLock());
    m_Ql.firstNameNumber = std::clamp(number, 0, 16383);
}

void CQLArrangerPeer::SetReplyFault(const QLReplyFault& fault)
{
    // Takes effect in Finish, so messages already finished keep their form.
    std::lock_guard<std::mutex> lock(PeerLock());
    m_Fault = fault;
}

QLArrangerState CQLArrangerPeer::State() const
{
    std::lock_guard<std::mutex> lock(PeerLock());
    return m_State;
}

void CQLArrangerPeer::SetState(const QLArrangerState& state)
{
    // Sends nothing, and takes the values as they are; the builders limit them when a message is
    // made.
    std::lock_guard<std::mutex> lock(PeerLock());
    m_State = state;
}

// --- Memory ------------------------------------------------------------------------------------

int CQLArrangerPeer::GsByte(BYTE a0, BYTE a1, BYTE a2) const
{
    // -1 tells a byte that was never written, or was erased by a reset, from a written 0. A data
    // request can't show the difference: it answers 0 for both.
    const BYTE a[3] = {a0, a1, a2};
    std::lock_guard<std::mutex> lock(PeerLock());
    auto it = m_GsMemory.find(GsKey(a));
    return it == m_GsMemory.end() ? -1 : it->second;
}

int CQLArrangerPeer::PartByte(int block, int part, BYTE offset) const
{
    // GsByte takes the lock, so it must not be held here: a std::mutex can't be locked twice by
    // one thread.
    int byte = PartAddressByte(part, block);
    return byte < 0 ? -1 : GsByte(static_cast<BYTE>(block), static_cast<BYTE>(byte), offset);
}

int CQLArrangerPeer::OwnByte(BYTE a1, BYTE a2, BYTE a3, BYTE a4) const
{
    const BYTE a[4] = {a1, a2, a3, a4};
    std::lock_guard<std::mutex> lock(PeerLock());
    auto it = m_OwnMemory.find(OwnKey(a));
    return it == m_OwnMemory.end() ? -1 : it->second;
}

QLToneSound CQLArrangerPeer::PartSound(int part) const
{
    std::lock_guard<std::mutex> lock(PeerLock());
    return part >= 0 && part < kParts ? m_PartSounds[static_cast<size_t>(part)] : QLToneSound{};
}

int CQLArrangerPeer::PerformancePartByte(int channelPart, BYTE offset) const
{
    if (channelPart < 0 || channelPart > 15)
        return -1;
    // The 16 channel parts lie one after another in the third address byte, 0x20 to 0x2F.
    return OwnByte(0x18, 0x00, static_cast<BYTE>(0x20 + channelPart), offset);
}

std::vector<BYTE> CQLArrangerPeer::ArrangerData(BYTE type) const
{
    std::lock_guard<std::mutex> lock(PeerLock());
    return type < 128 ? m_Arranger[type] : Bytes{};
}

// Counts every arrival, so a repeat with the same data can be seen although ArrangerData looks
// unchanged.
size_t CQLArrangerPeer::ArrangerMessages(BYTE type) const
{
    std::lock_guard<std::mutex> lock(PeerLock());
    return type < 128 ? m_ArrangerCount[type] : 0;
}

size_t CQLArrangerPeer::GsResets() const
{
    std::lock_guard<std::mutex> lock(PeerLock());
    return m_GsResets;
}

size_t CQLArrangerPeer::Refused() const
{
    std::lock_guard<std::mutex> lock(PeerLock());
    return m_Refused;
}

int CQLArrangerPeer::Controller(int channel, int controller) const
{
    std::lock_guard<std::mutex> lock(PeerLock());
    return m_Channels.Controller(channel, controller);
}

PeerChannels CQLArrangerPeer::Channels() const
{
    std::lock_guard<std::mutex> lock(PeerLock());
    return m_Channels;
}

// One text line for each thing remembered. The lines begin with the words given to NoteWritten,
// such as "gs 40 01 00", so a note can be matched to its line here.
std::vector<std::string> CQLArrangerPeer::MemoryLines() const
{
    std::lock_guard<std::mutex> lock(PeerLock());
    std::vector<std::string> lines;
    for (const auto& [key, value] : m_GsMemory)
        lines.push_back(Hex("gs", key, 3, value));
    for (const auto& [key, value] : m_OwnMemory)
        lines.push_back(Hex("own", key, 4, value));
    for (int p = 0; p < kParts; ++p) {
        const QLToneSound& sound = m_PartSounds[static_cast<size_t>(p)];
        // A negative program means that no sound was chosen for this part.
        if (sound.program < 0)
            continue;
        char line[32];
        std::snprintf(line, sizeof(line), "sound %02X %02X %02X %02X", static_cast<unsigned>(p),
                      static_cast<unsigned>(sound.msb), static_cast<unsigned>(sound.lsb),
                      static_cast<unsigned>(sound.program));
        lines.push_back(line);
    }
    for (size_t t = 0; t < m_Arranger.size(); ++t) {
        // The count decides, not the data: a type that came without data bytes is still listed.
        if (!m_ArrangerCount[t])
            continue;
        char part[4];
        std::snprintf(part, sizeof(part), "%02X", static_cast<unsigned>(t));
        std::string line = std::string("arranger ") + part;
        for (BYTE b : m_Arranger[t]) {
            std::snprintf(part, sizeof(part), " %02X", b);
            line += part;
        }
        lines.push_back(line);
    }
    for (std::string& line : m_Channels.Lines())
        lines.push_back(std::move(line));
    return lines;
}

// With PeerLock() held.
void CQLArrangerPeer::WriteGs(const BYTE* address, const BYTE* data, size_t length)
{
    // Data 00 at 40 00 7F is the GS reset. It clears the 0x40 block, the song parts' sounds and
    // the channel state; the 0x50 block, the other parts' sounds and the four-byte memory stay. It
    // is counted but not stored as a byte.
    if (address[0] == 0x40 && address[1] == 0x00 && address[2] == 0x7F && length >= 1 && data[0] == 0x00) {
        ++m_GsResets;
        std::erase_if(m_GsMemory, [](const auto& entry) { return entry.first >> 14 == 0x40; });
        std::fill(m_PartSounds.begin(), m_PartSounds.begin() + kSongParts, QLToneSound{});
        m_Channels.Forget();
        NoteWritten("gs reset");
        return;
    }
    // One data byte under a part number is a sound choice, not memory: the address holds part,
    // bank LSB, bank MSB and the data is the program. So 10 02 57 with data 05 gives part 16 the
    // sound 57 02 05.
    if (address[0] < kParts && length == 1) {
        m_PartSounds[address[0]] = {address[2], address[1], data[0]};
        NoteWritten(Head("sound", address[0], 1));
        return;
    }
    DWORD key = GsKey(address);
    for (size_t i = 0; i < length; ++i) {
        // The mask wraps an address past 7F 7F 7F round to 00 00 00, so the key stays within three
        // 7-bit bytes.
        const DWORD at = (key + static_cast<DWORD>(i)) & 0x1FFFFF;
        m_GsMemory[at] = data[i];
        NoteWritten(Head("gs", at, 3));
    }
}

// The MFX units the model has: MFX 2 only on the QL-6, MFX C not on the QL-3.
bool CQLArrangerPeer::ModelLacks(const BYTE* a) const
{
    // Each unit has two places: a block of its own under 18 00, where the last address byte
    // doesn't matter, and one exact address under 01 00 00.
    bool mfx2 = (a[0] == 0x18 && a[1] == 0 && a[2] == 0x08) || (a[0] == 0x01 && a[1] == 0 && a[2] == 0 && a[3] == 0x34);
    bool mfxC = (a[0] == 0x18 && a[1] == 0 && a[2] == 0x76) || (a[0] == 0x01 && a[1] == 0 && a[2] == 0 && a[3] == 0x3E);
    // The QL-6 thus lacks neither, the QL-4m lacks MFX 2 and the QL-3 lacks both.
    return (mfx2 && m_Model != QLModel::QL6) || (mfxC && m_Model == QLModel::QL3);
}

void CQLArrangerPeer::WriteOwn(const BYTE* address, const BYTE* data, size_t length)
{
    // A refused message is dropped whole: it is counted, but neither stored nor noted.
    if (ModelLacks(address)) {
        ++m_Refused;
        return;
    }
    DWORD key = OwnKey(address);
    for (size_t i = 0; i < length; ++i) {
        const DWORD at = (key + static_cast<DWORD>(i)) & 0xFFFFFFF;
        m_OwnMemory[at] = data[i];
        NoteWritten(Head("own", at, 4));
    }
}

// --- Received ----------------------------------------------------------------------------------

bool CQLArrangerPeer::ForUs(const MakerSysEx& m) const
{
    // 0x7F is the device number that addresses every device.
    return m.device == m_Device || m.device == 0x7F;
}

namespace {

bool IsGs(const MakerSysEx& m)
{
    return m.modelLength == 1 && m.model[0] == 0x42 && m.addressLength == 3;
}

bool IsOwn(const MakerSysEx& m)
{
    return m.modelLength == 3 && m.model[0] == 0 && m.model[1] == 0 && m.model[2] == 0x54 && m.addressLength == 4;
}

bool IsArranger(const MakerSysEx& m)
{
    // The order matters: IsGs makes sure of three address bytes before they are compared. At least
    // one data byte is required because the callers read the type from it.
    return IsGs(m) && std::equal(kOwnAddress, kOwnAddress + 3, m.Address()) && m.DataLength() >= 1;
}

} // namespace

void CQLArrangerPeer::OnDataSet(const MakerSysEx& m)
{
    if (!ForUs(m))
        return;
    // Must come before IsGs, which is true for arranger messages as well; otherwise they would be
    // written to memory or taken for a sound of part 0.
    if (IsArranger(m))
        ArrangerMessage(m.Data(), m.DataLength());
    else if (IsGs(m))
        WriteGs(m.Address(), m.Data(), m.DataLength());
    else if (IsOwn(m))
        WriteOwn(m.Address(), m.Data(), m.DataLength());
}

// data[0] is the type, data[1] on the data bytes d0, d1, ... (the 26-byte message has twelve, then
// 00 00 and the marker).
void CQLArrangerPeer::ArrangerMessage(const BYTE* data, size_t length)
{
    BYTE type = data[0];
    const BYTE* d = data + 1;
    size_t count = length - 1;
    // The raw bytes are kept for every type, also for those the switch below does nothing with.
    m_Arranger[type].assign(d, d + count);
    ++m_ArrangerCount[type];
    NoteWritten(Head("arranger", type, 1));
    // Bytes missing from a short message read as 0.
    auto at = [&](size_t i) -> int { return i < count ? d[i] : 0; };
    switch (type) {
    case 0:  // tone change: part code, bank MSB, bank LSB, program
        // The part code is translated before it is used as an index: code 4 is part 21, so the
        // sound goes to place 5. Short messages and codes from 8 up change nothing here.
        if (count >= 4 && d[0] < 8)
            m_State.toneSounds[static_cast<size_t>(kToneCodePart[d[0]] - 16)] = {d[1], d[2], d[3]};
        break;
    case 1:  // style: LSB, MSB, LSB, variation
        m_State.selection = QLSelection::Style;
        m_State.styleBytes = {BYTE(at(0)), BYTE(at(1)), BYTE(at(2))};
        // The message carries bytes but no style number, so the old number no longer holds;
        // Selection reports 0 for it.
        m_State.styleNumber = -1;
        if (at(3) < 4)
            m_State.variation = at(3);
        break;
    case 2:
        // A shorter message changes the first switches and leaves the others as they were.
        std::copy_n(d, std::min<size_t>(count, 12), m_State.partSwitches.begin());
        break;
    case 3:
        ArrangerCommand(d, count);
        break;
    case 20:  // performance: d3 bank LSB, d4 program
        if (count >= 5) {
            // Two 7-bit halves: 1 and 5 give performance 133.
            m_State.performance = d[3] * 128 + d[4];
            m_State.selection = QLSelection::Performance;
        }
        break;
    default:
        break;
    }
}

// d[0] is the command and the bytes after it are its values. Command 0 changes nothing but asks
// for the status, the same answer as a data request of type 3.
void CQLArrangerPeer::ArrangerCommand(const BYTE* d, size_t count)
{
    auto at = [&](size_t i) -> int { return i < count ? d[i] : 0; };
    QLArrangerState& s = m_State;
    switch (at(0)) {
    case 0:
        Reply(Finish(Status()));
        break;
    case 1:
    case 2:
    case 3:
    case 4:
        // Commands 1 to 4 choose variations 0 to 3, and their second byte sets the automatic
        // fill-in at the same time.
        s.variation = at(0) - 1;
        s.fillInAuto = at(1) == 1;
        break;
    case 5:
        s.intro = false;
        break;
    case 6:
        s.ending = false;
        break;
    case 8:
        s.bassInversion = at(1) == 1;
        break;
    case 9:
        s.arrangerMode = at(1);
        break;
    case 12:
        s.sync = at(1) <= 2 ? at(1) : 0;
        break;
    case 13:
        // Joined from two 7-bit bytes, which Status() takes apart again: 1 and 12 are tempo 140.
        s.tempo = at(1) * 128 + at(2);
        break;
    default:
        break;
    }
}

void CQLArrangerPeer::OnDataRequest(const MakerSysEx& m)
{
    if (!ForUs(m))
        return;
    if (IsArranger(m)) {
        switch (m.Data()[0]) {
        case 1:
            Reply(Finish(NameReply(19, 0, m_ListName)));
            break;
        case 3:
            Reply(Finish(Status()));
            break;
        case 5:
            Reply(Finish(Version()));
            break;
        case 7:
            for (size_t i = 0; i < m_Names.size(); ++i) {
                // Numbers wrap after 14 bits: with a first number of 16383, the second name gets
                // 0.
                int number = (m_Ql.firstNameNumber + static_cast<int>(i)) & 0x3FFF;
                // The gap goes with the first name of each burst, the very first included: with
                // bursts of 4, names 0, 4 and 8 carry it and the others follow with 0.
                DWORD gap = i % m_Ql.namesPerBurst == 0 ? m_Ql.nameGapMs : 0;
                Reply(Finish(NameReply(21, number, m_Names[i])), gap);
            }
            break;
        default:
            break;
        }
        return;
    }
    // A memory request: the address, then the size in as many bytes.
    bool gs = IsGs(m);
    // A size with another number of bytes than the address is ignored without an answer.
    if ((!gs && !IsOwn(m)) || m.DataLength() != m.addressLength)
        return;
    DWORD size = std::min(Size(m.Data(), m.DataLength()), kLargestReplyData);
    Bytes body(m.Address(), m.Address() + m.addressLength);
    if (gs) {
        DWORD key = GsKey(m.Address());
        for (DWORD i = 0; i < size; ++i) {
            auto it = m_GsMemory.find((key + i) & 0x1FFFFF);
            // A byte that was never written is reported as 0.
            body.push_back(it == m_GsMemory.end() ? 0 : it->second);
        }
        Reply(Finish(MakeMakerSysEx({m_Device, 0x42}, kMakerDT1, body)));
    } else {
        DWORD key = OwnKey(m.Address());
        for (DWORD i = 0; i < size; ++i) {
            auto it = m_OwnMemory.find((key + i) & 0xFFFFFFF);
            body.push_back(it == m_OwnMemory.end() ? 0 : it->second);
        }
        Reply(Finish(MakeMakerSysEx({m_Device, 0x00, 0x00, 0x54}, kMakerDT1, body)));
    }
}

void CQLArrangerPeer::OnOtherMessage(const BYTE* data, size_t length)
{
    // Lets channel messages through, status 0x80 to 0xEF with at least one data byte; the rest is
    // ignored.
    if (length < 2 || data[0] < 0x80 || data[0] >= 0xF0)
        return;
    NoteWritten(m_Channels.Take(data, length));
    int channel = data[0] & 0x0F;
    int kind = data[0] & 0xF0;
    if (kind == 0xB0 && length == 3) {
        // Bank selects are only remembered here. They take effect with the next program change on
        // their channel, which reads both halves.
        if (data[1] == 0)
            m_BankMsb[static_cast<size_t>(channel)] = data[2];
        else if (data[1] == 32)
            m_BankLsb[static_cast<size_t>(channel)] = data[2];
        return;
    }
    if (kind != 0xC0)
        return;
    int program = data[1];
    // The tone channel is looked at first and ends the handling, so it wins if another role is set
    // to the same channel.
    if (channel == m_Ql.toneChannel) {
        const std::array<int, 3> key = {m_BankMsb[static_cast<size_t>(channel)], m_BankLsb[static_cast<size_t>(channel)],
                                        program};
        // Each choice is recorded, known or not. An answer follows only for a key given to
        // SetToneKeySounds, and its number replaces the first tone part's.
        m_ToneKeys.push_back(key);
        auto found = m_ToneKeySounds.find(key);
        if (found != m_ToneKeySounds.end()) {
            m_State.toneSoundNumbers[0] = found->second;
            Reply(Finish(ToneSounds()));
        }
        return;
    }
    // With another bank the message goes on to the style control test, so both roles can share a
    // channel.
    if (channel == m_Ql.performanceChannel && m_BankMsb[static_cast<size_t>(channel)] == kPerformanceBank) {
        // A bank LSB that never came counts as 0.
        m_State.performance = std::max(m_BankLsb[static_cast<size_t>(channel)], 0) * 128 + program;
        m_State.selection = QLSelection::Performance;
        return;
    }
    if (channel != m_Ql.styleControlChannel)
        return;
    QLArrangerState& s = m_State;
    // The three tables have no program in common, so at most one branch fits; any other program
    // changes nothing.
    if (int v = VariationOfProgram(program, kVariationPrograms); v >= 0) {
        s.variation = v;
    } else if (int i = VariationOfProgram(program, kIntroPrograms); i >= 0) {
        s.intro = true;
        s.introVariation = i;
        // Intro and ending exclude each other: starting one ends the other.
        s.ending = false;
    } else if (int e = VariationOfProgram(program, kEndingPrograms); e >= 0) {
        s.ending = true;
        s.endingVariation = e;
        s.intro = false;
    }
}

// --- Sent --------------------------------------------------------------------------------------

// F0 41 dev 42 12 00 00 6E type, m[8] on, checksum, F7.
std::vector<BYTE> CQLArrangerPeer::Arranger(BYTE type, const std::vector<BYTE>& m) const
{
    // The builders' m begins after the type, so its index 0 is byte 9 of the whole message and the
    // marker at index 14 is byte 23.
    Bytes body(kOwnAddress, kOwnAddress + 3);
    body.push_back(type);
    body.insert(body.end(), m.begin(), m.end());
    return MakeMakerSysEx({m_Device, 0x42}, kMakerDT1, body);
}

std::vector<BYTE> CQLArrangerPeer::Status() const
{
    const QLArrangerState& s = m_State;
    Bytes m(17, 0);  // m[8] to m[24]
    m[0] = Flag(s.fillInAuto);
    // One of four bytes is set, for example m[3] for variation 2. The limit keeps a state set from
    // outside within these four.
    m[1 + static_cast<size_t>(std::clamp(s.variation, 0, 3))] = 1;
    m[5] = Flag(s.intro);
    m[6] = Flag(s.ending);
    m[8] = Flag(s.bassInversion);
    m[9] = Seven(s.arrangerMode);
    m[12] = Seven(s.sync);
    // The tempo's halves stand on both sides of the marker at index 14.
    m[13] = Seven(s.tempo >> 7);
    m[14] = 0x50;
    m[15] = Seven(s.tempo);
    m[16] = Seven(s.styleIndicator);
    return Arranger(3, m);
}

std::vector<BYTE> CQLArrangerPeer::Version() const
{
    Bytes m(24, 0);  // m[8] to m[31]
    m[14] = 0x51;
    // At most four characters are sent; a shorter version leaves zeros behind it.
    for (size_t i = 0; i < 4 && i < m_Ql.osVersion.size(); ++i)
        m[20 + i] = Seven(m_Ql.osVersion[i]);
    return Arranger(8, m);
}

std::vector<BYTE> CQLArrangerPeer::NameReply(BYTE type, int number, const std::string& name) const
{
    Bytes m(15, 0);  // m[8] to m[22]
    m[3] = Seven(number >> 7);
    m[4] = Seven(number);
    m[14] = 0x51;
    // The packed name follows the marker, so the message's length depends on the name.
    Bytes packed = PackName(name);
    m.insert(m.end(), packed.begin(), packed.end());
    return Arranger(type, m);
}

std::vector<BYTE> CQLArrangerPeer::Selection(BYTE type) const
{
    Bytes m(15, 0);  // m[8] to m[22]
    if (m_State.selection == QLSelection::Performance) {
        m[2] = 3;
        // For a performance both number bytes are 0x7F: the message says that one is selected, but
        // not which.
        m[3] = m[4] = 0x7F;
    } else {
        int number = std::max(m_State.styleNumber, 0);
        m[3] = Seven(number >> 7);
        m[4] = Seven(number);
    }
    m[14] = 0x51;
    return Arranger(type, m);
}

std::vector<std::vector<BYTE>> CQLArrangerPeer::ChannelSelection() const
{
    // Without a valid channel there is nothing to send, and SendAll turns the empty list into
    // false.
    if (m_Ql.secondStyleChannel < 0 || m_Ql.secondStyleChannel > 15)
        return {};
    BYTE channel = static_cast<BYTE>(m_Ql.secondStyleChannel);
    BYTE msb, lsb, program;
    if (m_State.selection == QLSelection::Performance) {
        msb = kPerformanceBank;
        lsb = Seven(m_State.performance >> 7);
        program = Seven(m_State.performance);
    } else {
        msb = m_State.styleBytes[1];
        lsb = m_State.styleBytes[0];
        program = Seven(m_State.variation);
    }
    // The bank must go before the program change, because a receiver applies it when the program
    // change comes.
    return {{BYTE(0xB0 | channel), 0, msb}, {BYTE(0xB0 | channel), 32, lsb}, {BYTE(0xC0 | channel), program}};
}

// The fault, when it applies to this message; the checksum written again.
std::vector<BYTE> CQLArrangerPeer::Finish(std::vector<BYTE> message) const
{
    bool arranger = message.size() > 9 && std::equal(kOwnAddress, kOwnAddress + 3, message.begin() + 5);
    const QLReplyFault& f = m_Fault;
    // A negative type puts the fault into every message; otherwise only arranger messages of that
    // type are touched.
    if (f.type >= 0 && !(arranger && message[8] == f.type))
        return message;
    // The checksum covers the bytes from the address on.
    size_t start = message[3] != 0 ? 5 : message[4] != 0 ? 6 : 7;
    // Two bytes are given up for a new checksum and F7, so a cutTo of 20 keeps 18 bytes and sends
    // 20. At least one byte from the address on is kept, which leaves the checksum something to
    // cover.
    if (f.cutTo > 0 && f.cutTo < message.size()) {
        message.resize(std::max(f.cutTo, start + 3) - 2);
        message.insert(message.end(), {0x00, 0xF7});
    }
    // Byte 23 is the marker's place; the size test makes sure that it comes before the checksum.
    if (f.wrongMarker && message.size() > 25)
        message[23] = 0x52;
    // Taken after the cut, since changing the vector's size may move its bytes.
    BYTE& checksum = message[message.size() - 2];
    // Written anew so that a cut or a changed marker arrives with a correct checksum, and the
    // receiver meets that fault alone. A wrong checksum is made last for the same reason.
    checksum = MakerChecksum(message.data() + start, message.size() - 2 - start);
    if (f.wrongChecksum)
        checksum = (checksum + 1) & 0x7F;
    return message;
}

// --- Panel -------------------------------------------------------------------------------------

bool CQLArrangerPeer::SendAll(const std::vector<std::vector<BYTE>>& messages)
{
    // Every message is tried even after a failure, because Send stands before sent in the
    // condition. False when one fails or the list is empty.
    bool sent = !messages.empty();
    for (const Bytes& m : messages)
        sent = Send(m) && sent;
    return sent;
}

bool CQLArrangerPeer::PanelSelectStyle(int number, BYTE msb, BYTE lsb, QLReport how)
{
    std::vector<Bytes> out;
    {
        std::lock_guard<std::mutex> lock(PeerLock());
        // The state is set before the message is built, since ChannelSelection and Selection read
        // it. Sending waits until the lock is released, as in the other Panel methods.
        m_State.selection = QLSelection::Style;
        m_State.styleNumber = std::clamp(number, 0, 16383);
        // The order of the received style message: LSB, MSB, LSB.
        m_State.styleBytes = {Seven(lsb), Seven(msb), Seven(lsb)};
        if (how == QLReport::Channel)
            out = ChannelSelection();
        else
            out.push_back(Finish(Selection(how == QLReport::DataSet5 ? 5 : 7)));
    }
    return SendAll(out);
}

bool CQLArrangerPeer::PanelSelectPerformance(int number, QLReport how)
{
    std::vector<Bytes> out;
    {
        std::lock_guard<std::mutex> lock(PeerLock());
        m_State.selection = QLSelection::Performance;
        m_State.performance = std::clamp(number, 0, 16383);
        if (how == QLReport::Channel)
            out = ChannelSelection();
        else
            out.push_back(Finish(Selection(how == QLReport::DataSet5 ? 5 : 7)));
    }
    return SendAll(out);
}

bool CQLArrangerPeer::PanelLoadList(int number, const std::string& name, std::vector<std::string> names)
{
    std::vector<Bytes> out;
    {
        std::lock_guard<std::mutex> lock(PeerLock());
        m_State.listNumber = std::clamp(number, 0, 16383);
        m_ListName = name;
        m_Names = std::move(names);
        // Without a list channel the new names are in place all the same, but nothing is sent and
        // the result is false.
        if (m_Ql.listChannel >= 0 && m_Ql.listChannel < 16) {
            BYTE channel = static_cast<BYTE>(m_Ql.listChannel);
            out = {{BYTE(0xB0 | channel), 0, kPerformanceBank},
                   {BYTE(0xB0 | channel), 32, Seven(m_State.listNumber >> 7)},
                   {BYTE(0xC0 | channel), Seven(m_State.listNumber)}};
        }
    }
    return SendAll(out);
}

bool CQLArrangerPeer::PanelSendStatus()
{
    Bytes out;
    {
        std::lock_guard<std::mutex> lock(PeerLock());
        out = Finish(Status());
    }
    return Send(out);
}

bool CQLArrangerPeer::PanelSendPartSwitches()
{
    Bytes out;
    {
        std::lock_guard<std::mutex> lock(PeerLock());
        Bytes m(15, 0);  // m[8] to m[22]
        std::copy(m_State.partSwitches.begin(), m_State.partSwitches.end(), m.begin());
        m[14] = 0x50;
        out = Finish(Arranger(2, m));
    }
    return Send(out);
}

std::vector<BYTE> CQLArrangerPeer::ToneSounds() const
{
    const std::array<int, 8>& numbers = m_State.toneSoundNumbers;
    Bytes m(17, 0);  // m[8] to m[24]
    for (size_t i = 0; i < numbers.size(); ++i) {
        // The table counts from m[8], so 8 is taken off: part 18, at place 14, fills indexes 6 and
        // 7. The eight pairs leave index 14 free for the marker.
        size_t o = static_cast<size_t>(kToneSoundPlace[i] - 8);
        m[o] = Seven(numbers[i] >> 7);
        m[o + 1] = Seven(numbers[i]);
    }
    m[14] = 0x50;
    return Arranger(4, m);
}

bool CQLArrangerPeer::PanelSendToneSounds(const std::array<int, 8>& numbers)
{
    Bytes out;
    {
        std::lock_guard<std::mutex> lock(PeerLock());
        // Kept, so that later answers to a tone choice repeat these numbers apart from the first.
        m_State.toneSoundNumbers = numbers;
        out = Finish(ToneSounds());
    }
    return Send(out);
}

void CQLArrangerPeer::SetToneKeySounds(std::map<std::array<int, 3>, int> sounds)
{
    // The key is bank MSB, bank LSB and program; a bank that was never sent is matched by -1.
    std::lock_guard<std::mutex> lock(PeerLock());
    m_ToneKeySounds = std::move(sounds);
}

std::vector<std::array<int, 3>> CQLArrangerPeer::ToneKeys() const
{
    std::lock_guard<std::mutex> lock(PeerLock());
    return m_ToneKeys;
}

bool CQLArrangerPeer::PanelSendDataSet(const std::array<BYTE, 4>& address, const std::vector<BYTE>& data)
{
    Bytes out;
    {
        std::lock_guard<std::mutex> lock(PeerLock());
        // Tested here as well as in WriteOwn, so that nothing is sent and Refused() doesn't count
        // the peer's own attempt.
        if (ModelLacks(address.data()) || data.empty())
            return false;
        Bytes body(address.begin(), address.end());
        body.insert(body.end(), data.begin(), data.end());
        // Done before storing and sending, so that memory and message hold the same 7-bit bytes.
        for (BYTE& b : body)
            b &= 0x7F;
        WriteOwn(body.data(), body.data() + 4, data.size());
        out = Finish(MakeMakerSysEx({m_Device, 0x00, 0x00, 0x54}, kMakerDT1, body));
    }
    return Send(out);
}

bool CQLArrangerPeer::PanelSendGsDataSet(const std::array<BYTE, 3>& address, const std::vector<BYTE>& data)
{
    Bytes out;
    {
        std::lock_guard<std::mutex> lock(PeerLock());
        if (data.empty())
            return false;
        Bytes body(address.begin(), address.end());
        body.insert(body.end(), data.begin(), data.end());
        for (BYTE& b : body)
            b &= 0x7F;
        // Goes the way of a received message, so sending 00 to 40 00 7F resets the peer's own
        // memory too and is counted in GsResets().
        WriteGs(body.data(), body.data() + 3, data.size());
        out = Finish(MakeMakerSysEx({m_Device, 0x42}, kMakerDT1, body));
    }
    return Send(out);
}
