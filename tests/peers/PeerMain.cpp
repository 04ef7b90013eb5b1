// vexa_peer: an instrument peer on a JACK server, for tests that drive VEXA and an instrument as
// two processes: one JACK client "<name>" (the same client code as VEXA's); VEXA sends to
// "<name>:in" and receives from "<name>:out".
//
//   vexa_peer [--name NAME] [--mode normal|silent|loopback] [--delay MS] [--device HEX]
//             [--ql QL-4m|QL-3|QL-6 | --cantara]
//
// With --ql it is a QL arranger of that model (tests/peers/CQLArrangerPeer.h), with --cantara the
// Cantara-2 sound module (tests/peers/CCantaraPeer.h).
//
// Once its ports exist it prints "ready <input port> <output port>", then takes commands, one a
// line, on its standard input:
//   send <hex bytes>    sends them to VEXA at once           -> "ok" or "error <why>"
//   trace               one line per message so far, "<microseconds> in|out <hex bytes>", then
//                       "counts checked <n> wrong <n> malformed <n> unsent <n>" and "end"
//   clear               empties the trace and the counters   -> "ok"
//   mode <mode>, delay <ms>                                  -> "ok" or "error <why>"
//   quit                ends it, as does the end of the input.
// A QL arranger also takes:
//   state               "state <name> <value> ..." (the style control, selection, performance, list)
//                       and "end"
//   memory              one line per written address ("gs a0 a1 a2 v", "own a1 a2 a3 a4 v",
//                       "arranger t data..."), "counts gsresets <n> refused <n>", "end"
//   list <count> [name] a performance list of count names "Performance 1" ...  -> "ok"
//   gap <ms> [burst]    between the name replies; first <number>: the first name's number
//   fault none|<type>|all [cut <length>] [marker] [checksum]
//   select performance <n> dataset5|dataset7|channel, select style <number> <msb> <lsb> <how>,
//   select list <n>, status: what the musician does on the panel         -> "ok" or "error <why>"
// The Cantara-2 also takes:
//   memory              one line per written address ("own a1 a2 a3 a4 v", "gs a0 a1 a2 v"), the
//                       boards in slots A to D ("slots b1 b2 b3 b4"),
//                       "counts gsresets <n> loads <n> refused <n>", "end"
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/midi/CJackClient.h"
#include "platform/midi/CJackMidiPort.h"
#include "tests/peers/CCantaraPeer.h"
#include "tests/peers/CInstrumentPeer.h"
#include "tests/peers/CQLArrangerPeer.h"

namespace {

void Usage()
{
    std::fprintf(stderr, "usage: vexa_peer [--name NAME] [--mode normal|silent|loopback] [--delay MS] [--device HEX]"
                         " [--ql QL-4m|QL-3|QL-6 | --cantara]\n");
}

bool ParseMode(const std::string& text, PeerMode* mode)
{
    if (text == "normal")
        *mode = PeerMode::Normal;
    else if (text == "silent")
        *mode = PeerMode::Silent;
    else if (text == "loopback")
        *mode = PeerMode::LoopBack;
    else
        return false;
    return true;
}

// A whole number from first to last; false for anything else.
bool ParseNumber(const std::string& text, int base, unsigned long last, unsigned long* value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    unsigned long v = std::strtoul(text.c_str(), &end, base);
    if (errno || *end || text[0] == '-' || v > last)
        return false;
    *value = v;
    return true;
}

void Report(const char* text)
{
    std::fprintf(stderr, "vexa_peer: %s\n", text);
}

// What comes in at the peer's input port goes to the peer.
class CPeerReceiver : public IJackMidiReceiver {
public:
    explicit CPeerReceiver(CInstrumentPeer& peer) : m_Peer(peer) {}
    void OnJackMidi(const BYTE* data, size_t length, DWORD) override { m_Peer.Receive(data, length); }

private:
    CInstrumentPeer& m_Peer;
};

std::string Hex(const std::vector<BYTE>& bytes)
{
    std::string text;
    char part[4];
    for (BYTE b : bytes) {
        std::snprintf(part, sizeof(part), text.empty() ? "%02X" : " %02X", b);
        text += part;
    }
    return text;
}

void PrintTrace(const CInstrumentPeer& peer, ClockTime start)
{
    for (const PeerTraceEntry& e : peer.Trace()) {
        long long us = std::chrono::duration_cast<std::chrono::microseconds>(e.time - start).count();
        std::printf("%lld %s %s\n", us, e.direction == PeerDirection::Received ? "in" : "out", Hex(e.bytes).c_str());
    }
    std::printf("counts checked %zu wrong %zu malformed %zu unsent %zu\nend\n", peer.CheckedSysEx(),
                peer.WrongChecksums(), peer.Malformed(), peer.Unsent());
}

bool ParseReport(const std::string& text, QLReport* how)
{
    if (text == "dataset5")
        *how = QLReport::DataSet5;
    else if (text == "dataset7")
        *how = QLReport::DataSet7;
    else if (text == "channel")
        *how = QLReport::Channel;
    else
        return false;
    return true;
}

void PrintState(const CQLArrangerPeer& peer)
{
    QLArrangerState s = peer.State();
    const char* selection = s.selection == QLSelection::Style         ? "style"
                            : s.selection == QLSelection::Performance ? "performance"
                                                                      : "none";
    std::printf("state variation %d intro %d introvariation %d ending %d endingvariation %d fillin %d bass %d "
                "mode %d sync %d tempo %d indicator %d\n",
                s.variation, s.intro, s.introVariation, s.ending, s.endingVariation, s.fillInAuto, s.bassInversion,
                s.arrangerMode, s.sync, s.tempo, s.styleIndicator);
    std::printf("state selection %s style %02X %02X %02X stylenumber %d performance %d list %d\nend\n", selection,
                s.styleBytes[0], s.styleBytes[1], s.styleBytes[2], s.styleNumber, s.performance, s.listNumber);
}

// A command only a QL arranger takes; false when word is none of them.
bool QLCommand(const std::string& word, std::istringstream& words, CQLArrangerPeer& peer)
{
    unsigned long a;
    unsigned long b;
    unsigned long c;
    std::string text;
    if (word == "state") {
        PrintState(peer);
    } else if (word == "memory") {
        for (const std::string& line : peer.MemoryLines())
            std::printf("%s\n", line.c_str());
        std::printf("counts gsresets %zu refused %zu\nend\n", peer.GsResets(), peer.Refused());
    } else if (word == "list") {
        if (!(words >> text) || !ParseNumber(text, 10, 16384, &a)) {
            std::printf("error list <count> [name]\n");
        } else {
            std::string name;
            std::getline(words >> std::ws, name);
            std::vector<std::string> names;
            for (unsigned long i = 1; i <= a; ++i)
                names.push_back("Performance " + std::to_string(i));
            peer.SetPerformanceList(name, std::move(names));
            std::printf("ok\n");
        }
    } else if (word == "gap") {
        b = 1;
        if (words >> text && ParseNumber(text, 10, 60000, &a) && (!(words >> text) || ParseNumber(text, 10, 16384, &b))) {
            peer.SetNameGap(static_cast<DWORD>(a), b);
            std::printf("ok\n");
        } else {
            std::printf("error gap <ms> [burst]\n");
        }
    } else if (word == "first") {
        if (words >> text && ParseNumber(text, 10, 16383, &a)) {
            peer.SetFirstNameNumber(static_cast<int>(a));
            std::printf("ok\n");
        } else {
            std::printf("error first <0 to 16383>\n");
        }
    } else if (word == "fault") {
        QLReplyFault fault;
        bool ok = static_cast<bool>(words >> text);
        if (ok && text != "none" && text != "all") {
            ok = ParseNumber(text, 10, 127, &a);
            fault.type = static_cast<int>(a);
        }
        while (ok && text != "none" && words >> text) {
            if (text == "marker")
                fault.wrongMarker = true;
            else if (text == "checksum")
                fault.wrongChecksum = true;
            else if (text == "cut" && words >> text && ParseNumber(text, 10, 65536, &a))
                fault.cutTo = a;
            else
                ok = false;
        }
        if (ok) {
            peer.SetReplyFault(fault);
            std::printf("ok\n");
        } else {
            std::printf("error fault none|<type>|all [cut <length>] [marker] [checksum]\n");
        }
    } else if (word == "select") {
        QLReport how;
        std::string what;
        bool sent = false;
        bool ok = static_cast<bool>(words >> what);
        if (ok && what == "performance") {
            ok = words >> text && ParseNumber(text, 10, 16383, &a) && words >> text && ParseReport(text, &how);
            sent = ok && peer.PanelSelectPerformance(static_cast<int>(a), how);
        } else if (ok && what == "style") {
            std::string number;
            ok = words >> number && ParseNumber(number, 10, 16383, &a) && words >> text && ParseNumber(text, 16, 0x7F, &b) &&
                 words >> text && ParseNumber(text, 16, 0x7F, &c) && words >> text && ParseReport(text, &how);
            sent = ok && peer.PanelSelectStyle(static_cast<int>(a), static_cast<BYTE>(b), static_cast<BYTE>(c), how);
        } else if (ok && what == "list") {
            ok = words >> text && ParseNumber(text, 10, 16383, &a);
            sent = ok && peer.PanelLoadList(static_cast<int>(a), "", {});
        } else {
            ok = false;
        }
        if (!ok)
            std::printf("error select performance|style|list ...\n");
        else
            std::printf(sent ? "ok\n" : "error not sent\n");
    } else if (word == "status") {
        std::printf(peer.PanelSendStatus() ? "ok\n" : "error not sent\n");
    } else {
        return false;
    }
    return true;
}

// A command only the Cantara-2 takes; false when word is none of them.
bool CantaraCommand(const std::string& word, CCantaraPeer& peer)
{
    if (word != "memory")
        return false;
    for (const std::string& line : peer.MemoryLines())
        std::printf("%s\n", line.c_str());
    std::printf("counts gsresets %zu loads %zu refused %zu\nend\n", peer.GsResets(), peer.BoardLoads(),
                peer.RefusedLoads());
    return true;
}

// Runs one command; false to end.
bool Command(const std::string& line, CInstrumentPeer& peer, ClockTime start)
{
    std::istringstream words(line);
    std::string word;
    if (!(words >> word))
        return true;
    if (word == "quit")
        return false;
    if (word == "trace") {
        PrintTrace(peer, start);
    } else if (word == "clear") {
        peer.ClearTrace();
        std::printf("ok\n");
    } else if (word == "send") {
        std::vector<BYTE> bytes;
        unsigned long b;
        while (words >> word && ParseNumber(word, 16, 0xFF, &b))
            bytes.push_back(static_cast<BYTE>(b));
        if (bytes.empty() || words)
            std::printf("error not hex bytes: %s\n", line.c_str());
        else if (!peer.Send(bytes))
            std::printf("error not sent\n");
        else
            std::printf("ok\n");
    } else if (word == "mode") {
        PeerMode mode;
        if (words >> word && ParseMode(word, &mode)) {
            peer.SetMode(mode);
            std::printf("ok\n");
        } else {
            std::printf("error unknown mode\n");
        }
    } else if (word == "delay") {
        unsigned long ms;
        if (words >> word && ParseNumber(word, 10, 60000, &ms)) {
            peer.SetReplyDelay(static_cast<DWORD>(ms));
            std::printf("ok\n");
        } else {
            std::printf("error delay is 0 to 60000 ms\n");
        }
    } else {
        auto* ql = dynamic_cast<CQLArrangerPeer*>(&peer);
        auto* cantara = dynamic_cast<CCantaraPeer*>(&peer);
        bool known = (ql && QLCommand(word, words, *ql)) || (cantara && CantaraCommand(word, *cantara));
        if (!known)
            std::printf("error unknown command %s\n", word.c_str());
    }
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::string name = "vexa_peer";
    PeerSettings settings;
    bool arranger = false;
    bool cantara = false;
    QLModel model = QLModel::QL4m;
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        std::string value = i + 1 < argc ? argv[i + 1] : "";
        unsigned long number;
        if (option == "--cantara" && !arranger) {
            cantara = true;
            continue;
        }
        bool ok = i + 1 < argc;
        if (ok && option == "--name" && !value.empty())
            name = value;
        else if (ok && option == "--mode")
            ok = ParseMode(value, &settings.mode);
        else if (ok && option == "--delay" && ParseNumber(value, 10, 60000, &number))
            settings.replyDelayMs = static_cast<DWORD>(number);
        else if (ok && option == "--device" && ParseNumber(value, 16, 0x7F, &number))
            settings.device = static_cast<BYTE>(number);
        else if (ok && option == "--ql" && !cantara && ParseQLModel(value, &model))
            arranger = true;
        else
            ok = false;
        if (!ok) {
            Usage();
            return 2;
        }
        ++i;
    }

    std::unique_ptr<CInstrumentPeer> instrument;
    if (arranger) {
        QLPeerSettings ql;
        ql.model = model;
        ql.peer = settings;
        instrument = std::make_unique<CQLArrangerPeer>(ql);
    } else if (cantara) {
        PeerSettings module = settings;
        module.identity = CCantaraPeer::DefaultSettings().identity;
        instrument = std::make_unique<CCantaraPeer>(module);
    } else {
        instrument = std::make_unique<CInstrumentPeer>(settings);
    }
    CInstrumentPeer& peer = *instrument;
    ClockTime start = ClockNow();
    std::string reason;
    std::shared_ptr<CJackClient> client = CJackClient::Open(name, true, &reason);
    if (!client) {
        Report(reason.c_str());
        return 1;
    }
    CPeerReceiver receiver(peer);
    std::unique_ptr<CJackMidiPort> out = client->AddPort("out", false, "", nullptr, &reason);
    std::unique_ptr<CJackMidiPort> in = out ? client->AddPort("in", true, "", &receiver, &reason) : nullptr;
    if (!in) {
        Report(reason.c_str());
        return 1;
    }
    peer.SetSender([&out](const BYTE* data, size_t length) {
        const char* why = nullptr;
        if (out->Send(data, length, &why))
            return true;
        Report(why);
        return false;
    });
    std::printf("ready %s %s\n", in->FullName().c_str(), out->FullName().c_str());
    std::fflush(stdout);

    std::string line;
    while (std::getline(std::cin, line) && Command(line, peer, start)) {
    }
    in.reset();
    peer.Close();
    out.reset();
    return 0;
}
