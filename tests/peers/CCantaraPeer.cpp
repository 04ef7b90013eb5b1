/*
 * Plays an instrument that keeps its parameters in memory and answers system exclusive data sets
 * and requests. Written bytes live in two maps, one for the instrument's own addresses and one for
 * GS addresses, keyed by the address at seven bits per byte. A part parameter is stored once,
 * under its own address; GS addresses and controllers that name it are translated there first.
 * Unwritten part parameters read as their defaults, so a reset just erases them. The public
 * getters take the peer lock, while the private readers, the writers and the message handlers take
 * none themselves.
 */
#include "tests/peers/CCantaraPeer.h"

#include <algorithm>
#include <cstdio>

namespace {

using Bytes = std::vector<BYTE>;

// The part parameters: own offset in 18 00 2p, the GS offset in 40 1q that holds the same value
// (-1 none), the controller that writes it (-1 none; bank select waits for the program change),
// and a fresh part's value.
struct PartParameter {
    BYTE own;
    // These two are int, not BYTE, so that -1 can stand for none beside the valid value 0.
    int gs;
    int controller;
    BYTE initial;
};
// One row ties the three ways to a value together: controller 7, GS 40 1q 19 and own 18 00 2p 09
// all reach the volume, which starts at 120. The lookups return the first match, so a second row
// with the same own, GS or controller number would not be found by it.
constexpr PartParameter kPartParameters[] = {
    {0x06, 0x00, -1, 0},    // bank MSB
    {0x07, -1, -1, 4},      // bank LSB
    {0x08, 0x01, -1, 0},    // program
    {0x09, 0x19, 7, 120},   // volume
    {0x0B, 0x16, -1, 64},   // pitch coarse (key shift)
    {0x0C, -1, -1, 100},    // pitch fine
    {0x0D, -1, -1, 1},      // mono/poly
    {0x0E, -1, -1, 0},      // legato
    {0x10, 0x1C, 10, 64},   // pan
    {0x13, 0x32, 74, 64},   // cutoff
    {0x14, 0x33, 71, 64},   // resonance
    {0x15, 0x34, 73, 64},   // attack
    {0x16, 0x35, 75, 64},   // decay
    {0x17, 0x36, 72, 64},   // release
    {0x18, 0x30, 76, 64},   // vibrato rate
    {0x19, 0x31, 77, 64},   // vibrato depth
    {0x1A, 0x37, 78, 64},   // vibrato delay
    {0x1B, -1, -1, 64},     // octave shift
    {0x1C, -1, -1, 64},     // velocity offset
    {0x1D, 0x1D, -1, 0},    // key range lower
    {0x1E, 0x1E, -1, 127},  // key range upper
    {0x1F, -1, -1, 0},      // key fade lower
    {0x20, -1, -1, 127},    // key fade upper
    {0x21, -1, -1, 0},      // velocity lower
    {0x22, -1, -1, 127},    // velocity upper
    {0x23, -1, -1, 0},      // velocity fade lower
    {0x24, -1, -1, 127},    // velocity fade upper
    {0x26, -1, -1, 127},    // level dry
    {0x27, 0x21, 93, 0},    // chorus send
    {0x28, 0x22, 91, 20},   // reverb send
    {0x29, -1, -1, 0},      // output
    {0x2A, -1, -1, 0},      // MFX
    {0x44, -1, -1, 1},      // EQ on
    {0x45, -1, -1, 1},      // EQ low frequency
    {0x46, -1, -1, 15},     // EQ low gain
    {0x47, -1, -1, 1},      // EQ mid frequency
    {0x48, -1, -1, 15},     // EQ mid gain
    {0x49, -1, -1, 0},      // EQ mid Q
    {0x4A, -1, -1, 1},      // EQ high frequency
    {0x4B, -1, -1, 15},     // EQ high gain
};

constexpr BYTE kPartBlock = 0x18;
constexpr BYTE kGsBlock = 0x40;
constexpr BYTE kLoadAddress[4] = {0x0F, 0x00, 0x30, 0x00};
// GS part bytes 10 to 1F: the drum part (9) first.
constexpr int kPartOfGsPlace[16] = {9, 0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15};

// The first byte ends up highest. The GS address 40 00 7F becomes 0x40 << 14 | 0x7F, which is
// 0x10007F. Bytes must be below 0x80, or their top bit would run into the byte before.
DWORD Key(const BYTE* a, size_t count)
{
    DWORD key = 0;
    for (size_t i = 0; i < count; ++i)
        key = key << 7 | a[i];
    return key;
}

// Counts from the end of the address: 0 is the last byte, 3 the first of an own address.
BYTE AddressByte(DWORD key, int i) { return static_cast<BYTE>((key >> (7 * i)) & 0x7F); }

// Four address bytes make 28 bits and three make 21. Masking with these wraps an address that was
// counted past its end.
constexpr DWORD kOwnMask = 0xFFFFFFF;
constexpr DWORD kGsMask = 0x1FFFFF;

DWORD OwnKey(BYTE a1, BYTE a2, BYTE a3, BYTE a4) { return DWORD(a1) << 21 | DWORD(a2) << 14 | DWORD(a3) << 7 | a4; }

// The part and parameter of an own address in a part block; false elsewhere.
bool OwnPart(DWORD key, int* part, BYTE* offset)
{
    int p = CCantaraPeer::PartOwnByte(0);
    int byte = AddressByte(key, 1);
    // For example 18 00 23 09 gives part 3 and offset 09. The offset need not be in the parameter
    // table; the outputs stay untouched when the address is refused.
    if (AddressByte(key, 3) != kPartBlock || AddressByte(key, 2) != 0 || byte < p || byte >= p + CCantaraPeer::kParts)
        return false;
    *part = byte - p;
    *offset = AddressByte(key, 0);
    return true;
}

// The own address of the part parameter at a GS address; false for a GS address of its own.
bool GsAlias(DWORD key, DWORD* own)
{
    if (AddressByte(key, 2) != kGsBlock)
        return false;
    // For example 40 11 19 is place 1, hence part 0, and offset 19 is the volume, so the own
    // address is 18 00 20 09. If either translation gives -1, the byte belongs to the GS map.
    int part = CCantaraPeer::PartOfGsByte(AddressByte(key, 1));
    int offset = CCantaraPeer::OwnOffsetOfGs(AddressByte(key, 0));
    if (part < 0 || offset < 0)
        return false;
    *own = OwnKey(kPartBlock, 0, static_cast<BYTE>(CCantaraPeer::PartOwnByte(part)), static_cast<BYTE>(offset));
    return true;
}

// "head a0 a1 ..." of an address key of so many bytes.
std::string Head(const char* head, DWORD key, int bytes)
{
    std::string line = head;
    // Room for a space, two hex digits and the closing null; an address byte has seven bits, so it
    // cannot need more.
    char part[4];
    for (int i = bytes - 1; i >= 0; --i) {
        std::snprintf(part, sizeof(part), " %02X", AddressByte(key, i));
        line += part;
    }
    return line;
}

std::string Line(const char* head, DWORD key, int bytes, BYTE value)
{
    char part[4];
    std::snprintf(part, sizeof(part), " %02X", value);
    return Head(head, key, bytes) + part;
}

} // namespace

PeerSettings CCantaraPeer::DefaultSettings()
{
    PeerSettings settings;
    settings.device = 0x10;
    settings.identity.maker = kMakerId;
    settings.identity.family[0] = kModel;
    settings.identity.family[1] = 0x02;
    settings.identity.model[0] = settings.identity.model[1] = 0x00;
    const BYTE version[4] = {0x00, 0x01, 0x00, 0x00};
    std::copy(version, version + 4, settings.identity.version);
    return settings;
}

CCantaraPeer::CCantaraPeer(PeerSettings settings) : CInstrumentPeer(settings), m_Device(settings.device)
{
    // -1 marks a controller not yet received, which must differ from a received 0: a program
    // change writes a bank byte only if one came.
    for (auto& channel : m_Controllers)
        channel.fill(-1);
    m_BankMsb.fill(-1);
    m_BankLsb.fill(-1);
}

CCantaraPeer::~CCantaraPeer()
{
    // Closing here, not just in the base destructor, means that this class's members and overrides
    // still exist while Close runs.
    Close();
}

// --- Address map -------------------------------------------------------------------------------

int CCantaraPeer::PartOwnByte(int part)
{
    return part >= 0 && part < kParts ? 0x20 + part : -1;
}

// The inverse of PartOfGsByte: part 9 gives 0x10, part 0 gives 0x11 and part 10 gives 0x1A.
int CCantaraPeer::PartGsByte(int part)
{
    for (int place = 0; place < kParts; ++place)
        if (kPartOfGsPlace[place] == part)
            return 0x10 + place;
    return -1;
}

int CCantaraPeer::PartOfGsByte(BYTE byte)
{
    return byte >= 0x10 && byte < 0x10 + kParts ? kPartOfGsPlace[byte - 0x10] : -1;
}

int CCantaraPeer::OwnOffsetOfGs(int gsOffset)
{
    // The test for p.gs >= 0 keeps an argument of -1 from matching the rows that have no GS
    // offset. The controller lookup below guards itself the same way.
    for (const PartParameter& p : kPartParameters)
        if (p.gs >= 0 && p.gs == gsOffset)
            return p.own;
    return -1;
}

int CCantaraPeer::OwnOffsetOfController(int controller)
{
    for (const PartParameter& p : kPartParameters)
        if (p.controller >= 0 && p.controller == controller)
            return p.own;
    return -1;
}

int CCantaraPeer::DefaultPartValue(BYTE offset)
{
    for (const PartParameter& p : kPartParameters)
        if (p.own == offset)
            return p.initial;
    return -1;
}

// --- Memory ------------------------------------------------------------------------------------

int CCantaraPeer::ReadOwn(DWORD key) const
{
    auto it = m_Own.find(key);
    if (it != m_Own.end())
        return it->second;
    int part;
    BYTE offset;
    return OwnPart(key, &part, &offset) ? DefaultPartValue(offset) : -1;
}

int CCantaraPeer::ReadGs(DWORD key) const
{
    DWORD own;
    if (GsAlias(key, &own))
        return ReadOwn(own);
    auto it = m_Gs.find(key);
    return it == m_Gs.end() ? -1 : it->second;
}

// The mask comes first, so that a data set running past the last address wraps to the start and
// the note names the address really written.
void CCantaraPeer::WriteOwn(DWORD key, BYTE value)
{
    m_Own[key & kOwnMask] = value;
    NoteWritten(Head("own", key & kOwnMask, 4));
}

void CCantaraPeer::WriteGs(DWORD key, BYTE value)
{
    DWORD own;
    // Storing the value under the own address makes both addresses read the same. A copy in the GS
    // map would be hidden, since ReadGs translates before it looks there.
    if (GsAlias(key & kGsMask, &own))
        WriteOwn(own, value);
    else
        m_Gs[key & kGsMask] = value;
    // WriteOwn has already noted a translated write, under its own address, so this note is for
    // plain GS bytes.
    if (!GsAlias(key & kGsMask, &own))
        NoteWritten(Head("gs", key & kGsMask, 3));
}

void CCantaraPeer::GsReset()
{
    ++m_GsResets;
    NoteWritten("gs reset");
    m_Gs.clear();
    int part;
    BYTE offset;
    // Erasing the part block entries brings back the table's defaults. Own bytes outside the part
    // blocks and the loaded boards survive the reset.
    std::erase_if(m_Own, [&](const auto& entry) { return OwnPart(entry.first, &part, &offset); });
    for (auto& channel : m_Controllers)
        channel.fill(-1);
    m_BankMsb.fill(-1);
    m_BankLsb.fill(-1);
    m_Channels.Forget();
}

int CCantaraPeer::PartValue(int part, BYTE offset) const
{
    // Tested before the cast below, which would turn -1 into the address byte FF.
    if (PartOwnByte(part) < 0)
        return -1;
    std::lock_guard<std::mutex> lock(PeerLock());
    return ReadOwn(OwnKey(kPartBlock, 0, static_cast<BYTE>(PartOwnByte(part)), offset & 0x7F));
}

// Tells a written value from a default: after a write of 120 to the volume, PartValue gives 120 as
// before, but this turns true.
bool CCantaraPeer::PartWritten(int part, BYTE offset) const
{
    if (PartOwnByte(part) < 0)
        return false;
    std::lock_guard<std::mutex> lock(PeerLock());
    return m_Own.count(OwnKey(kPartBlock, 0, static_cast<BYTE>(PartOwnByte(part)), offset & 0x7F)) > 0;
}

int CCantaraPeer::OwnByte(BYTE a1, BYTE a2, BYTE a3, BYTE a4) const
{
    std::lock_guard<std::mutex> lock(PeerLock());
    return ReadOwn(OwnKey(a1 & 0x7F, a2 & 0x7F, a3 & 0x7F, a4 & 0x7F));
}

int CCantaraPeer::GsByte(BYTE a0, BYTE a1, BYTE a2) const
{
    const BYTE a[3] = {BYTE(a0 & 0x7F), BYTE(a1 & 0x7F), BYTE(a2 & 0x7F)};
    std::lock_guard<std::mutex> lock(PeerLock());
    return ReadGs(Key(a, 3));
}

int CCantaraPeer::Controller(int channel, int controller) const
{
    // The result -1 thus means either a number out of range or a controller not received since the
    // start or the last GS reset.
    if (channel < 0 || channel >= 16 || controller < 0 || controller >= 128)
        return -1;
    std::lock_guard<std::mutex> lock(PeerLock());
    return m_Controllers[static_cast<size_t>(channel)][static_cast<size_t>(controller)];
}

PeerChannels CCantaraPeer::Channels() const
{
    std::lock_guard<std::mutex> lock(PeerLock());
    return m_Channels;
}

std::array<int, CCantaraPeer::kSlots> CCantaraPeer::Boards() const
{
    std::lock_guard<std::mutex> lock(PeerLock());
    return m_Boards;
}

size_t CCantaraPeer::BoardLoads() const
{
    std::lock_guard<std::mutex> lock(PeerLock());
    return m_Loads;
}

size_t CCantaraPeer::RefusedLoads() const
{
    std::lock_guard<std::mutex> lock(PeerLock());
    return m_RefusedLoads;
}

size_t CCantaraPeer::GsResets() const
{
    std::lock_guard<std::mutex> lock(PeerLock());
    return m_GsResets;
}

// Lists written bytes only; part parameters still at their defaults do not appear.
std::vector<std::string> CCantaraPeer::MemoryLines() const
{
    std::lock_guard<std::mutex> lock(PeerLock());
    std::vector<std::string> lines;
    for (const auto& [key, value] : m_Own)
        lines.push_back(Line("own", key, 4, value));
    for (const auto& [key, value] : m_Gs)
        lines.push_back(Line("gs", key, 3, value));
    char slots[32];
    std::snprintf(slots, sizeof(slots), "slots %02X %02X %02X %02X", m_Boards[0], m_Boards[1], m_Boards[2],
                  m_Boards[3]);
    lines.emplace_back(slots);
    // The predicate is true for controllers without a part parameter. The values of the others
    // already stand among the own lines.
    for (std::string& line : m_Channels.Lines([](int controller) { return OwnOffsetOfController(controller) < 0; }))
        lines.push_back(std::move(line));
    return lines;
}

// --- Received ----------------------------------------------------------------------------------

namespace {

bool IsGs(const MakerSysEx& m)
{
    return m.modelLength == 1 && m.model[0] == 0x42 && m.addressLength == 3;
}

bool IsOwn(const MakerSysEx& m)
{
    return m.modelLength == 3 && m.model[0] == 0 && m.model[1] == 0 && m.model[2] == CCantaraPeer::kModel &&
           m.addressLength == 4;
}

} // namespace

// Device 7F addresses every device, so it is accepted beside the peer's own number.
bool CCantaraPeer::ForUs(const MakerSysEx& m) const
{
    return (m.device == m_Device || m.device == 0x7F) && (IsGs(m) || IsOwn(m));
}

void CCantaraPeer::OnDataSet(const MakerSysEx& m)
{
    if (!ForUs(m))
        return;
    bool gs = IsGs(m);
    DWORD key = Key(m.Address(), m.addressLength);
    // GS reset is the single byte 00 at 40 00 7F. It has to be caught before the loop, which would
    // store it as an ordinary GS byte.
    if (gs && key == (DWORD(kGsBlock) << 14 | 0x7F) && m.DataLength() == 1 && m.Data()[0] == 0) {
        GsReset();
        return;
    }
    // Data bytes go to consecutive addresses, and the sum carries at seven bits: after 18 00 20 7F
    // comes 18 00 21 00.
    for (size_t i = 0; i < m.DataLength(); ++i) {
        if (gs)
            WriteGs(key + static_cast<DWORD>(i), m.Data()[i]);
        else
            WriteOwn(key + static_cast<DWORD>(i), m.Data()[i]);
    }
}

void CCantaraPeer::OnDataRequest(const MakerSysEx& m)
{
    if (!ForUs(m))
        return;
    // A board load arrives as a data request, so it must be picked out before its codes are taken
    // for a size. IsOwn goes first because it ensures the four address bytes that the comparison
    // reads.
    if (IsOwn(m) && std::equal(kLoadAddress, kLoadAddress + 4, m.Address())) {
        LoadBoards(m);
        return;
    }
    // The size field is as wide as the address; a request of any other length gets no reply.
    if (m.DataLength() == m.addressLength)
        ReplyMemory(IsGs(m), m);
}

// The four board codes where a request's size would be.
void CCantaraPeer::LoadBoards(const MakerSysEx& m)
{
    const BYTE* boards = m.Data();
    // The length is checked first, so that all_of stays inside the data. One code above kBoards
    // refuses the whole load and leaves all slots as they were.
    bool known = m.DataLength() == kSlots &&
                 std::all_of(boards, boards + kSlots, [](BYTE board) { return board <= kBoards; });
    if (!known) {
        ++m_RefusedLoads;
        return;
    }
    std::copy(boards, boards + kSlots, m_Boards.begin());
    ++m_Loads;
    NoteWritten("slots");
}

void CCantaraPeer::ReplyMemory(bool gs, const MakerSysEx& m)
{
    size_t width = m.addressLength;
    // The size is read in seven-bit bytes like an address: 00 00 01 00 asks for 128 bytes. A size
    // of zero skips the loop and sends nothing.
    size_t size = std::min<size_t>(Key(m.Data(), width), kLargestReply);
    DWORD key = Key(m.Address(), width);
    DWORD mask = gs ? kGsMask : kOwnMask;
    for (size_t done = 0; done < size;) {
        size_t count = std::min(size - done, kLargestPiece);
        // Long replies go out in pieces, and each carries the address where its own data starts.
        DWORD start = (key + static_cast<DWORD>(done)) & mask;
        Bytes body;
        for (int i = static_cast<int>(width) - 1; i >= 0; --i)
            body.push_back(AddressByte(start, i));
        for (size_t i = 0; i < count; ++i) {
            DWORD at = (start + static_cast<DWORD>(i)) & mask;
            int value = gs ? ReadGs(at) : ReadOwn(at);
            // Addresses without a value read as -1 and are sent as 0, so the reply keeps its full
            // length.
            body.push_back(static_cast<BYTE>(std::max(value, 0)));
        }
        Reply(gs ? MakeMakerSysEx({m_Device, 0x42}, kMakerDT1, body)
                 : MakeMakerSysEx({m_Device, 0x00, 0x00, kModel}, kMakerDT1, body));
        done += count;
    }
}

void CCantaraPeer::OnOtherMessage(const BYTE* data, size_t length)
{
    if (length < 2 || data[0] < 0x80 || data[0] >= 0xF0)
        return;
    size_t channel = data[0] & 0x0F;
    int kind = data[0] & 0xF0;
    // Channel and part numbers are the same here: channel 3 writes to the part block 18 00 23.
    BYTE partByte = static_cast<BYTE>(PartOwnByte(static_cast<int>(channel)));
    if (kind == 0xB0 || kind == 0xE0) {
        // A controller that writes a part parameter shows there.
        const std::string written = m_Channels.Take(data, length);
        // Controllers with a part parameter are noted by WriteOwn below, so a note here would
        // count them twice. Bank select has no such row and is noted here.
        if (kind != 0xB0 || length != 3 || OwnOffsetOfController(data[1]) < 0)
            NoteWritten(written);
    }
    if (kind == 0xB0 && length == 3) {
        BYTE controller = data[1];
        BYTE value = data[2];
        m_Controllers[channel][controller] = value;
        // Bank select is only held back; the part's bank bytes change with the next program
        // change.
        if (controller == 0)
            m_BankMsb[channel] = value;
        else if (controller == 32)
            m_BankLsb[channel] = value;
        else if (int offset = OwnOffsetOfController(controller); offset >= 0)
            WriteOwn(OwnKey(kPartBlock, 0, partByte, static_cast<BYTE>(offset)), value);
        return;
    }
    if (kind != 0xC0)
        return;
    // For example B3 00 57 and then C3 05 write 57 to 18 00 23 06 and 05 to 18 00 23 08. A bank
    // byte that never came leaves the part's value alone. The held bytes are not cleared, so later
    // program changes write them again, over any bank set by system exclusive meanwhile.
    if (m_BankMsb[channel] >= 0)
        WriteOwn(OwnKey(kPartBlock, 0, partByte, 0x06), static_cast<BYTE>(m_BankMsb[channel]));
    if (m_BankLsb[channel] >= 0)
        WriteOwn(OwnKey(kPartBlock, 0, partByte, 0x07), static_cast<BYTE>(m_BankLsb[channel]));
    WriteOwn(OwnKey(kPartBlock, 0, partByte, 0x08), data[1]);
}
