/*
 * Keeps, for sixteen MIDI channels, the state that a stream of channel messages leaves behind.
 * Take decodes one message into the addressed channel; bank selects and parameter selections only
 * wait there until a program change or data entry uses them, so messages must be fed in the order
 * they arrived. The getters and Lines read the same state back, with -1 for never received. Data
 * entry values live outside the channel, in ordered maps, so they outlast Reset All Controllers
 * and only Forget empties them.
 */
#include "tests/peers/PeerChannels.h"

#include <cstdio>

namespace {

constexpr int kController = 0xB0;
constexpr int kProgram = 0xC0;
constexpr int kPitchBend = 0xE0;

constexpr int kBankMsb = 0;
constexpr int kBankLsb = 32;
constexpr int kModulation = 1;
constexpr int kDataEntryMsb = 6;
constexpr int kDataEntryLsb = 38;
constexpr int kExpression = 11;
constexpr int kHold = 64;
constexpr int kSoft = 67;
constexpr int kDataIncrement = 96;
constexpr int kNrpnLsb = 98;
constexpr int kNrpnMsb = 99;
constexpr int kRpnLsb = 100;
constexpr int kRpnMsb = 101;
constexpr int kResetAllControllers = 121;
constexpr int kBendCentre = 8192;
constexpr int kNullSelection = 127;

constexpr int kRpnKind = 1;
constexpr int kNrpnKind = 2;

// Makes one integer that also sets the order in the map: RPN 00 02 becomes 0x10002 and NRPN 01 08
// becomes 0x20108, so a channel's RPNs come before its NRPNs.
int ParameterKey(int kind, int msb, int lsb) { return kind << 16 | msb << 8 | lsb; }

std::string Hex(const char* head, std::initializer_list<int> values)
{
    std::string line = head;
    char part[8];
    for (int v : values) {
        std::snprintf(part, sizeof(part), " %02X", static_cast<unsigned>(v));
        line += part;
    }
    return line;
}

} // namespace

PeerChannels::PeerChannels()
{
    Forget();
}

bool PeerChannels::IsSelectionOrDataEntry(int controller)
{
    return controller == kDataEntryMsb || controller == kDataEntryLsb ||
           (controller >= kDataIncrement && controller <= kRpnMsb);
}

void PeerChannels::Forget()
{
    for (Channel& c : m_Channels) {
        c = Channel{};
        // Channel{} leaves the array at 0, which would read as a received value, so the entries
        // need an explicit -1.
        c.controllers.fill(-1);
    }
    for (Parameters& p : m_Msb)
        p.clear();
    for (Parameters& p : m_Lsb)
        p.clear();
}

void PeerChannels::ResetControllers(Channel& c)
{
    // These are real values, not -1, so Lines lists them after a reset even if they were never
    // received. Bank, program and the other controllers, such as volume, stay as they were.
    c.bend = kBendCentre;
    c.controllers[kModulation] = 0;
    c.controllers[kExpression] = 127;
    for (int pedal = kHold; pedal <= kSoft; ++pedal)
        c.controllers[static_cast<size_t>(pedal)] = 0;
    c.selected = Selected::None;
    c.rpn[0] = c.rpn[1] = kNullSelection;
    c.nrpn[0] = c.nrpn[1] = kNullSelection;
}

std::string PeerChannels::DataEntry(size_t channel, int value, bool lsb)
{
    const Channel& c = m_Channels[channel];
    const int* selected = c.selected == Selected::Rpn ? c.rpn : c.selected == Selected::Nrpn ? c.nrpn : nullptr;
    // Three states swallow data entry: no selection, half a selection (the other half still -1)
    // and the null pair 7F 7F. The empty result tells Take's caller that nothing was written.
    if (!selected || selected[0] < 0 || selected[1] < 0 ||
        (selected[0] == kNullSelection && selected[1] == kNullSelection))
        return {};
    const bool rpn = c.selected == Selected::Rpn;
    (lsb ? m_Lsb : m_Msb)[channel][ParameterKey(rpn ? kRpnKind : kNrpnKind, selected[0], selected[1])] = value;
    const char* head = lsb ? (rpn ? "rpn-lsb" : "nrpn-lsb") : (rpn ? "rpn" : "nrpn");
    return Hex(head, {static_cast<int>(channel), selected[0], selected[1]});
}

std::string PeerChannels::Take(const BYTE* data, size_t length)
{
    // The length check makes data[1] readable for each kind below; data[2] is read only after a
    // further check for length 3.
    if (length < 2 || data[0] < 0x80 || data[0] >= 0xF0)
        return {};
    const size_t channel = data[0] & 0x0F;
    const int kind = data[0] & 0xF0;
    Channel& c = m_Channels[channel];
    if (kind == kController && length == 3) {
        const int number = data[1] & 0x7F;
        const int value = data[2] & 0x7F;
        switch (number) {
        case kBankMsb:
            c.bankMsb = value;
            return {};
        case kBankLsb:
            c.bankLsb = value;
            return {};
        case kRpnMsb:
        case kRpnLsb:
            // Either half makes its kind the current one and leaves the other half alone: 101=0,
            // 100=2, 6=5 stores 5 under RPN 00 02.
            c.selected = Selected::Rpn;
            c.rpn[number == kRpnMsb ? 0 : 1] = value;
            return {};
        case kNrpnMsb:
        case kNrpnLsb:
            c.selected = Selected::Nrpn;
            c.nrpn[number == kNrpnMsb ? 0 : 1] = value;
            return {};
        case kDataEntryMsb:
        case kDataEntryLsb:
            return DataEntry(channel, value, number == kDataEntryLsb);
        case kResetAllControllers:
            ResetControllers(c);
            return Hex("controllers", {static_cast<int>(channel)});
        default:
            break;
        }
        // Only 96 and 97 still get here as true, as the switch has returned for the others;
        // increment and decrement change no stored value.
        if (IsSelectionOrDataEntry(number))
            return {};
        c.controllers[static_cast<size_t>(number)] = value;
        return Hex("cc", {static_cast<int>(channel), number});
    }
    if (kind == kProgram) {
        // The bank is copied now, so a later bank select shows only with the next program change;
        // without one, that program change uses this same bank again.
        c.program = PeerProgram{c.bankMsb, c.bankLsb, data[1] & 0x7F};
        return Hex("program", {static_cast<int>(channel)});
    }
    if (kind == kPitchBend && length == 3) {
        // The low seven bits come first: E0 00 40 gives 0x40 << 7 = 8192, the centre.
        c.bend = (data[1] & 0x7F) | (data[2] & 0x7F) << 7;
        return Hex("bend", {static_cast<int>(channel)});
    }
    return {};
}

int PeerChannels::Controller(int channel, int controller) const
{
    if (channel < 0 || channel >= kChannels || controller < 0 || controller >= 128)
        return -1;
    return m_Channels[static_cast<size_t>(channel)].controllers[static_cast<size_t>(controller)];
}

PeerProgram PeerChannels::Program(int channel) const
{
    return channel >= 0 && channel < kChannels ? m_Channels[static_cast<size_t>(channel)].program : PeerProgram{};
}

int PeerChannels::Bend(int channel) const
{
    return channel >= 0 && channel < kChannels ? m_Channels[static_cast<size_t>(channel)].bend : -1;
}

int PeerChannels::Parameter(int kind, int channel, int msb, int lsb) const
{
    if (channel < 0 || channel >= kChannels)
        return -1;
    const Parameters& p = m_Msb[static_cast<size_t>(channel)];
    auto it = p.find(ParameterKey(kind, msb, lsb));
    return it == p.end() ? -1 : it->second;
}

int PeerChannels::Rpn(int channel, int msb, int lsb) const
{
    return Parameter(kRpnKind, channel, msb, lsb);
}

int PeerChannels::Nrpn(int channel, int msb, int lsb) const
{
    return Parameter(kNrpnKind, channel, msb, lsb);
}

std::vector<std::string> PeerChannels::Lines(const std::function<bool(int controller)>& listed) const
{
    std::vector<std::string> lines;
    for (int ch = 0; ch < kChannels; ++ch) {
        const Channel& c = m_Channels[static_cast<size_t>(ch)];
        for (int n = 0; n < 128; ++n)
            if (c.controllers[static_cast<size_t>(n)] >= 0 && (!listed || listed(n)))
                lines.push_back(Hex("cc", {ch, n, c.controllers[static_cast<size_t>(n)]}));
        // A bank that was never selected is -1, and the mask prints it as FF, which no 7-bit bank
        // number can be.
        if (c.program.program >= 0)
            lines.push_back(Hex("program", {ch, c.program.msb & 0xFF, c.program.lsb & 0xFF, c.program.program}));
        // Bend takes four digits, "bend 00 2000" for the centre, where Hex would pad to two only.
        if (c.bend >= 0) {
            char line[24];
            std::snprintf(line, sizeof(line), "bend %02X %04X", static_cast<unsigned>(ch), static_cast<unsigned>(c.bend));
            lines.emplace_back(line);
        }
        for (const auto* values : {&m_Msb, &m_Lsb}) {
            for (const auto& [key, value] : (*values)[static_cast<size_t>(ch)]) {
                const bool rpn = key >> 16 == kRpnKind;
                const char* head = values == &m_Msb ? (rpn ? "rpn" : "nrpn") : (rpn ? "rpn-lsb" : "nrpn-lsb");
                lines.push_back(Hex(head, {ch, (key >> 8) & 0x7F, key & 0x7F, value}));
            }
        }
    }
    return lines;
}
