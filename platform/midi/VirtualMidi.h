// The virtual back-end's devices: named in-process MIDI devices for tests and for a machine
// without MIDI. Inputs take what a test or a peer injects; outputs record what is sent (with the
// time) and hand it to an attached peer; a loopback pair passes what its output gets to its input.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "platform/midi/MidiBackend.h"

struct VirtualMidiMessage {
    std::int64_t timeNs = 0;  // steady clock
    std::vector<BYTE> bytes;
};

// A scripted peer on a virtual output: it sees everything sent there (on the sending thread) and
// may answer through a virtual input.
class CVirtualPeer {
public:
    virtual ~CVirtualPeer() = default;
    virtual void OnReceive(const BYTE* data, size_t length) = 0;

protected:
    static bool Send(const char* input, const BYTE* data, size_t length);
};

namespace VirtualMidi {

// Removes every device, peer, capture and scripted failure.
void Clear();
void AddInput(const char* name);
void AddOutput(const char* name);
// An output and an input of the same name; what is sent to the output arrives at the input.
void AddLoopback(const char* name);

// Pulls the devices of that name out, inputs and outputs, as a cable pulled: they leave the lists,
// their open ports are told that the device is lost, and sends to them fail. False when none.
bool Unplug(const char* name);

// Hands bytes to the input as if they came down its cable; false when no such input is open.
bool Inject(const char* input, const BYTE* data, size_t length);
bool Inject(const char* input, std::initializer_list<BYTE> bytes);
bool IsInputOpen(const char* input);

// What was sent to the output, one entry per send.
std::vector<VirtualMidiMessage> Captured(const char* output);
void ClearCaptured(const char* output);
// Recording is on by default; off, sends only reach the peer and the loopback.
void SetCapture(const char* output, bool on);
void AttachPeer(const char* output, std::shared_ptr<CVirtualPeer> peer);

// The next count calls of the operation fail with result.
void FailNext(MidiOp op, MMRESULT result, int count = 1);

// The back-end object over these devices.
std::unique_ptr<IMidiBackend> CreateBackend();

} // namespace VirtualMidi
