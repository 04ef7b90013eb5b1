/*
 * Gives the songs code shared helpers: file kinds and remembered folders for its dialogs,
 * null-tolerant access to the instruments' services, and the search for a note's end. Access runs
 * from the song application through its instruments' services to the settings, instruments and
 * parts, and a missing link on that way ends in null, false or 0. FindSongFileKind supplies the
 * entry that SongFileProposal reads a start folder with and SongFileKeepFolder writes the chosen
 * folder back with, so both work on the same string in the workspace settings.
 */
#include "app/songs/SongsInternal.h"

#include <cstdlib>
#include <string>

#include "app/instruments/CInstrument.h"
#include "app/instruments/CInstrumentApplication.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/PartLut.h"
#include "app/shared/CWorkspaceSettings.h"
#include "app/songs/CEditorStyle.h"
#include "app/songs/CSongApplication.h"
#include "platform/base/Files.h"
#include "platform/base/MessageBox.h"
#include "suite/CEventMIDI.h"

namespace {

constexpr int kInstrumentListSize = 4;  // the instrument list: ids 0 to 3

constexpr char kMidiFilter[] = "Standard MIDI File (*.mid)|*.mid|";
constexpr char kSuiteSongFilter[] = "MIRUVO Song (*.mvs)|*.mvs|";
constexpr char kStyleFilter[] = "Zorvan Style (*.stl)|*.stl|";

using D = SongFileDialog;
// A number means something different in each dialog: a suite song is kind 4 when opening but 3
// when saving, so an entry is found by dialog and number together. Kind 0 starts in the MIDI
// folder like kinds 1 and 2 but leaves that folder unchanged.
constexpr SONG_FILE_KIND SongFileKinds[] = {
    {D::OpenSong, 0, "Song File (*.mid;*.mvs)|*.mid;*.mvs|Standard MIDI File (*.mid)|*.mid|MIRUVO Song (*.mvs)|*.mvs|",
     "mid", FOLDER_KIND_MIDI_FILE, false},
    {D::OpenSong, 1, kMidiFilter, "mid", FOLDER_KIND_MIDI_FILE, true},
    {D::OpenSong, 2, kMidiFilter, "mid", FOLDER_KIND_MIDI_FILE, true},
    {D::OpenSong, 4, kSuiteSongFilter, "mvs", FOLDER_KIND_SUITE_SONG, false},
    {D::SaveSong, 1, kMidiFilter, "mid", FOLDER_KIND_MIDI_FILE, true},
    {D::SaveSong, 2, kMidiFilter, "mid", FOLDER_KIND_MIDI_FILE, true},
    {D::SaveSong, 3, kSuiteSongFilter, "mvs", FOLDER_KIND_SUITE_SONG, false},
    {D::Style, STYLE_SOURCE_STYLE_FILE, kStyleFilter, "stl", FOLDER_KIND_STYLE_FILE, false},
    {D::Style, STYLE_SOURCE_YAMAHA, "Yamaha Style (*.sty)|*.sty|", "sty", FOLDER_KIND_YAMAHA_STYLE, false},
    {D::Style, STYLE_SOURCE_MIDI_FILE, kMidiFilter, "mid", FOLDER_KIND_MIDI_FILE, false},
};

// Hands out the stored string itself, not a copy, because SongFileKeepFolder assigns through the
// pointer. Both callers test it for null.
CString* RememberedFolder(CSongApplication* app, const SONG_FILE_KIND& kind)
{
    CInstrumentApplication* instruments = SongInstruments(app);
    CWorkspaceSettings* settings = instruments ? instruments->GetWorkspaceSettings() : nullptr;
    return LastFolder(settings, kind.FolderKind);
}

} // namespace

CString SongPathExtension(const char* path)
{
    CString p = path ? path : "";
    const int length = p.GetLength();
    // The length test comes first so that the index cannot go negative. "song.mid" passes;
    // "song.midi" has an 'm' at the tested place and gives an empty string, as does a bare ".mid".
    if (length <= 4 || p[length - 4] != '.')
        return CString();
    CString ext = p.Right(3);
    ext.MakeLower();
    return ext;
}

CString SongPathWithoutExtension(const char* path)
{
    CString p = path ? path : "";
    // No dot is looked for: "song.midi" becomes "song.", so a caller has to know beforehand that
    // the extension has three characters.
    return p.GetLength() > 4 ? p.Left(p.GetLength() - 4) : CString();
}

CString SongPathFolder(const char* path)
{
    CString p = path ? path : "";
    int slash = -1;
    for (int i = 0; i < p.GetLength(); ++i)
        if (IsPathSeparator(p[i]))
            slash = i;
    return slash >= 0 ? p.Left(slash) : CString();
}

const SONG_FILE_KIND* FindSongFileKind(SongFileDialog dialog, int kind)
{
    for (const SONG_FILE_KIND& k : SongFileKinds)
        if (k.Dialog == dialog && k.Kind == kind)
            return &k;
    return nullptr;
}

CString SongFileProposal(CSongApplication* app, const SONG_FILE_KIND& kind, const char* name)
{
    // Without a remembered folder the dialog starts in the home folder, not at the root.
    const CString* folder = RememberedFolder(app, kind);
    std::string start = folder ? folder->GetString() : "";
    if (start.empty()) {
        const char* home = std::getenv("HOME");
        start = home && *home ? home : ".";
    }
    CString proposal;
    proposal.Format("%s/%s.%s", start.c_str(), name, kind.Extension);
    return proposal;
}

void SongFileKeepFolder(CSongApplication* app, const SONG_FILE_KIND& kind, const char* path)
{
    // A path without a folder part stores an empty string, which makes the next SongFileProposal
    // start in the home folder.
    if (CString* folder = kind.KeepsFolder ? RememberedFolder(app, kind) : nullptr)
        *folder = SongPathFolder(path);
}

void SongReport(CSongApplication* app, const char* text)
{
    if (CInstrumentApplication* instruments = app ? app->Instruments() : nullptr)
        instruments->ReportProgress(text ? text : "", 0, INSTRUMENT_NONE);
}

int SongBox(CSongApplication* app, const char* text, UINT style)
{
    // SongReport drops its text without the instruments' services, but a box has to return a
    // button, so it falls back to the platform's box.
    if (CInstrumentApplication* instruments = app ? app->Instruments() : nullptr)
        return instruments->ShowMessageBox(text, style);
    return AfxMessageBox(text, style);
}

CInstrumentApplication* SongInstruments(CSongApplication* app)
{
    return app ? app->Instruments() : nullptr;
}

CInstrument* SongFindInstrument(CSongApplication* app, int id)
{
    CInstrumentApplication* instruments = SongInstruments(app);
    return instruments ? instruments->FindInstrument(id) : nullptr;
}

bool SongInstrumentEnabled(CSongApplication* app, int id)
{
    CInstrumentApplication* instruments = SongInstruments(app);
    CWorkspaceSettings* settings = instruments ? instruments->GetWorkspaceSettings() : nullptr;
    return settings && settings->IsInstrumentEnabled(id);
}

CInstrumentPart* SongPart(CInstrument* instrument, int part)
{
    if (!instrument || !instrument->m_Parts || part < 0 || part >= instrument->m_PartCount)
        return nullptr;
    return instrument->m_Parts[part];
}

int SongSubPartCount(CInstrumentPart* part)
{
    PART_LUT* lut = part ? part->GetPartLut() : nullptr;
    if (!lut)
        return 0;
    // The lock covers the read of the count and is released on return, when the value has already
    // been copied.
    CPartLutLock lock(lut);
    return lut->SubPartCount;
}

void SongResetLookUpTables(CSongApplication* app, bool enabledOnly)
{
    CInstrumentApplication* instruments = SongInstruments(app);
    if (!instruments)
        return;
    for (int id = 0; id < kInstrumentListSize; ++id) {
        CInstrument* instrument = instruments->FindInstrument(id);
        if (instrument && (!enabledOnly || SongInstrumentEnabled(app, id)))
            instrument->CleanLookUpTables(instruments, false, false);
    }
}

void ResetRecordTarget(RECORD_TARGET* target)
{
    if (!target)
        return;
    // The empty values are -1 and INSTRUMENT_NONE because 0 is a valid part index and a valid
    // instrument id.
    target->Workspace = nullptr;
    target->Track = -1;
    target->Flag = 0;
    target->DeviceName.Empty();
    target->DeviceInstrumentId = INSTRUMENT_NONE;
    target->PlayInstrumentId = INSTRUMENT_NONE;
    target->Part = -1;
}

CEventMIDI* SongNoteEnd(CList<CEventMIDI>& list, const CEventMIDI& noteOn, POSITION pos)
{
    const int channel = noteOn.m_Status & 0x0F;
    // GetNext moves pos on before the tests, so continue cannot stall the loop. For a note-on 0x93
    // with note 60, the search stops at 0x83 with note 60, or at 0x93 with note 60 and velocity 0.
    // A sounding note-on of the same note is passed over, so pos may also be the note's own
    // position.
    while (pos) {
        CEventMIDI& e = list.GetNext(pos);
        if (!e.IsChannelMessage() || (e.m_Status & 0x0F) != channel || e.m_Data1 != noteOn.m_Data1)
            continue;
        const int kind = e.m_Status & 0xF0;
        if (kind == 0x80 || (kind == 0x90 && e.m_Data2 == 0))
            return &e;
    }
    return nullptr;
}
