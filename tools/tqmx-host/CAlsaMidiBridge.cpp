/*
 * Passes MIDI both ways between the ALSA sequencer and up to four devices, each with a sequencer
 * port of its own. One worker thread sleeps in poll until the sequencer has events or the eventfd
 * is signalled, then takes m_Lock, hands incoming events to the device's CBridgePort, sends out
 * what the device captured and retries bytes that are still waiting. Devices may be announced
 * before or after Start, and whichever comes second makes the port. Subscriptions decide which
 * streams are open. The host's calls and the worker share the device table under m_Lock.
 */
#include "tools/tqmx-host/CAlsaMidiBridge.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <vector>

#include "platform/base/Log.h"

namespace {

constexpr const char* kClientName = "Tqmx4402";
constexpr size_t kCodecBuffer = CMidiMessageSplitter::kSysExPiece + 16;

// Whether anyone is subscribed to the port: READ, programs that read from it; WRITE, programs
// that write to it.
bool Subscribed(snd_seq_t* seq, int client, int port, snd_seq_query_subs_type_t type)
{
    snd_seq_query_subscribe_t* query;
    snd_seq_query_subscribe_alloca(&query);
    snd_seq_addr_t root{static_cast<unsigned char>(client), static_cast<unsigned char>(port)};
    snd_seq_query_subscribe_set_root(query, &root);
    snd_seq_query_subscribe_set_type(query, type);
    // Index 0 asks for the first subscriber; the query fails when there is none, so success means
    // at least one.
    snd_seq_query_subscribe_set_index(query, 0);
    return snd_seq_query_port_subscribers(seq, query) == 0;
}

} // namespace

CAlsaMidiBridge::CAlsaMidiBridge()
{
    // Non-blocking, because the worker reads it after each poll, even one that merely timed out,
    // and would otherwise hang there.
    m_Wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

CAlsaMidiBridge::~CAlsaMidiBridge()
{
    // The worker polls m_Wake, so it has to be joined before the descriptor is closed.
    Stop();
    if (m_Wake >= 0)
        ::close(m_Wake);
}

bool CAlsaMidiBridge::Available()
{
    return ::access("/dev/snd/seq", R_OK | W_OK) == 0;
}

bool CAlsaMidiBridge::Start()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    if (m_Seq)
        return true;
    // In non-blocking mode snd_seq_event_input returns an error once the queue is empty, which is
    // what ends the loop in Receive.
    if (snd_seq_open(&m_Seq, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK) < 0) {
        m_Seq = nullptr;
        LogWrite(LogCategory::Driver, "ALSA: the sequencer cannot be opened; the devices are not offered there");
        return false;
    }
    snd_seq_set_client_name(m_Seq, kClientName);
    m_Announce = snd_seq_create_simple_port(m_Seq, "announcements", SND_SEQ_PORT_CAP_WRITE, 0);
    if (m_Announce >= 0)
        snd_seq_connect_from(m_Seq, m_Announce, SND_SEQ_CLIENT_SYSTEM, SND_SEQ_PORT_SYSTEM_ANNOUNCE);
    // Devices that started before the sequencer was opened have a slot but no port yet.
    for (Device& d : m_Devices)
        if (d.Slot >= 0)
            MakePort(d);
    LogWrite(LogCategory::Driver, "ALSA: the devices are offered as client %s (%d)", kClientName,
             snd_seq_client_id(m_Seq));
    // An earlier Stop leaves the flag set, so it is cleared before the new worker can look at it.
    m_Stop = false;
    m_Worker = std::thread([this] { Work(); });
    return true;
}

void CAlsaMidiBridge::Stop()
{
    // Joined before m_Lock is taken: the worker needs that lock to finish its round, and waiting
    // for it with the lock held would deadlock.
    if (m_Worker.joinable()) {
        m_Stop = true;
        Wake();
        m_Worker.join();
    }
    std::lock_guard<std::mutex> lock(m_Lock);
    for (Device& d : m_Devices) {
        RemovePort(d);
        d.Port.Detach();
        d.Slot = -1;
    }
    if (m_Seq)
        snd_seq_close(m_Seq);
    m_Seq = nullptr;
    m_Announce = -1;
}

void CAlsaMidiBridge::DeviceStarted(int slot, int number, IPortMidi* port)
{
    if (number < 1 || number > kDevices)
        return;
    std::lock_guard<std::mutex> lock(m_Lock);
    Device& d = m_Devices[number - 1];
    // A device already under this number is taken down first; MakePort would otherwise see the old
    // SeqPort and return early.
    if (d.Slot >= 0) {
        RemovePort(d);
        d.Port.Detach();
    }
    d.Slot = slot;
    d.Name = DevicePortName(number);
    d.Port.Attach("ALSA " + d.Name, port, [this] { Wake(); });
    if (m_Seq)
        MakePort(d);
}

void CAlsaMidiBridge::DeviceGoing(int slot)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    for (Device& d : m_Devices)
        if (d.Slot == slot) {
            RemovePort(d);
            d.Port.Detach();
            d.Slot = -1;
        }
}

// Takes no lock, so the capture callback can call it whatever thread holds m_Lock.
void CAlsaMidiBridge::Wake()
{
    uint64_t one = 1;
    if (m_Wake >= 0)
        (void)!::write(m_Wake, &one, sizeof(one));
}

void CAlsaMidiBridge::MakePort(Device& d)
{
    if (d.SeqPort >= 0)
        return;
    d.SeqPort = snd_seq_create_simple_port(
        m_Seq, d.Name.c_str(),
        SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ | SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
        SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    if (d.SeqPort < 0) {
        LogWrite(LogCategory::Driver, "ALSA: the port of %s cannot be made", d.Name.c_str());
        return;
    }
    // Without a codec the port still exists, but the messages that need it are skipped in Receive
    // or SendCaptured.
    if (snd_midi_event_new(kCodecBuffer, &d.Encoder) < 0)
        d.Encoder = nullptr;
    if (snd_midi_event_new(kCodecBuffer, &d.Decoder) < 0)
        d.Decoder = nullptr;
    if (d.Decoder)
        snd_midi_event_no_status(d.Decoder, 1);  // every message with its status
}

// Can be called repeatedly: each handle is reset once it is given up.
void CAlsaMidiBridge::RemovePort(Device& d)
{
    d.Port.CloseRender();
    d.Port.CloseCapture();
    if (m_Seq && d.SeqPort >= 0)
        snd_seq_delete_simple_port(m_Seq, d.SeqPort);
    d.SeqPort = -1;
    if (d.Encoder)
        snd_midi_event_free(d.Encoder);
    if (d.Decoder)
        snd_midi_event_free(d.Decoder);
    d.Encoder = nullptr;
    d.Decoder = nullptr;
}

// Asks for the present state instead of counting announcements, so a repeated one does no harm:
// opening an open stream or closing a closed one changes nothing.
void CAlsaMidiBridge::Evaluate(Device& d)
{
    if (!m_Seq || d.SeqPort < 0)
        return;
    int client = snd_seq_client_id(m_Seq);
    if (Subscribed(m_Seq, client, d.SeqPort, SND_SEQ_QUERY_SUBS_WRITE))
        d.Port.OpenRender();
    else
        d.Port.CloseRender();
    if (Subscribed(m_Seq, client, d.SeqPort, SND_SEQ_QUERY_SUBS_READ)) {
        // Reset only when the stream is about to open, so half a message from an earlier reader is
        // not continued, while a later check leaves a SysEx in progress alone.
        if (!d.Port.CaptureOpen() && d.Encoder)
            snd_midi_event_reset_encode(d.Encoder);
        d.Port.OpenCapture();
    } else {
        d.Port.CloseCapture();
    }
}

void CAlsaMidiBridge::Receive()
{
    snd_seq_event_t* event = nullptr;
    bool changed = false;
    while (snd_seq_event_input(m_Seq, &event) >= 0 && event) {
        if (event->source.client == SND_SEQ_CLIENT_SYSTEM) {
            changed = changed || event->type == SND_SEQ_EVENT_PORT_SUBSCRIBED ||
                      event->type == SND_SEQ_EVENT_PORT_UNSUBSCRIBED || event->type == SND_SEQ_EVENT_PORT_EXIT ||
                      event->type == SND_SEQ_EVENT_CLIENT_EXIT;
            continue;
        }
        for (Device& d : m_Devices) {
            if (d.Slot < 0 || d.SeqPort != event->dest.port)
                continue;
            // SysEx data is of any length and is passed on from the event itself; the 16-byte
            // buffer below is for short messages.
            if (event->type == SND_SEQ_EVENT_SYSEX) {
                d.Port.Render(static_cast<const uint8_t*>(event->data.ext.ptr), event->data.ext.len);
            } else if (d.Decoder) {
                unsigned char bytes[16];
                long n = snd_midi_event_decode(d.Decoder, bytes, sizeof(bytes), event);
                if (n > 0)
                    d.Port.Render(bytes, static_cast<size_t>(n));
            }
        }
    }
    // Done once after the queue is drained, however many announcements it held.
    if (changed)
        for (Device& d : m_Devices)
            Evaluate(d);
}

void CAlsaMidiBridge::SendCaptured(Device& d)
{
    CRecordRing& ring = d.Port.Captured();
    uint8_t message[CRecordRing::kMaxRecord];
    unsigned lost = 0;
    while (size_t length = ring.FrontLength()) {
        ring.CopyFront(0, message, length);
        // Popped before the encoder is checked, so the ring empties even when nothing can be sent.
        ring.Pop();
        if (!d.Encoder || d.SeqPort < 0)
            continue;
        size_t done = 0;
        while (done < length) {
            snd_seq_event_t event;
            snd_seq_ev_clear(&event);
            long n = snd_midi_event_encode(d.Encoder, message + done, static_cast<long>(length - done), &event);
            if (n <= 0)
                break;
            // The encoder stops at each finished event: for 90 3C 64 it takes 3 bytes and yields a
            // note-on, and the loop ends. Type NONE means it needs more bytes, which may come with
            // the next record.
            done += static_cast<size_t>(n);
            if (event.type == SND_SEQ_EVENT_NONE)
                continue;
            snd_seq_ev_set_source(&event, d.SeqPort);
            snd_seq_ev_set_subs(&event);
            snd_seq_ev_set_direct(&event);
            if (snd_seq_event_output_direct(m_Seq, &event) < 0)
                ++lost;
        }
    }
    if (lost)
        LogWrite(LogCategory::Driver, "ALSA %s: %u messages from the device were not passed on", d.Name.c_str(), lost);
}

void CAlsaMidiBridge::Work()
{
    bool waiting = false;
    while (!m_Stop) {
        std::vector<pollfd> fds(1, pollfd{m_Wake, POLLIN, 0});
        {
            // The lock covers the descriptor query but not the poll, so devices can come and go
            // while the worker sleeps.
            std::lock_guard<std::mutex> lock(m_Lock);
            int count = snd_seq_poll_descriptors_count(m_Seq, POLLIN);
            fds.resize(1 + static_cast<size_t>(count > 0 ? count : 0));
            if (count > 0)
                snd_seq_poll_descriptors(m_Seq, fds.data() + 1, static_cast<unsigned>(count), POLLIN);
        }
        ::poll(fds.data(), fds.size(), waiting ? 1 : 250);
        // Reading resets the counter before the rings are drained; a message captured during the
        // drain signals again and is not left until the timeout.
        uint64_t value;
        (void)!::read(m_Wake, &value, sizeof(value));
        if (m_Stop)
            break;
        std::lock_guard<std::mutex> lock(m_Lock);
        Receive();
        // Bytes a device has not taken yet shorten the next poll from 250 ms to 1 ms.
        waiting = false;
        for (Device& d : m_Devices) {
            if (d.Slot < 0)
                continue;
            SendCaptured(d);
            if (!d.Port.Pump())
                waiting = true;
        }
    }
}
