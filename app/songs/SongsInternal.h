// Small helpers of the songs component: status lines and boxes through the application, or the
// platform's box service without one; the instruments' services and the part tables the workspaces
// write.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/Types.h"

#include "platform/base/CList.h"

class CEventMIDI;
class CInstrument;
class CInstrumentApplication;
class CInstrumentPart;
class CSongApplication;
struct SUBPART_LUT;

// The extension of a path "<name>.<ext>" with a three-character extension, in lower case; empty
// for any other path.
CString SongPathExtension(const char* path);
// The path without its last four characters; empty for a path of four characters or fewer.
CString SongPathWithoutExtension(const char* path);
// The folder part of a path (up to its last '/' or '\\'); empty when it has none.
CString SongPathFolder(const char* path);

// The dialogs of the transport and the style workspace that choose a file.
enum class SongFileDialog { OpenSong, SaveSong, Style };

// A kind of file such a dialog chooses: the kind its caller names (OpenSongFile's and
// WriteSongFile's kinds, the style's source kind STYLE_SOURCE_*), the dialog's filter and default
// extension, and the kind of the remembered folder (FOLDER_KIND_*) the dialog starts in. With
// KeepsFolder the chosen file's folder becomes that folder.
struct SONG_FILE_KIND {
    SongFileDialog Dialog;
    int Kind;
    const char* Filter;
    const char* Extension;
    int FolderKind;
    bool KeepsFolder;
};

// The file kind of a dialog; null for a kind the dialog does not choose.
const SONG_FILE_KIND* FindSongFileKind(SongFileDialog dialog, int kind);
// "<folder>/<name>.<extension>" in the kind's remembered folder (empty without settings).
CString SongFileProposal(CSongApplication* app, const SONG_FILE_KIND& kind, const char* name);
// For a kind that keeps its folder, the folder of the chosen path becomes its remembered folder.
void SongFileKeepFolder(CSongApplication* app, const SONG_FILE_KIND& kind, const char* path);

// The end of a note from pos on: a note-off of its note on its channel, or a note-on of it with
// velocity 0 (the suite's GetNoteOff compares whole status bytes, so it finds channel 1 only).
// Null when none follows.
CEventMIDI* SongNoteEnd(CList<CEventMIDI>& list, const CEventMIDI& noteOn, POSITION pos);

// A status line of the message window (and the log file while logging is on).
void SongReport(CSongApplication* app, const char* text);
// A modal box (any thread); the button pressed.
int SongBox(CSongApplication* app, const char* text, UINT style);

// The instruments' services of the application; null without one.
CInstrumentApplication* SongInstruments(CSongApplication* app);
// The instrument of an id; null without an application or for an unknown id.
CInstrument* SongFindInstrument(CSongApplication* app, int id);
// Whether the settings enable the instrument.
bool SongInstrumentEnabled(CSongApplication* app, int id);
// The part of an instrument when it exists; null otherwise.
CInstrumentPart* SongPart(CInstrument* instrument, int part);
// The number of sub-tables of the part's look-up table (0 without a table).
int SongSubPartCount(CInstrumentPart* part);
// Every look-up table of the instruments 0 to 3 reset by their input threads (table command 16);
// with enabledOnly only those the settings enable.
void SongResetLookUpTables(CSongApplication* app, bool enabledOnly);

