/*
 * Holds the one back-end in use and decides which it is. The first call of MidiBackend makes the
 * choice under the lock, and later calls return the same object until MidiSetBackend replaces it.
 * The choice falls through from the environment variable to ALSA and then to the virtual back-end.
 */
#include "platform/midi/MidiBackend.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/midi/CJackMidiBackend.h"
#include "platform/midi/CRtMidiBackend.h"
#include "platform/midi/VirtualMidi.h"
#include "platform/base/Log.h"

namespace {

std::mutex g_Lock;
std::unique_ptr<IMidiBackend> g_Backend;

bool HasAlsaSequencer()
{
    // Opening the device, instead of checking that it exists, also rules out a sequencer this
    // process has no permission to use.
    int fd = ::open("/dev/snd/seq", O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

std::unique_ptr<IMidiBackend> Choose()
{
    const char* wanted = std::getenv("VEXA_MIDI_BACKEND");
    if (wanted && *wanted) {
        std::string reason;
        if (auto backend = MidiCreateBackend(wanted, &reason))
            return backend;
        LogWrite(LogCategory::Midi, "MIDI back-end \"%s\" is not available: %s", wanted, reason.c_str());
    }
    if (HasAlsaSequencer())
        if (auto backend = CreateRtMidiBackend())
            return backend;
    return VirtualMidi::CreateBackend();
}

} // namespace

std::unique_ptr<IMidiBackend> MidiCreateBackend(const char* name, std::string* reason)
{
    std::string why = "unknown back-end";
    std::unique_ptr<IMidiBackend> backend;
    if (name && !std::strcmp(name, "virtual")) {
        backend = VirtualMidi::CreateBackend();
    } else if (name && (!std::strcmp(name, "rtmidi") || !std::strcmp(name, "alsa"))) {
        // Holds the reason for the step about to be tried, and is moved on once the sequencer has
        // been found.
        why = "the system has no ALSA sequencer";
        if (HasAlsaSequencer()) {
            backend = CreateRtMidiBackend();
            why = "RtMidi does not reach the ALSA sequencer";
        }
    } else if (name && !std::strcmp(name, "jack")) {
        backend = CreateJackMidiBackend(&why);
    }
    if (!backend && reason)
        *reason = why;
    return backend;
}

const char* const kMidiServerStopped = "the JACK server has stopped";

LPARAM MidiCloseCause(const char* reason)
{
    // Compares the text and not the pointer; a null reason counts as a lost device.
    return reason && std::strcmp(reason, kMidiServerStopped) == 0 ? MIDI_CLOSE_SERVER_STOPPED : MIDI_CLOSE_DEVICE_LOST;
}

IMidiBackend& MidiBackend()
{
    std::lock_guard<std::mutex> lock(g_Lock);
    if (!g_Backend)
        g_Backend = Choose();
    // The reference is used after the lock is released, so replacing the back-end leaves earlier
    // references dangling.
    return *g_Backend;
}

void MidiSetBackend(std::unique_ptr<IMidiBackend> backend)
{
    std::lock_guard<std::mutex> lock(g_Lock);
    g_Backend = std::move(backend);
}

void MidiBackendLetGo()
{
    std::lock_guard<std::mutex> lock(g_Lock);
    if (g_Backend)
        g_Backend->LetGo();
}
