// Recording of the MIDI traffic of the instruments and the track exports of the application: the
// log switch (log file and recordings on or off), recordings started and stopped per instrument,
// saved as CSV (both directions merged in time order), hexadecimal message file (*.mmh) or
// Standard MIDI File, a track exported as CSV, *.mmd or *.mmh, and the marker lines written into
// the instruments' IN and OUT traffic logs.
//
// The application object owns one and calls it on the user-interface thread. The marker texts are
// read later by the MIDI threads (GetMarkerText, through the application), so their ring has a
// lock. The recording tracks are appended to by other threads under CaptureTrackLock.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

#include "app/shared/InstrumentIds.h"
#include "platform/base/CString.h"
#include "platform/base/Types.h"

class CEditorSong;
class CEditorTrack;
class CInstrument;
class CInstrumentApplication;
class COnlineMonitorMIDI;
class CSongPara;
class CTrackMIDI;

// Marker requests (TM_IN_LOG_FILE / TM_OUT_LOG_FILE wParam 3): lParam the index of the text, or
// no text, with the blank-line bit.
constexpr WPARAM LOG_FILE_MARKER = 3;
constexpr LPARAM LOG_MARKER_NO_TEXT = 40;
constexpr LPARAM LOG_MARKER_BLANK_LINE = 0x8000;
constexpr int LOG_MARKER_TEXTS = 30;
// Selections of WriteLogMarker: every instrument, none.
constexpr int LOG_SELECT_ALL = 999;
constexpr int LOG_SELECT_NONE = INSTRUMENT_NONE;

// Types of ExportTrackAsText.
constexpr int TRACK_EXPORT_CSV = 0;
constexpr int TRACK_EXPORT_DECIMAL = 1;
constexpr int TRACK_EXPORT_HEX = 2;

// Results of ExportTrackAsText and SaveRecording.
constexpr int EXPORT_DONE = 0;
constexpr int EXPORT_CANCELLED = 1;   // dialog cancelled, unknown extension or format: nothing written
constexpr int EXPORT_FAILED = 2;      // the file could not be written (reported)

// The ring of marker texts: the newest at the index, which starts at 0, so the first text goes to
// index 1 and the 30th to 0. Guarded: the MIDI threads read the texts when they handle a request.
class CLogMarkerRing {
public:
    // Stores "%c %s" (separator, text) at the next index and returns that index.
    int Store(char separator, const char* text);
    // Text n (0 to 29); empty for another n.
    CString Get(int n) const;
    int GetIndex() const;

private:
    mutable std::mutex m_Lock;
    CString m_Texts[LOG_MARKER_TEXTS];
    int m_Index = 0;
};

class CTrafficRecorder {
public:
    CTrafficRecorder(CInstrumentApplication* app, COnlineMonitorMIDI* monitor);

    // The instruments of the instrument list and the controllers, in order.
    std::vector<int> m_InstrumentIds{0, 1, 2, 3};
    std::vector<int> m_ControllerIds{-101, -102, -103};
    // timeGetTime() at the end of start-up: the time base of recording markers.
    std::atomic<DWORD> m_ReadyTime{0};
    // ';' by default: the first character of every marker text.
    char m_CsvSeparator = ';';
    // The number in the name of the song substitute table file.
    int m_SubstituteTableNumber = 0;

    // The log file: starts it (true when it runs) and stops it. The program sets them (the log
    // folder and the program name are its own); without them only the switch changes.
    std::function<bool()> StartLogFile;
    std::function<void()> StopLogFile;
    bool IsLogging() const { return m_Logging.load(); }
    void SetLogging(bool on) { m_Logging.store(on); }

    // The log switch (Ctrl+L): flips the log file with its box ("Logfile opened!", "Logfile
    // closed!") and then switches the recording of every instrument and controller whose settings
    // record is enabled or missing.
    void OnLogFile();

    // Starts (on) or stops the recording of the instrument's IN and OUT traffic. On only while
    // neither direction is captured; off stops and saves whatever is captured (a half-started
    // recording included). 0 done, 1 nothing to do.
    int ToggleRecording(int id, bool on);

    // Saves recorded traffic: format 'c' CSV, 'h' *.mmh, 'm' Standard MIDI File; with merge the
    // instrument's IN (both user values 129) and OUT (128) tracks in time order, else track (or the online
    // monitor's capture track). With dialog the user chooses the file, else it goes into "Logfiles"
    // of the system data directory (made when missing). An EXPORT_* result; *path (optional) the
    // file written.
    int SaveRecording(int id, bool merge, bool dialog, char format, const CTrackMIDI* track, CString* path = nullptr);

    // Exports a track: path empty asks for one by type; the type is then taken from the path's
    // extension ("csv", "mmd", "mmh", any case). An EXPORT_* result.
    int ExportTrackAsText(CString path, int instrumentId, CSongPara* para, CTrackMIDI* track, bool hexadecimal,
                          int type, bool recogniseDumps);

    // Marker lines in the traffic logs of the selected input and output threads (instrument id,
    // LOG_SELECT_ALL or LOG_SELECT_NONE). Nothing while the log is off. The request value posted,
    // or -1 when nothing was posted.
    LPARAM WriteLogMarker(const char* text, int inSelection, int outSelection, bool blankLine);
    void WriteLogSeparator(int inSelection, int outSelection) { WriteLogMarker(nullptr, inSelection, outSelection, true); }
    // The text the user typed (Ctrl+Insert): into every traffic log, without blank line.
    void WriteUserMarker(const char* text) { WriteLogMarker(text, LOG_SELECT_ALL, LOG_SELECT_ALL, false); }
    CString GetMarkerText(int n) const { return m_Markers.Get(n); }
    int GetMarkerIndex() const { return m_Markers.GetIndex(); }

    // A cue point (FF 07) with the text at the end of the instrument's OUT recording track.
    void InsertRecordingMarker(CInstrument* instrument, const char* text);

    // A received (direction 0) or sent (1) message of a captured instrument into its recording
    // track (what the processing threads hand the application), stamped with the milliseconds
    // from the capture's start to its arrival (timeGetTime).
    void AppendTrafficEvent(int id, int direction, const BYTE* bytes, int length, DWORD arrival);

    // Shift+Ctrl+L: the input threads open their table logs; the song's substitute table is
    // written into the log's run folder (song null: none).
    void OnSubstituteTable(const CEditorSong* song);

private:
    CString NamePart(CInstrument* instrument) const;
    void Status(const CString& text);
    bool IsRecordEnabledOrMissing(int id) const;

    CInstrumentApplication* const m_pApp;
    COnlineMonitorMIDI* const m_pMonitor;
    std::atomic<bool> m_Logging{false};
    CLogMarkerRing m_Markers;
};
