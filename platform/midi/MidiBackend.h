// The back-ends of the MIDI API. A back-end lists the system's devices and opens them; the API
// above it does headers, parsing and notifications the same for all of them.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/midi/MidiTypes.h"

// The operations a back-end may refuse (Fault), for tests of failure handling.
enum class MidiOp {
    InCaps, InOpen, InPrepare, InAddBuffer, InStart, InStop, InReset, InUnprepare, InClose,
    OutCaps, OutOpen, OutPrepare, OutShort, OutLong, OutReset, OutUnprepare, OutClose,
};

// Told, on a thread of the back-end and once, when the device of an open port is lost underneath
// (its port gone, the connection to it removed by another program, the MIDI service stopped). The
// port stays open until it is closed; its sends fail from then on.
// The reason a back-end gives when the server that its ports are on stopped.
extern const char* const kMidiServerStopped;
// The close notification's cause (MIDI_CLOSE_*) of a lost device's reason.
LPARAM MidiCloseCause(const char* reason);

class IMidiPortEvents {
public:
    virtual ~IMidiPortEvents() = default;
    virtual void OnMidiDeviceLost(const char* /*reason*/) {}
};

// Receives what comes in at an open input: any number of bytes of the MIDI stream, and when they
// came in (timeGetTime).
class IMidiInputSink : public IMidiPortEvents {
public:
    virtual void OnMidiInput(const BYTE* data, size_t length, DWORD time) = 0;
};

// An open input of a back-end; after its destructor returns the sink is called no more.
class IMidiBackendInput {
public:
    virtual ~IMidiBackendInput() = default;
};

// An open output of a back-end; one thread at a time sends.
class IMidiBackendOutput {
public:
    virtual ~IMidiBackendOutput() = default;
    // False when the message did not go out; the back-end has logged why.
    virtual bool Send(const BYTE* data, size_t length) = 0;
};

class IMidiBackend {
public:
    virtual ~IMidiBackend() = default;
    virtual const char* Name() const = 0;
    virtual UINT InputCount() = 0;
    virtual UINT OutputCount() = 0;
    // The device's name; false when its capabilities cannot be read.
    virtual bool InputName(UINT index, std::string* name) = 0;
    virtual bool OutputName(UINT index, std::string* name) = 0;
    virtual MMRESULT OpenInput(UINT index, IMidiInputSink* sink, std::unique_ptr<IMidiBackendInput>* input) = 0;
    // events (may be null): told when the device is lost; it outlives the output.
    virtual MMRESULT OpenOutput(UINT index, IMidiPortEvents* events, std::unique_ptr<IMidiBackendOutput>* output) = 0;
    // Whether an input's bytes come on a thread of the back-end's own that does nothing else
    // meanwhile: a short message may then be handled on it in the place of the idle callback thread
    // (CWinThread::DispatchInPlace), which is not woken for it.
    virtual bool DeliversOnItsOwnThread() const { return false; }
    // A failure the back-end wants to report for this operation, or MMSYSERR_NOERROR.
    virtual MMRESULT Fault(MidiOp) { return MMSYSERR_NOERROR; }
    // The process ends without its shutdown: lets go at once of what other programs wait for (a
    // server's client); the ports' sends fail from then on, and nothing is opened any more.
    virtual void LetGo() {}
};

// The names a back-end lists its devices under, made from the devices' own names in the system's
// order: at most 31 characters (what a capability name holds) and distinct. A name that fits is
// kept. A longer one keeps its first 15 and last 10 characters with a check code of the whole
// name between them ("Zorvan QL-4m US~7KQ2~ace Port 1"): names that differ anywhere stay apart,
// and a name comes out the same in every run whatever other devices there are. A name that
// comes again in the list is numbered first: "Card MIDI 1", "Card MIDI 1 (2)".
std::vector<std::string> MidiDeviceNames(const std::vector<std::string>& names);
// The listed name of one device name (without the numbering of repeated names).
std::string MidiShortDeviceName(const std::string& name);

// A port's name without what changes from run to run: "client:port 14:0" loses " 14:0".
std::string MidiStableName(const std::string& portName);
// The client under which the driver host (tools/tqmx-host) offers its devices' MIDI ports: on JACK
// "<device> playback" (to the device) and "<device> capture" (from it), on the ALSA sequencer one
// port "<device>" each way. Such a port is listed under the device's name alone ("QL-4m",
// "QL-4m 2"), the name VEXA looks for; no other program's port changes its name, so names stored
// before stay as they were.
constexpr const char* kDriverHostClient = "Tqmx4402";
// The device name of a stable name of the driver host's port ("Tqmx4402:QL-4m capture" gives
// "QL-4m"); empty for any other port.
std::string MidiDriverHostName(const std::string& stableName);
// The names the system's ports (ALSA sequencer, JACK) are listed under, from their full names in
// the system's order: the stable names made short and distinct as MidiDeviceNames does, the driver
// host's ports by their device.
std::vector<std::string> MidiPortDeviceNames(const std::vector<std::string>& portNames);

// The back-end in use. On first use VEXA_MIDI_BACKEND chooses: "virtual", "rtmidi" or "alsa" (the
// ALSA sequencer through RtMidi), "jack" (VEXA's own JACK client). Without it, or when the chosen
// one cannot start (logged with the reason), the ALSA sequencer serves where the system has one,
// else the virtual back-end.
IMidiBackend& MidiBackend();
// Makes a back-end by name (as above); null, with the reason when asked, when it is unknown or
// cannot start.
std::unique_ptr<IMidiBackend> MidiCreateBackend(const char* name, std::string* reason = nullptr);
// Replaces the back-end in use (null: choose again on next use). Close every port first.
void MidiSetBackend(std::unique_ptr<IMidiBackend> backend);
// The process ends without its shutdown: the back-end in use, if one was chosen, lets go of what
// other programs wait for (IMidiBackend::LetGo); none is chosen for it.
void MidiBackendLetGo();
