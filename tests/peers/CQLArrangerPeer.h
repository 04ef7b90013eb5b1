// A simulated QL arranger (QL-4m, QL-3 or QL-6) for tests: the base peer's checks and trace, plus
// the arranger's memory, kept by address as the arranger lays it out and written by every data
// set and arranger message it receives, its style-control and performance state, the replies
// VEXA asks for, and what the musician does on the arranger's panel.
//
// It decodes every address itself (its own tables below), so that it checks VEXA's messages
// rather than repeating VEXA's code.
//
// Memory
//   GS blocks (F0 41 dev 42 12 a0 a1 a2 data): any address; 40 1p xx song parts, 50 1p xx style
//     and tone parts (p as PartAddressByte). 40 00 7F 00 (GS reset) empties block 0x40.
//   Own data sets (F0 41 dev 00 00 54 12 a1 a2 a3 a4 data): any address; the effect switches
//     01 00 00 xx, effect blocks 18 00 02 (MFX 1), 08 (MFX 2), 04 (chorus), 06 (reverb), 72, 74,
//     76 (MFX A, B, C), performance parts 18 00 2x yy. Data sets to an MFX unit the model lacks
//     (MFX 2 except on the QL-6, MFX C on the QL-3) are refused: counted, not stored.
//   Arranger messages (F0 41 dev 42 12 00 00 6E t data): the data of the last one of each type t;
//     types 0 (tone change: part code, MSB, LSB, program), 1 (style: LSB, MSB, LSB, variation),
//     2 (part switches), 20 (performance: d3 LSB, d4 program) and 3 (commands by d0: 0 status
//     reply, 1 to 4 variation with fill-in auto d1, 5 intro off, 6 ending off, 8 bass inversion d1,
//     9 arranger mode d1, 12 sync d1, 13 tempo d1 * 128 + d2) also change the state.
//   Sound data sets (F0 41 dev 42 12 part LSB MSB program): the sound of part 0 to 23 (a first
//     address byte below the GS blocks); a GS reset forgets those of the song parts 0 to 15.
//   Multi-byte data go to consecutive addresses (seven bits a byte, carried into the next).
//   Channel messages: what every channel keeps of them (PeerChannels); a GS reset forgets it.
//
// Messages on channels (0-based, as the settings say)
//   style-control channel: programs 0, 1, 8, 9 choose variation 1 to 4; 64 to 67 the intro and
//     72 to 75 the ending of the variation (66, 67, 64, 65 and 74, 75, 72, 73 for 1 to 4).
//   performance channel: CC 32 (bank LSB), CC 0 = 122, program: performance LSB * 128 + program.
//   any channel: a control change is kept as the channel's last value of that controller (the
//     parts that receive on the channel hold it).
//
// Replies, and what the arranger sends of its own (m[i] is byte i after F0, as VEXA counts; all
// arranger messages F0 41 dev 42 12 00 00 6E t ... checksum F7, the checksum from the first 00):
//
//   Trigger                           | Reply    | Bytes | Layout
//   ----------------------------------+----------+-------+-----------------------------------------
//   RQ1 00 00 6E 01                   | type 19  | 26+p  | m[22] 51, list name packed from m[23]
//   RQ1 00 00 6E 03, or DT1 type 3    | type 3   | 28    | m[8] fill-in auto, m[9+v] 1 for variation
//     with d0 = 0 (13 or 26 bytes)    |          |       | v, m[13] intro, m[14] ending, m[16] bass
//                                     |          |       | inversion, m[17] arranger mode, m[20] sync
//                                     |          |       | (1 start, 2 start/stop), m[21] tempo / 128,
//                                     |          |       | m[22] 50, m[23] tempo % 128, m[24] style
//                                     |          |       | indicator
//   RQ1 00 00 6E 05                   | type 8   | 35    | m[22] 51, m[28..31] "d.dd"
//   RQ1 00 00 6E 07                   | type 21  | 26+p  | one per performance k: m[11] k / 128,
//                                     | each     |       | m[12] k % 128, m[22] 51, name from m[23];
//                                     |          |       | gap between them (namesPerBurst at once)
//   RQ1 00 00 54 a1..a4 s1..s4        | own DT1  | 13+s  | the memory (s at most 128)
//   RQ1 42 a0 a1 a2 s0 s1 s2          | GS DT1   | 10+s  | the memory (s at most 128)
//   Identity request                  | identity | 15    | as the base peer
//   panel: status                     | type 3   | 28    | as the reply
//   panel: part switches              | type 2   | 26    | m[8] UP 1, m[9] UP 2, m[11] LWR, m[13] MBS,
//                                     |          |       | m[15] harmony, m[22] 50
//   panel: tone sounds                | type 4   | 28    | sound numbers (m[o] * 128 + m[o + 1]) of
//                                     |          |       | UP 1, UP 2, LWR, MBS, UP 3, LW 2, HV, FULL
//                                     |          |       | at o = 8, 10, 14, 18, 12, 16, 23, 20;
//                                     |          |       | m[22] 50
//   panel: selection, data set        | type 5/7 | 26    | style: m[10] 0, m[11..12] its number;
//                                     |          |       | performance: m[10] 3, m[11..12] 7F 7F;
//                                     |          |       | m[22] 51
//   panel: selection, channel         | CC 0, CC 32, program on the second style-control channel:
//                                     | the style's bank and variation, or 122, n / 128, n % 128
//   panel: list change                | CC 0 = 122, CC 32, program on the list channel
//   panel: data sets                  | own DT1 or GS DT1 of the given address and data
//   a tone key: CC 0, CC 32 and a     | type 4   | 28    | as the tone-sound report, with the key's
//     program on the tone channel     |          |       | sound number for UP 1; nothing for a key
//     (SetToneKeySounds)              |          |       | without a sound
//
// p: the packed name, 8-bit characters and a closing zero in 7-bit bytes (highest bit first),
// at most 120 characters. Unused bytes are 0. Replies wait for the reply delay and are dropped
// while silent; the panel's messages go at once. A fault set with SetReplyFault changes the
// arranger messages (replies and panel) of its type, or everything the peer sends with type -1:
// cut short (checksum and F7 kept), marker m[22] 52, or checksum one off.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "tests/peers/CInstrumentPeer.h"
#include "tests/peers/PeerChannels.h"

enum class QLModel { QL4m = 1, QL3 = 2, QL6 = 3 };

const char* QLModelName(QLModel model);  // "QL-4m", "QL-3", "QL-6"
bool ParseQLModel(const std::string& name, QLModel* model);

struct QLPeerSettings {
    QLModel model = QLModel::QL4m;
    PeerSettings peer;          // device, identity, mode, reply delay
    std::string osVersion;      // "d.dd"; empty: "1.07" on the QL-4m, "1.00" on the others
    // 0-based; -1 off.
    int styleControlChannel = 9;  // receives the style-control programs
    int secondStyleChannel = 9;   // sends selections by channel
    int performanceChannel = 12;  // receives performance selections
    int listChannel = 12;         // sends list changes
    DWORD nameGapMs = 5;          // between the name replies (between bursts)
    size_t namesPerBurst = 1;     // name replies sent back to back
    int firstNameNumber = 0;      // the number the first performance's reply carries
    int toneChannel = 0;          // the channel of UP 1, whose keys select tone sounds
};

enum class QLSelection { None, Style, Performance };
enum class QLReport { DataSet5, DataSet7, Channel };

struct QLToneSound {
    int msb = -1;
    int lsb = -1;
    int program = -1;
};

struct QLArrangerState {
    int variation = 0;  // 0 to 3
    bool intro = false;
    int introVariation = 0;
    bool ending = false;
    int endingVariation = 0;
    bool fillInAuto = true;
    bool bassInversion = true;
    int arrangerMode = 0;
    int sync = 0;  // 0 off, 1 start, 2 start/stop
    int tempo = 120;
    int styleIndicator = 0;  // 0 to 4
    QLSelection selection = QLSelection::None;
    std::array<BYTE, 3> styleBytes{};  // d0 to d2 of the last style selection (LSB, MSB, LSB; 00 7A 40 external)
    int styleNumber = -1;              // the style picked on the panel
    int performance = -1;              // the selected performance's number
    int listNumber = -1;               // the list's number as last reported
    std::array<BYTE, 12> partSwitches{};         // d0 UP 1, d1 UP 2, d3 LWR, d5 MBS, d7 harmony
    std::array<QLToneSound, 8> toneSounds{};     // parts 16 to 23, from tone changes (type 0)
    std::array<int, 8> toneSoundNumbers{};       // parts 16 to 23, as the tone-sound report sends them
};

// Changes a reply or panel message of one type on its way out.
struct QLReplyFault {
    int type = -1;        // the arranger message type; -1 every message the peer sends
    size_t cutTo = 0;     // total length (at least the header, one byte, checksum and F7); 0 whole
    bool wrongMarker = false;
    bool wrongChecksum = false;
};

class CQLArrangerPeer : public CInstrumentPeer {
public:
    static constexpr int kParts = 24;
    static constexpr int kSongParts = 16;

    explicit CQLArrangerPeer(QLPeerSettings settings = {});
    ~CQLArrangerPeer() override;

    QLModel Model() const { return m_Model; }

    // The arranger's performance list: its name (sent on request 1) and the performance names
    // (request 7).
    void SetPerformanceList(const std::string& name, std::vector<std::string> names);
    void SetNameGap(DWORD gapMs, size_t namesPerBurst = 1);
    void SetFirstNameNumber(int number);
    void SetReplyFault(const QLReplyFault& fault);  // QLReplyFault{} for none
    // The internal sound number that each key (bank MSB, bank LSB, program) selects for UP 1; a
    // program change of another key on the tone channel changes nothing and is not answered.
    void SetToneKeySounds(std::map<std::array<int, 3>, int> sounds);
    // The tone keys received so far (MSB, LSB, program), in order.
    std::vector<std::array<int, 3>> ToneKeys() const;

    QLArrangerState State() const;
    void SetState(const QLArrangerState& state);

    // Memory: the byte at an address, -1 when never written.
    int GsByte(BYTE a0, BYTE a1, BYTE a2) const;
    int PartByte(int block, int part, BYTE offset) const;  // block 0x40 or 0x50, as PartAddressByte
    int OwnByte(BYTE a1, BYTE a2, BYTE a3, BYTE a4) const;
    int PerformancePartByte(int channelPart, BYTE offset) const;  // 18 00 (20 + part) offset
    // The sound the last sound data set gave part 0 to 23; -1 each when none came.
    QLToneSound PartSound(int part) const;
    // The data after the type byte of the last arranger message of the type (checksum left out);
    // empty when none came.
    std::vector<BYTE> ArrangerData(BYTE type) const;
    size_t ArrangerMessages(BYTE type) const;
    size_t GsResets() const;
    size_t Refused() const;
    // The last value of a controller on a channel (0-based); -1 none.
    int Controller(int channel, int controller) const;
    // What the channels keep of the channel messages.
    PeerChannels Channels() const;

    // What the musician does on the arranger; false when a message did not go out.
    bool PanelSelectStyle(int number, BYTE msb, BYTE lsb, QLReport how);
    bool PanelSelectPerformance(int number, QLReport how);
    bool PanelLoadList(int number, const std::string& name, std::vector<std::string> names);
    bool PanelSendStatus();
    bool PanelSendPartSwitches();
    bool PanelSendToneSounds(const std::array<int, 8>& numbers);
    bool PanelSendDataSet(const std::array<BYTE, 4>& address, const std::vector<BYTE>& data);
    bool PanelSendGsDataSet(const std::array<BYTE, 3>& address, const std::vector<BYTE>& data);

    // The arranger's address map: the second address byte of a part in block 0x40 (song parts
    // 0 to 15) or 0x50 (style parts 0, 1, 2, 4, 6 to 9, tone parts 16 to 23); -1 for none. And
    // back.
    static int PartAddressByte(int part, int block);
    static int PartOfAddressByte(BYTE byte, int block);
    // 8-bit text and a closing zero in 7-bit bytes; at most 120 characters are packed.
    static std::vector<BYTE> PackName(const std::string& name);

    // Every written address, for dumps: "gs a0 a1 a2 v", "own a1 a2 a3 a4 v", "sound p msb lsb
    // program", "arranger t data", then the channels' lines (PeerChannels::Lines).
    std::vector<std::string> MemoryLines() const;

protected:
    void OnDataSet(const MakerSysEx& message) override;
    void OnDataRequest(const MakerSysEx& message) override;
    void OnOtherMessage(const BYTE* data, size_t length) override;

private:
    bool ForUs(const MakerSysEx& message) const;
    void ArrangerMessage(const BYTE* data, size_t length);
    void ArrangerCommand(const BYTE* d, size_t count);
    void WriteOwn(const BYTE* address, const BYTE* data, size_t length);
    void WriteGs(const BYTE* address, const BYTE* data, size_t length);
    bool ModelLacks(const BYTE* address) const;

    std::vector<BYTE> Arranger(BYTE type, const std::vector<BYTE>& m) const;  // m[8] on
    std::vector<BYTE> Status() const;
    std::vector<BYTE> Version() const;
    std::vector<BYTE> NameReply(BYTE type, int number, const std::string& name) const;
    std::vector<BYTE> Selection(BYTE type) const;
    std::vector<BYTE> ToneSounds() const;  // type 4 of the tone-sound numbers
    std::vector<BYTE> Finish(std::vector<BYTE> message) const;  // the fault
    std::vector<std::vector<BYTE>> ChannelSelection() const;
    bool SendAll(const std::vector<std::vector<BYTE>>& messages);

    const QLModel m_Model;
    const BYTE m_Device;
    // Under PeerLock():
    QLPeerSettings m_Ql;  // its peer part is the base's, read there
    QLReplyFault m_Fault;
    QLArrangerState m_State;
    std::string m_ListName;
    std::vector<std::string> m_Names;
    std::map<DWORD, BYTE> m_GsMemory;   // a0 << 14 | a1 << 7 | a2
    std::map<DWORD, BYTE> m_OwnMemory;  // a1 << 21 | a2 << 14 | a3 << 7 | a4
    std::array<QLToneSound, kParts> m_PartSounds{};
    std::array<std::vector<BYTE>, 128> m_Arranger;
    std::array<size_t, 128> m_ArrangerCount{};
    PeerChannels m_Channels;
    std::array<int, 16> m_BankMsb{};
    std::array<int, 16> m_BankLsb{};
    std::map<std::array<int, 3>, int> m_ToneKeySounds;
    std::vector<std::array<int, 3>> m_ToneKeys;
    size_t m_GsResets = 0;
    size_t m_Refused = 0;
};
