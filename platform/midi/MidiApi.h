// The multimedia MIDI API: devices by index, ports opened with thread callbacks, input headers,
// short and long output.
//
// Input: MM_MIM_DATA carries one complete short message (running status expanded, top byte 0);
// timing clock and active sensing come through like any other. SysEx fills the queued headers in
// order: a header goes back (MM_MIM_LONGDATA, MHDR_DONE) when it is full or holds the closing F7,
// so a long SysEx spans several headers. SysEx that arrives while no header is queued waits for
// the next header (up to 64 KiB per port). Nothing is delivered before midiInStart.
// Output: midiOutLongMsg completes before it returns (MHDR_DONE set, MM_MOM_DONE posted).
#pragma once

#include "platform/midi/MidiTypes.h"

UINT midiInGetNumDevs();
UINT midiOutGetNumDevs();
MMRESULT midiInGetDevCaps(UINT_PTR deviceId, MIDIINCAPS* caps, UINT size);
MMRESULT midiOutGetDevCaps(UINT_PTR deviceId, MIDIOUTCAPS* caps, UINT size);

// callback: with CALLBACK_THREAD the id of the thread that receives the notifications.
MMRESULT midiInOpen(HMIDIIN* handle, UINT deviceId, DWORD_PTR callback, DWORD_PTR instance, DWORD flags);
MMRESULT midiInClose(HMIDIIN handle);  // MIDIERR_STILLPLAYING while headers are queued
MMRESULT midiInPrepareHeader(HMIDIIN handle, MIDIHDR* header, UINT size);
MMRESULT midiInUnprepareHeader(HMIDIIN handle, MIDIHDR* header, UINT size);
MMRESULT midiInAddBuffer(HMIDIIN handle, MIDIHDR* header, UINT size);
MMRESULT midiInStart(HMIDIIN handle);
MMRESULT midiInStop(HMIDIIN handle);   // a partly filled header goes back
MMRESULT midiInReset(HMIDIIN handle);  // stops and hands back every queued header

MMRESULT midiOutOpen(HMIDIOUT* handle, UINT deviceId, DWORD_PTR callback, DWORD_PTR instance, DWORD flags);
MMRESULT midiOutClose(HMIDIOUT handle);
MMRESULT midiOutPrepareHeader(HMIDIOUT handle, MIDIHDR* header, UINT size);
MMRESULT midiOutUnprepareHeader(HMIDIOUT handle, MIDIHDR* header, UINT size);
MMRESULT midiOutShortMsg(HMIDIOUT handle, DWORD message);
MMRESULT midiOutLongMsg(HMIDIOUT handle, MIDIHDR* header, UINT size);
// Sends All Notes Off on every channel that had a note on since the last reset; MMSYSERR_ERROR
// when one of them could not be sent.
MMRESULT midiOutReset(HMIDIOUT handle);

// Forgets every port still open, without notifications and without touching its headers, and
// returns how many there were: for the end of a test that left ports open, whose headers may be
// gone. Their handles become invalid; the back-end's devices are let go.
UINT MidiDropOpenPorts();
