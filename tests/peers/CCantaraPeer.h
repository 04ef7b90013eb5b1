// A simulated Cantara-2 sound module for tests: the base peer's checks and trace, plus the
// module's memory, kept by address as the module lays it out and written by every data set and
// channel message it receives, the replies to data requests, and the expansion boards that the
// load request puts into its four slots.
//
// It decodes every address itself (its own tables below and in the .cpp), so that it checks
// VEXA's messages rather than repeating VEXA's code.
//
// Memory (the module's own data sets: F0 41 dev 00 00 64 12 a1 a2 a3 a4 data cs F7)
//   18 00 2p oo     part p (0 to 15, channel p + 1), parameter oo: 06 07 08 bank MSB, bank LSB,
//                   program (one data set of three bytes selects a sound); the other parameters
//                   as in the table of part parameters in the .cpp (09 volume, 10 pan, ...)
//   any other       stored as it comes
//   GS data sets (F0 41 dev 42 12 a0 a1 a2 data cs F7): any address. In 40 1q oo (q: 0 part 9,
//   1 to 9 parts 0 to 8, A to F parts 10 to 15) the parameters that the part map holds as well
//   (bank MSB 00, program 01, key shift 16, volume 19, pan 1C, key range 1D 1E, chorus 21,
//   reverb 22, 30 to 37 the tone controllers) are the part's values, read and written there.
//   40 00 7F 00 (GS reset): the GS memory emptied, every part back to its default, the bank
//   selects and controllers forgotten; the expansion boards stay.
//   Multi-byte data go to consecutive addresses (seven bits a byte, carried into the next).
//
// Channel messages: part n receives on channel n + 1. A controller is kept as the channel's last
// value; those with a part parameter (7, 10, 71 to 78, 91, 93) write it. What else the channels
// keep of controllers and pitch bend (RPN and NRPN values among them) is kept as PeerChannels keeps
// it. Bank select MSB and LSB
// wait for the program change, which writes 06, 07 (those received since power-on or the last
// GS reset; a bank never selected keeps the part's) and 08.
//
// Default memory: the part parameters of a fresh part (below; any other byte reads 0 in replies
// and -1 from the accessors until written):
//   06 00  07 04  08 00  09 78  0B 40  0C 64  0D 01  0E 00  10 40  13..1A 40  1B 40  1C 40
//   1D 00  1E 7F  1F 00  20 7F  21 00  22 7F  23 00  24 7F  26 7F  27 00  28 14  29 00  2A 00
//   44 01  45 01  46 0F  47 01  48 0F  49 00  4A 01  4B 0F
//
// Replies (m[i] is byte i after F0, as VEXA counts). Nothing answers a request to another
// device (7F is every device), another model, a wrong checksum, or a size of 0.
//
//   Trigger                          | Reply     | Bytes  | Layout
//   ---------------------------------+-----------+--------+-----------------------------------------
//   RQ1 00 00 64 a1..a4 s1..s4       | own DT1s  | 13+n   | F0 41 dev 00 00 64 12 address data cs F7,
//     (size s, seven bits a byte)    | in pieces |        | n at most 128 a piece, pieces back to
//                                    |           |        | back at consecutive addresses, at most
//                                    |           |        | 1024 bytes in all
//   RQ1 00 00 64 0F 00 30 00 b1..b4  | none      |        | the expansion load request: boards
//                                    |           |        | b1..b4 (0 empty, 1 to 18) into slots A
//                                    |           |        | to D; refused whole (counted) with a
//                                    |           |        | board above 18 or another size
//   RQ1 42 a0 a1 a2 s0 s1 s2         | GS DT1s   | 10+n   | F0 41 dev 42 12 address data cs F7, in
//                                    | in pieces |        | pieces as above
//   Identity request (F0 7E dev/7F   | identity  | 15     | F0 7E dev 06 02 41 64 02 00 00 00 01
//     06 01 F7)                      |           |        | 00 00 F7
//
// Replies wait for the reply delay and are dropped while silent (the base peer's settings).
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "tests/peers/CInstrumentPeer.h"
#include "tests/peers/PeerChannels.h"

class CCantaraPeer : public CInstrumentPeer {
public:
    static constexpr int kParts = 16;
    static constexpr int kSlots = 4;
    static constexpr int kBoards = 18;                    // board codes 1 to 18
    static constexpr BYTE kModel = 0x64;                  // F0 41 dev 00 00 64
    static constexpr size_t kLargestPiece = 128;          // data bytes of one reply
    static constexpr size_t kLargestReply = 1024;         // data bytes of all replies to a request

    // Device 10 and the module's identity (family 64 02, version 00 01 00 00).
    static PeerSettings DefaultSettings();

    explicit CCantaraPeer(PeerSettings settings = DefaultSettings());
    ~CCantaraPeer() override;

    // Memory. A part's parameter: its value, the default until written; -1 for a parameter
    // without default never written, or a part outside 0 to 15.
    int PartValue(int part, BYTE offset) const;
    // Whether a part's parameter was written since power-on or the last GS reset.
    bool PartWritten(int part, BYTE offset) const;
    // The byte at an own or GS address (a GS part parameter reads the part's value); -1 when
    // never written and without default.
    int OwnByte(BYTE a1, BYTE a2, BYTE a3, BYTE a4) const;
    int GsByte(BYTE a0, BYTE a1, BYTE a2) const;
    // The last value of a controller on a channel (0-based); -1 none.
    int Controller(int channel, int controller) const;
    // What the channels keep of controllers and pitch bend.
    PeerChannels Channels() const;

    // The board code in each slot A to D (0 empty), as the last load request left it.
    std::array<int, kSlots> Boards() const;
    size_t BoardLoads() const;    // load requests carried out
    size_t RefusedLoads() const;  // load requests refused
    size_t GsResets() const;

    // Every written address, for dumps: "own a1 a2 a3 a4 v", "gs a0 a1 a2 v"; then
    // "slots b1 b2 b3 b4" (hex); then the channels' lines (PeerChannels::Lines) but for the
    // controllers that write a part parameter.
    std::vector<std::string> MemoryLines() const;

    // The module's address map. The third own address byte of a part (0x20 + part), the second
    // GS address byte of a part in block 0x40, and back; -1 for none.
    static int PartOwnByte(int part);
    static int PartGsByte(int part);
    static int PartOfGsByte(BYTE byte);
    // The own offset of a part parameter that the GS part block holds at gsOffset, or that the
    // controller writes; -1 for none.
    static int OwnOffsetOfGs(int gsOffset);
    static int OwnOffsetOfController(int controller);
    // A fresh part's value of a parameter; -1 for none.
    static int DefaultPartValue(BYTE offset);

protected:
    void OnDataSet(const MakerSysEx& message) override;
    void OnDataRequest(const MakerSysEx& message) override;
    void OnOtherMessage(const BYTE* data, size_t length) override;

private:
    bool ForUs(const MakerSysEx& message) const;
    void WriteOwn(DWORD key, BYTE value);
    void WriteGs(DWORD key, BYTE value);
    int ReadOwn(DWORD key) const;
    int ReadGs(DWORD key) const;
    void LoadBoards(const MakerSysEx& message);
    void GsReset();
    void ReplyMemory(bool gs, const MakerSysEx& message);

    const BYTE m_Device;
    // Under PeerLock():
    std::map<DWORD, BYTE> m_Own;  // a1 << 21 | a2 << 14 | a3 << 7 | a4
    std::map<DWORD, BYTE> m_Gs;   // a0 << 14 | a1 << 7 | a2; the part parameters live in m_Own
    std::array<std::array<int, 128>, 16> m_Controllers;
    PeerChannels m_Channels;
    std::array<int, 16> m_BankMsb;
    std::array<int, 16> m_BankLsb;
    std::array<int, kSlots> m_Boards{};
    size_t m_Loads = 0;
    size_t m_RefusedLoads = 0;
    size_t m_GsResets = 0;
};
