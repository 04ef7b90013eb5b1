/*
 * Records the MIDI traffic of instruments and controllers and saves it as text or MIDI files.
 * OnLogFile switches the log and passes the new state to ToggleRecording, which starts or stops
 * the captures at the online monitor; while they run, AppendTrafficEvent adds timed events to the
 * instrument's in and out tracks. On stopping, SaveRecording copies those tracks and writes them,
 * text formats through ExportTrackAsText, before the tracks are cleared. The tracks are shared
 * with the threads that append, so they are touched here only under CaptureTrackLock. Markers
 * travel separately: their text waits in a ring and the threads are posted its index.
 */
#include "app/application/CTrafficRecorder.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>

#include "app/instruments/CInstrument.h"
#include "app/instruments/CInstrumentApplication.h"
#include "app/shared/CWorkspaceSettings.h"
#include "app/shared/ThreadMessages.h"
#include "app/songs/CEditorSong.h"
#include "app/songs/CEditorTrack.h"
#include "app/songs/COnlineMonitorMIDI.h"
#include "platform/base/Clock.h"
#include "platform/base/Files.h"
#include "platform/base/Log.h"
#include "suite/CEventMIDI.h"
#include "suite/Exporter.h"

namespace {

constexpr int kGeneralTab = -112;

// A bare file name has no parent and gives an empty string.
std::string FolderOf(const char* path)
{
    return std::filesystem::path(path).parent_path().string();
}

bool Exists(const std::string& path)
{
    // With the error code the query does not throw; a path that cannot be examined counts as not
    // there.
    std::error_code error;
    return std::filesystem::exists(path, error);
}

// The file's inode: a file written anew (a temporary file renamed over the target) has another.
ino_t FileIdentity(const std::string& path)
{
    struct stat info {};
    // A missing file gives 0, so a file that first appears during a save differs from what was
    // noted before it.
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

} // namespace

// ---- Marker ring ----------------------------------------------------------------------------

int CLogMarkerRing::Store(char separator, const char* text)
{
    // Moving the index and filling the slot happen under one lock, so two callers never get the
    // same slot for one step. After LOG_MARKER_TEXTS further markers a slot is overwritten, and an
    // index posted earlier then yields the newer text.
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Index = (m_Index + 1) % LOG_MARKER_TEXTS;
    m_Texts[m_Index].Format("%c %s", separator, text ? text : "");
    return m_Index;
}

// Returns a copy made under the lock, so the caller's text stays whole when Store reuses the slot.
// An index outside the ring gives an empty text.
CString CLogMarkerRing::Get(int n) const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return n >= 0 && n < LOG_MARKER_TEXTS ? m_Texts[n] : CString();
}

int CLogMarkerRing::GetIndex() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Index;
}

// ---- Recorder -------------------------------------------------------------------------------

CTrafficRecorder::CTrafficRecorder(CInstrumentApplication* app, COnlineMonitorMIDI* monitor)
    : m_pApp(app), m_pMonitor(monitor)
{
}

void CTrafficRecorder::Status(const CString& text)
{
    if (m_pApp)
        m_pApp->ReportProgress(text, 0, kGeneralTab);
}

bool CTrafficRecorder::IsRecordEnabledOrMissing(int id) const
{
    // Only a record that is there and says 0 switches the instrument off; missing settings or a
    // missing record count as enabled.
    CWorkspaceSettings* settings = m_pApp ? m_pApp->GetWorkspaceSettings() : nullptr;
    const INSTRUMENT_SETTINGS* record = settings ? settings->GetInstrumentSettings(id) : nullptr;
    return !record || record->m_Enabled != 0;
}

// Writes nothing itself: it posts the marker to the input and output of the selected instruments.
// Returns the posted value, or -1 when no log is running, in which case no slot of the ring is
// used up.
LPARAM CTrafficRecorder::WriteLogMarker(const char* text, int inSelection, int outSelection, bool blankLine)
{
    if (!m_Logging.load() || !m_pApp)
        return -1;
    // One message parameter carries everything: the ring index, or LOG_MARKER_NO_TEXT for a null
    // text, with the blank line flag set on top. An empty but non-null text still takes a slot.
    LPARAM value = text ? m_Markers.Store(m_CsvSeparator, text) : LOG_MARKER_NO_TEXT;
    if (blankLine)
        value |= LOG_MARKER_BLANK_LINE;
    auto picks = [](int selection, int id) { return selection == LOG_SELECT_ALL || selection == id; };
    for (int id : m_InstrumentIds) {
        CInstrument* instrument = m_pApp->FindInstrument(id);
        if (!instrument)
            continue;
        if (picks(inSelection, id))
            instrument->PostToInput(TM_IN_LOG_FILE, LOG_FILE_MARKER, value);
        if (picks(outSelection, id))
            instrument->PostToOutput(TM_OUT_LOG_FILE, LOG_FILE_MARKER, value);
    }
    // Controllers receive the marker on their input only; outSelection has no effect on them.
    for (int id : m_ControllerIds) {
        CInstrument* controller = m_pApp->FindInstrument(id);
        if (controller && picks(inSelection, id))
            controller->PostToInput(TM_IN_LOG_FILE, LOG_FILE_MARKER, value);
    }
    return value;
}

void CTrafficRecorder::InsertRecordingMarker(CInstrument* instrument, const char* text)
{
    if (!instrument)
        return;
    CString data(text ? text : "");
    // FF 07 is the cue point meta event of Standard MIDI Files. The text follows directly, with no
    // length byte between.
    std::vector<BYTE> bytes{0xFF, 0x07};
    for (int i = 0; i < data.GetLength(); ++i)
        bytes.push_back(static_cast<BYTE>(data[i]));
    CEventMIDI event;
    const short length = static_cast<short>(bytes.size());
    if (event.SetFromBytes(bytes.data(), &length) != 0)
        return;
    // Ticks are milliseconds here, counted from m_ReadyTime.
    event.SetTicks(static_cast<int>(timeGetTime() - m_ReadyTime.load()));
    {
        std::lock_guard<std::mutex> lock(CaptureTrackLock());
        instrument->m_OutRecordTrack.AppendEvent(&event);
    }
    event.DataFree();
}

// Direction 0 is the input, any other value the output. An event is dropped unless that direction
// of the instrument is being recorded at this moment.
void CTrafficRecorder::AppendTrafficEvent(int id, int direction, const BYTE* bytes, int length, DWORD arrival)
{
    CInstrument* instrument = m_pApp ? m_pApp->FindInstrument(id) : nullptr;
    if (!instrument || !bytes || length <= 0)
        return;
    const bool in = direction == 0;
    if (!(in ? instrument->m_InRecording : instrument->m_OutRecording).load())
        return;
    CEventMIDI event;
    const short n = static_cast<short>(length);
    if (event.SetFromBytes(bytes, &n) != 0)
        return;
    // Milliseconds since the capture started.
    const DWORD base = m_pMonitor ? m_pMonitor->GetCaptureBase() : arrival;
    // The unsigned difference stays right when the millisecond counter wraps: base 0xFFFFFFF0 and
    // arrival 0x10 give 32. A message that arrived before the base, such as 990 against 1000,
    // gives a huge number of 0x80000000 or more and is set to 0. Without a monitor the base is the
    // arrival itself, so the tick is 0.
    event.SetTicks(static_cast<int>(arrival - base < 0x80000000u ? arrival - base : 0));
    int result;
    {
        // Held for the append alone: the monitor is notified further down, after the lock is
        // released, so its handler may take the same lock.
        std::lock_guard<std::mutex> lock(CaptureTrackLock());
        result = (in ? instrument->m_InRecordTrack : instrument->m_OutRecordTrack).AppendEvent(&event);
    }
    event.DataFree();
    // The event list of the online monitor shows what arrives.
    if (in && result == 0 && m_pMonitor)
        m_pMonitor->NotifyEventsReceived(id);
}

// Returns 0 when the recording was started or stopped, 1 when there was nothing to do: an unknown
// id, no monitor, or a state that is already the wanted one.
int CTrafficRecorder::ToggleRecording(int id, bool on)
{
    CInstrument* instrument = m_pApp ? m_pApp->FindInstrument(id) : nullptr;
    if (!instrument || !m_pMonitor)
        return 1;
    // Both flags are read once, before anything is stopped, as the output's one is needed again
    // after StopCapture to decide whether a second file is saved.
    const bool in = instrument->m_InRecording.load() != 0;
    const bool out = instrument->m_OutRecording.load() != 0;
    CString text;
    if (on) {
        if (in || out)
            return 1;
        text.Format("Recording of %s started ...", instrument->m_ModelName.GetString());
        Status(text);
        // The log names its files itself: no file dialog per instrument.
        m_pMonitor->StartCapture(id, CAPTURE_IN_LOG, false, m_pApp);
        m_pMonitor->StartCapture(id, CAPTURE_OUT_LOG, false, m_pApp);
        return 0;
    }
    if (!in && !out)
        return 1;
    // Whatever is captured is stopped and saved, also when only one direction ever started.
    text.Format("Stop Recording of %s.", instrument->m_ModelName.GetString());
    Status(text);
    if (in)
        m_pMonitor->StopCapture(id, 0, m_pApp);
    if (out)
        m_pMonitor->StopCapture(id, 1, m_pApp);
    // The CSV file merges both directions; the track passed with it serves only if the instrument
    // can no longer be found. The hexadecimal file holds the output alone. Both may get the same
    // time in their name, and the extension then keeps them apart.
    SaveRecording(id, true, false, 'c', &instrument->m_InRecordTrack);
    if (out)
        SaveRecording(id, false, false, 'h', &instrument->m_OutRecordTrack);
    // Taken only now because SaveRecording takes the same lock, which is a plain mutex and would
    // block for ever if it were already held. The clearing must follow both saves, since they read
    // these tracks.
    std::lock_guard<std::mutex> lock(CaptureTrackLock());
    m_pMonitor->m_CaptureSong.DeleteAllTracks(false);
    instrument->m_InRecordTrack.Clear();
    instrument->m_OutRecordTrack.Clear();
    return 0;
}

void CTrafficRecorder::OnLogFile()
{
    const bool wasOn = m_Logging.load();
    if (wasOn) {
        if (m_pApp)
            m_pApp->ShowMessageBox("Logfile closed!", MB_OK);
        // Cleared before the log is stopped, so that WriteLogMarker posts no new marker to a log
        // that is closing.
        m_Logging.store(false);
        if (StopLogFile)
            StopLogFile();
    } else {
        if (m_pApp)
            m_pApp->ShowMessageBox("Logfile opened!", MB_OK);
        // Without a StartLogFile callback the log counts as running; otherwise its answer decides.
        m_Logging.store(StartLogFile ? StartLogFile() : true);
    }
    // The wanted state is handed on instead of flipping each id: an instrument that is already
    // being recorded when the log opens keeps its capture, as ToggleRecording returns at once for
    // it.
    const bool on = !wasOn;
    for (int id : m_InstrumentIds)
        if (IsRecordEnabledOrMissing(id))
            ToggleRecording(id, on);
    for (int id : m_ControllerIds)
        if (IsRecordEnabledOrMissing(id))
            ToggleRecording(id, on);
}

CString CTrafficRecorder::NamePart(CInstrument* instrument) const
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    CString name;
    // Hyphens separate the time too, because a colon is not allowed in file names everywhere. The
    // name is exact to the second, so two saves of one instrument within a second share it and
    // differ only by extension.
    name.Format("%s %d-%02d-%02d %02d-%02d-%02d", instrument ? instrument->m_ModelName.GetString() : "VEXA",
                now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond);
    return name;
}

// Settles the path first, then copies the tracks, then writes the copy. The path goes to written
// once a write was tried, even a failed one; an early return leaves written untouched.
int CTrafficRecorder::SaveRecording(int id, bool merge, bool dialog, char format, const CTrackMIDI* track,
                                    CString* written)
{
    if (!m_pApp)
        return EXPORT_CANCELLED;
    CWorkspaceSettings* settings = m_pApp->GetWorkspaceSettings();
    CInstrument* instrument = m_pApp->FindInstrument(id);
    const CString name = NamePart(instrument);
    const char* filter;
    const char* extension;
    CString* folder;
    // The format decides the filter, the extension and which remembered folder applies. The folder
    // stays null without settings, so each later use tests it.
    switch (format) {
    case 'c':
        filter = "CSV File (*.csv)|*.csv|";
        extension = "csv";
        folder = settings ? &settings->m_FolderCsvExport : nullptr;
        break;
    case 'h':
        filter = "MIDI Messages Hexadecimal (*.mmh)|*.mmh|";
        extension = "mmh";
        folder = settings ? &settings->m_FolderMidiMessages : nullptr;
        break;
    case 'm':
        filter = "Standard MIDI File (*.mid)|*.mid|";
        extension = "mid";
        folder = settings ? &settings->m_FolderSongsSMF : nullptr;
        break;
    default:
        return EXPORT_CANCELLED;
    }

    CString path;
    CString text;
    if (dialog) {
        CString proposed;
        proposed.Format("%s/%s", folder ? folder->GetString() : "", name.GetString());
        if (!m_pApp->ChooseSaveFile("Save", filter, extension, folder ? folder->GetString() : "", proposed, &path) ||
            path.IsEmpty())
            return EXPORT_CANCELLED;
        // The folder just chosen is saved at once as the next proposal for this kind of file,
        // before it is known whether the write succeeds.
        if (folder) {
            *folder = FolderOf(path).c_str();
            m_pApp->SaveSettings();
        }
    } else {
        CString logs;
        // Without a dialog the remembered folders play no part: the file goes to Logfiles below
        // the system data directory, or below the current one when there are no settings.
        logs.Format("%s/%s", settings ? settings->m_SystemDataDirectory.GetString() : ".", "Logfiles");
        path.Format("%s/%s.%s", logs.GetString(), name.GetString(), extension);
        if (instrument)
            text.Format("Recording of %s terminated.", instrument->m_ModelName.GetString());
        else
            text = "Recording terminated.";
        Status(text);
        const int length = path.GetLength();
        // Only the last 25 characters of a longer path are shown: with a length of 40 the text
        // starts at offset 15, so the file name is what remains visible.
        text.Format("Save data in \"%s\"", length > 25 ? path.GetString() + (length - 25) : path.GetString());
        Status(text);
        // The folder is made when it is missing.
        std::error_code error;
        std::filesystem::create_directories(logs.GetString(), error);
        // An error counts only if the folder is still not there, for instance not when something
        // else made it meanwhile. Unlike a failed write, this failure is shown in a message box.
        if (error && !std::filesystem::is_directory(logs.GetString())) {
            text.Format("Cannot create directory \"%s\" to save the recording!", logs.GetString());
            LogWrite(LogCategory::Files, "%s (%s)", text.GetString(), error.message().c_str());
            m_pApp->ShowMessageBox(text, MB_OK | MB_ICONERROR);
            return EXPORT_FAILED;
        }
    }

    // The data, copied under the lock so that the threads can go on appending.
    CEditorTrack data;
    {
        std::lock_guard<std::mutex> lock(CaptureTrackLock());
        // The tags are set before the merge, since afterwards both directions lie in one track and
        // only the tags tell them apart. Without an instrument nothing can be merged, and the
        // given track or else the first track of the capture song is taken.
        if (merge && instrument) {
            CEditorTrack in;
            in.CopyTrackData(&instrument->m_InRecordTrack);
            in.SetEventTags(EVENT_TAG_RECORDED_IN, EVENT_TAG_RECORDED_IN);
            CEditorTrack out;
            out.CopyTrackData(&instrument->m_OutRecordTrack);
            out.SetEventTags(EVENT_TAG_RECORDED_OUT, EVENT_TAG_RECORDED_OUT);
            data.MergeEvents(&in);
            data.MergeEvents(&out);
        } else if (track) {
            data.CopyTrackData(track);
        } else if (m_pMonitor) {
            data.CopyTrackData(&m_pMonitor->m_CaptureSong.m_Tracks[0]);
        }
    }

    const std::string target = path.GetString();
    // Must be read before the write. ExportTrackAsText answers EXPORT_DONE without knowing whether
    // a file came about, so the inode is compared afterwards: 0 before and 77 after is a new file,
    // 77 both times means the old one still stands there and the save failed.
    const ino_t before = FileIdentity(target);
    int result;
    if (format == 'm') {
        // WriteMidiFile gets the name without ".mid": the last four characters are cut, "x/a.mid"
        // becoming "x/a".
        CString base = path.Left(path.GetLength() - 4);
        result = data.WriteMidiFile(base) == 0 ? EXPORT_DONE : EXPORT_FAILED;
    } else {
        result = ExportTrackAsText(path, instrument ? id : INSTRUMENT_NONE, nullptr, &data, true,
                                   format == 'c' ? TRACK_EXPORT_CSV : TRACK_EXPORT_HEX, true);
        // The exporter reports a file it cannot open; what it did not write is no saved recording.
        if (result == EXPORT_DONE && (!Exists(target) || FileIdentity(target) == before))
            result = EXPORT_FAILED;
    }
    if (result == EXPORT_FAILED && !dialog) {
        text.Format("The recording could not be saved in \"%s\"!", path.GetString());
        Status(text);
    }
    if (written)
        *written = path;
    return result;
}

// EXPORT_DONE means that the exporter was called, not that the file was written; a caller that
// needs to know must look at the file, as SaveRecording does. Every other way out is
// EXPORT_CANCELLED.
int CTrafficRecorder::ExportTrackAsText(CString path, int instrumentId, CSongPara* para, CTrackMIDI* track,
                                        bool hexadecimal, int type, bool recogniseDumps)
{
    if (!m_pApp || !track)
        return EXPORT_CANCELLED;
    CWorkspaceSettings* settings = m_pApp->GetWorkspaceSettings();
    // The type passed in matters only here, to choose the dialog's filter, proposal and folder; a
    // given path skips the dialog and its extension alone decides.
    if (path.IsEmpty()) {
        const char* filter;
        const char* extension;
        CString* folder;
        CString proposed;
        switch (type) {
        case TRACK_EXPORT_CSV:
            filter = "CSV File (*.csv)|*.csv|";
            extension = "csv";
            folder = settings ? &settings->m_FolderCsvExport : nullptr;
            proposed.Format("%s/New.csv", folder ? folder->GetString() : "");
            break;
        case TRACK_EXPORT_DECIMAL:
            filter = "MIDI Messages Decimal (*.mmd)|*.mmd|";
            extension = "mmd";
            folder = settings ? &settings->m_FolderMidiMessages : nullptr;
            proposed.Format("%s/NewDec.%s", folder ? folder->GetString() : "", extension);
            break;
        case TRACK_EXPORT_HEX:
            filter = "MIDI Messages Hexadecimal (*.mmh)|*.mmh|";
            extension = "mmh";
            folder = settings ? &settings->m_FolderMidiMessages : nullptr;
            proposed.Format("%s/NewHex.%s", folder ? folder->GetString() : "", extension);
            break;
        default:
            return EXPORT_CANCELLED;
        }
        if (!m_pApp->ChooseSaveFile("Export", filter, extension, folder ? folder->GetString() : "", proposed, &path) ||
            path.IsEmpty())
            return EXPORT_CANCELLED;
        if (folder) {
            *folder = FolderOf(path).c_str();
            m_pApp->SaveSettings();
        }
    }
    // The type is the extension's.
    const int length = path.GetLength();
    // The shortest usable path is one character with a dot and three letters. This also keeps the
    // offsets length - 3 and length - 4 inside the string.
    if (length < 5)
        return EXPORT_CANCELLED;
    // For "song.CSV", 8 long, this takes "CSV" from offset 5 and lowers it; the base cut further
    // down is "song". The character before the ending is dropped without being looked at.
    std::string ending(path.GetString() + length - 3);
    for (char& c : ending)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ending == "csv")
        type = TRACK_EXPORT_CSV;
    else if (ending == "mmh")
        type = TRACK_EXPORT_HEX;
    else if (ending == "mmd")
        type = TRACK_EXPORT_DECIMAL;
    else
        return EXPORT_CANCELLED;
    CString base = path.Left(length - 4);
    // A message file's numbers are what its extension says (the reader of *.mmd expects decimal).
    if (type == TRACK_EXPORT_DECIMAL)
        hexadecimal = false;
    else if (type == TRACK_EXPORT_HEX)
        hexadecimal = true;

    // These channels hold unless the instrument is found and answers IsArrangerQL; then the
    // application supplies all four, by kind 0 to 3.
    int channels[4] = {9, 9, 12, 12};
    CInstrument* instrument = m_pApp->FindInstrument(instrumentId);
    if (instrument && instrument->IsArrangerQL()) {
        for (int kind = 0; kind < 4; ++kind)
            channels[kind] = m_pApp->GetArrangerChannel(instrumentId, kind);
    }
    ExporterTrackASCII(&base, type, instrumentId, channels[0], channels[1], channels[2], channels[3], para, track,
                       hexadecimal, recogniseDumps, false, false);
    return EXPORT_DONE;
}

void CTrafficRecorder::OnSubstituteTable(const CEditorSong* song)
{
    if (!m_pApp)
        return;
    // The table number is posted before the song is looked at, so the instruments get it even when
    // there is no song to export. Disabled ones and those without an input thread are left out.
    for (int id : m_InstrumentIds) {
        CInstrument* instrument = m_pApp->FindInstrument(id);
        if (instrument && IsRecordEnabledOrMissing(id) && instrument->GetInputThread())
            instrument->PostToInput(TM_IN_LOG_FILE_OPEN, 0, m_SubstituteTableNumber);
    }
    if (!song)
        return;
    CString path;
    // Nothing is put between the folder and the name, so GetLogFolder has to end with a separator.
    path.Format("%sSong Substitute Table %d.csv", m_pApp->GetLogFolder().GetString(), m_SubstituteTableNumber);
    AtomicFile file;
    if (!file.Open(path.GetString()))
        return;
    // The table goes to the stream of the AtomicFile and takes its place under the path with
    // Commit, so the export has to be complete by then.
    song->ExportSubstitutes(file.Stream(), true);
    file.Commit();
}
