#include "platform/midi/MidiBackend.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/midi/CRtMidiBackend.h"
#include "platform/midi/VirtualMidi.h"
#include "platform/base/Log.h"

namespace {

std::mutex g_Lock;
std::unique_ptr<IMidiBackend> g_Backend;

bool HasAlsaSequencer()
{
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
        if (auto backend = MidiCreateBackend(wanted))
            return backend;
        LogWrite(LogCategory::Midi, "MIDI back-end \"%s\" is not available", wanted);
    }
    if (HasAlsaSequencer())
        if (auto backend = CreateRtMidiBackend(RtMidiSystem::Alsa))
            return backend;
    return VirtualMidi::CreateBackend();
}

} // namespace

std::unique_ptr<IMidiBackend> MidiCreateBackend(const char* name)
{
    if (!name)
        return nullptr;
    if (!std::strcmp(name, "virtual"))
        return VirtualMidi::CreateBackend();
    if (!std::strcmp(name, "rtmidi") || !std::strcmp(name, "alsa"))
        return HasAlsaSequencer() ? CreateRtMidiBackend(RtMidiSystem::Alsa) : nullptr;
    if (!std::strcmp(name, "jack"))
        return CreateRtMidiBackend(RtMidiSystem::Jack);
    return nullptr;
}

IMidiBackend& MidiBackend()
{
    std::lock_guard<std::mutex> lock(g_Lock);
    if (!g_Backend)
        g_Backend = Choose();
    return *g_Backend;
}

void MidiSetBackend(std::unique_ptr<IMidiBackend> backend)
{
    std::lock_guard<std::mutex> lock(g_Lock);
    g_Backend = std::move(backend);
}
