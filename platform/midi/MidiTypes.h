// Records, handles and codes of the multimedia MIDI API as VEXA uses it.
#pragma once

#include "platform/base/Types.h"

using MMRESULT = UINT;
using DWORD_PTR = std::uintptr_t;

struct HMIDIIN__;
struct HMIDIOUT__;
using HMIDIIN = HMIDIIN__*;
using HMIDIOUT = HMIDIOUT__*;

constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_ERROR = 1;
constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
constexpr MMRESULT MMSYSERR_ALLOCATED = 4;
constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
constexpr MMRESULT MMSYSERR_NODRIVER = 6;
constexpr MMRESULT MMSYSERR_NOMEM = 7;
constexpr MMRESULT MMSYSERR_INVALFLAG = 10;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
constexpr MMRESULT MIDIERR_UNPREPARED = 64;
constexpr MMRESULT MIDIERR_STILLPLAYING = 65;
constexpr MMRESULT MIDIERR_NOTREADY = 67;
constexpr MMRESULT MIDIERR_NODEVICE = 68;
constexpr MMRESULT MIDIERR_BADOPENMODE = 70;

// The system's MIDI mapper: an output device id.
constexpr UINT MIDI_MAPPER = static_cast<UINT>(-1);

// The longest SysEx an input passes on; a longer one is refused whole.
constexpr size_t MIDI_SYSEX_MAX_LENGTH = 65536;

// Open flags.
constexpr DWORD CALLBACK_NULL = 0x00000000;
constexpr DWORD CALLBACK_THREAD = 0x00020000;  // the callback argument is a thread id

// Notifications posted to the callback thread. wParam = the handle; lParam = the packed short
// message (MM_MIM_DATA) or the header (MM_MIM_LONGDATA, MM_MOM_DONE).
constexpr UINT MM_MIM_OPEN = 0x3C1;
constexpr UINT MM_MIM_CLOSE = 0x3C2;
constexpr UINT MM_MIM_DATA = 0x3C3;
constexpr UINT MM_MIM_LONGDATA = 0x3C4;
constexpr UINT MM_MIM_ERROR = 0x3C5;
constexpr UINT MM_MIM_LONGERROR = 0x3C6;
constexpr UINT MM_MOM_OPEN = 0x3C7;
constexpr UINT MM_MOM_CLOSE = 0x3C8;
constexpr UINT MM_MOM_DONE = 0x3C9;
// lParam of MM_MIM_CLOSE and MM_MOM_CLOSE: 0 for a port that was closed; for one whose device was
// lost underneath, why.
constexpr LPARAM MIDI_CLOSE_DEVICE_LOST = 1;     // the device, or the connection to it, went
constexpr LPARAM MIDI_CLOSE_SERVER_STOPPED = 2;  // the MIDI server that the port was on stopped

// Header flags.
constexpr DWORD MHDR_DONE = 0x00000001;
constexpr DWORD MHDR_PREPARED = 0x00000002;
constexpr DWORD MHDR_INQUEUE = 0x00000004;

// A buffer of long (SysEx) data handed to a port.
struct MIDIHDR {
    LPSTR lpData = nullptr;
    DWORD dwBufferLength = 0;
    DWORD dwBytesRecorded = 0;
    DWORD_PTR dwUser = 0;
    DWORD dwFlags = 0;
    MIDIHDR* lpNext = nullptr;  // used by the port while the header is queued
    DWORD_PTR reserved = 0;
    DWORD dwOffset = 0;
    DWORD_PTR dwReserved[8] = {};
};
using LPMIDIHDR = MIDIHDR*;

constexpr int MAXPNAMELEN = 32;  // a capability name holds at most 31 characters

struct MIDIINCAPS {
    WORD wMid = 0;
    WORD wPid = 0;
    UINT vDriverVersion = 0;
    char szPname[MAXPNAMELEN] = {};
    DWORD dwSupport = 0;
};

struct MIDIOUTCAPS {
    WORD wMid = 0;
    WORD wPid = 0;
    UINT vDriverVersion = 0;
    char szPname[MAXPNAMELEN] = {};
    WORD wTechnology = 0;
    WORD wVoices = 0;
    WORD wNotes = 0;
    WORD wChannelMask = 0;
    DWORD dwSupport = 0;
};

constexpr WORD MOD_MIDIPORT = 1;
constexpr WORD MOD_MAPPER = 5;
