// vexa_peer: an instrument peer on a JACK server, for tests that drive VEXA and an instrument as
// two processes. VEXA sends to "<name>_in:in" and receives from "<name>_out:out".
//
//   vexa_peer [--name NAME] [--mode normal|silent|loopback] [--delay MS] [--device HEX]
//
// Once its ports exist it prints "ready <input port> <output port>", then takes commands, one a
// line, on its standard input:
//   send <hex bytes>    sends them to VEXA at once           -> "ok" or "error <why>"
//   trace               one line per message so far, "<microseconds> in|out <hex bytes>", then
//                       "counts checked <n> wrong <n> malformed <n> unsent <n>" and "end"
//   clear               empties the trace and the counters   -> "ok"
//   mode <mode>, delay <ms>                                  -> "ok" or "error <why>"
//   quit                ends it, as does the end of the input.
#include <RtMidi.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/peers/CInstrumentPeer.h"

namespace {

void Usage()
{
    std::fprintf(stderr, "usage: vexa_peer [--name NAME] [--mode normal|silent|loopback] [--delay MS] [--device HEX]\n");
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

std::atomic<bool> g_Failed{false};

void OnRtMidiError(RtMidiError::Type type, const std::string& text, void*)
{
    if (type == RtMidiError::WARNING || type == RtMidiError::DEBUG_WARNING)
        return;
    g_Failed = true;
    Report(text.c_str());
}

void OnInput(double, std::vector<unsigned char>* message, void* user)
{
    if (message && !message->empty())
        static_cast<CInstrumentPeer*>(user)->Receive(message->data(), message->size());
}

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
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        std::string value = i + 1 < argc ? argv[i + 1] : "";
        unsigned long number;
        bool ok = i + 1 < argc;
        if (ok && option == "--name" && !value.empty())
            name = value;
        else if (ok && option == "--mode")
            ok = ParseMode(value, &settings.mode);
        else if (ok && option == "--delay" && ParseNumber(value, 10, 60000, &number))
            settings.replyDelayMs = static_cast<DWORD>(number);
        else if (ok && option == "--device" && ParseNumber(value, 16, 0x7F, &number))
            settings.device = static_cast<BYTE>(number);
        else
            ok = false;
        if (!ok) {
            Usage();
            return 2;
        }
        ++i;
    }

    CInstrumentPeer peer(settings);
    ClockTime start = ClockNow();
    try {
        RtMidiOut out(RtMidi::UNIX_JACK, name + "_out");
        RtMidiIn in(RtMidi::UNIX_JACK, name + "_in");
        out.setErrorCallback(&OnRtMidiError, nullptr);
        in.setErrorCallback(&OnRtMidiError, nullptr);
        out.openVirtualPort("out");
        peer.SetSender([&out](const BYTE* data, size_t length) {
            try {
                out.sendMessage(data, length);
                return true;
            } catch (const RtMidiError& e) {
                Report(e.getMessage().c_str());
                return false;
            }
        });
        in.ignoreTypes(false, false, false);
        in.setCallback(&OnInput, &peer);
        in.openVirtualPort("in");
        if (g_Failed) {
            peer.Close();
            return 1;
        }
        std::printf("ready %s_in:in %s_out:out\n", name.c_str(), name.c_str());
        std::fflush(stdout);

        std::string line;
        while (std::getline(std::cin, line) && Command(line, peer, start)) {
        }
        in.cancelCallback();
        in.closePort();
        peer.Close();
        out.closePort();
    } catch (const RtMidiError& e) {
        peer.Close();
        Report(e.getMessage().c_str());
        return 1;
    }
    return 0;
}
