// The track dialogs apart from their windows: adding a track, editing a sub-track's or a track's
// assignment, and the recording settings. Each keeps its values in a record that the dialog
// exchanges with its controls; the choices of its combo boxes come from here.
//
// "Free part": no other track or sub-track of the song workspace uses it (CEditorSong::IsPartUsed);
// without a workspace every part is free.
#pragma once

#include <cstdint>
#include <vector>

#include "app/instruments/CSubstitute.h"
#include "app/shared/InstrumentIds.h"
#include "app/songs/CSongApplication.h"
#include "platform/base/CString.h"
#include "suite/Patch.h"

class CEditorSong;
class CInstrument;
class CMiruvoApp;

// One entry of a combo box: its text and item data.
struct TRACK_CHOICE {
    CString Text;
    int Data = 0;
};

// The enabled instruments in the order of the instrument list: "%s %s" (the two names), data id.
std::vector<TRACK_CHOICE> TrackInstrumentChoices(CMiruvoApp* app);
// The first part of the instrument that no track but exceptTrack uses; -1 none.
int TrackFreePart(CEditorSong* workspace, CInstrument* instrument, int exceptTrack = -1);
// The free parts among the first 16 ("%s %02d": the "Part" label, number from 1; data the part);
// ownPart is listed as well.
std::vector<TRACK_CHOICE> TrackPartChoices(CEditorSong* workspace, CInstrument* instrument, int exceptTrack,
                                           int ownPart = -1);

// ---- "Add new track" ----------------------------------------------------------------------------
struct TRACK_ADD_VALUES {
    CString Name;
    std::int32_t InstrumentId = -1;
    std::int32_t Part = -1;
    BYTE Drums = 0;
    std::int32_t Track = -1;
    bool Failed = false;
};
// The first free track with the name "Track %d", the first enabled instrument with a free part;
// without one the message and Failed.
TRACK_ADD_VALUES InitTrackAdd(CMiruvoApp* app, CEditorSong* workspace);
// 1 no instrument, 2 no part, 3 no track (for the outs given, in this order); else 0. An empty name
// gives "Track %d".
int TrackAddResult(const TRACK_ADD_VALUES& values, CString* name, int* instrumentId, int* part, int* track,
                   bool* drums);

// ---- "Track Editor" -----------------------------------------------------------------------------
// What the editor edits: a sub-track's sound and place; a sub-track's place and the empty song
// track it goes to; a track's (or sub-track's) instrument and part, the track staying where it is.
constexpr int TRACK_EDITOR_MODE_SOUND = 0;
constexpr int TRACK_EDITOR_MODE_EXTRACT = 1;
constexpr int TRACK_EDITOR_MODE_INSTRUMENT = 2;

struct TRACK_EDITOR_VALUES {
    CSubstitute Record;
    BYTE Mode = TRACK_EDITOR_MODE_SOUND;
    std::int16_t InstrumentId = INSTRUMENT_NONE;
    std::int32_t Part = -1;
    MIDI_PATCH_TYPE Patch{0xFF, 0xFF, 0xFF, PATCH_ID_NONE};
    std::int32_t SoundIndex = -1;
    std::int32_t TargetTrack = -1;
    std::int32_t EventCount = 0;
    BYTE HideOriginal = 0;
    std::int32_t SaveSubstitution = 1;
    bool Failed = false;
};
TRACK_EDITOR_VALUES InitTrackEditor(CMiruvoApp* app, CEditorSong* workspace, const CSubstitute& record, bool hideOriginal,
                                    int mode);
// The part for an instrument: 0 without the instrument; the record's part when none is chosen; the
// chosen one while it is free; else the first free one; -1 none.
int TrackEditorFreePart(const TRACK_EDITOR_VALUES& values, CEditorSong* workspace, CInstrument* instrument);
std::vector<TRACK_CHOICE> TrackEditorPartChoices(const TRACK_EDITOR_VALUES& values, CEditorSong* workspace,
                                                 CInstrument* instrument);
// The empty tracks of the workspace: "Track %02d" (from 1), data the track.
std::vector<TRACK_CHOICE> TrackEditorTargetChoices(CEditorSong* workspace);
// The song tracks the editor offers: the record's own track for an instrument, else the empty ones.
std::vector<TRACK_CHOICE> TrackEditorTargetChoices(const TRACK_EDITOR_VALUES& values, CEditorSong* workspace);
// The chosen sound's text (and index): the chosen instrument's sound of the chosen patch, which for
// an instrument is the sound the record's sub-part plays there (its part's active one for a whole
// track): the one it plays now on its own instrument, the one a move gives it on another; "---"
// without one. With original also the original's text.
void TrackEditorSoundTexts(TRACK_EDITOR_VALUES* values, CMiruvoApp* app, CString* chosen, CString* original);
// Another instrument chosen: 0 taken (the part follows, and for an instrument the patch of the
// sound the track plays there); 1 refused (after its message; the combo is to be rebuilt); 2 the
// user kept the old one.
int TrackEditorChangeInstrument(TRACK_EDITOR_VALUES* values, CMiruvoApp* app, CEditorSong* workspace, int instrumentId);
// "Suggest Sounds": the workspace's proposal applied; true when instrument, part and sound changed.
bool TrackEditorSuggest(TRACK_EDITOR_VALUES* values, CMiruvoApp* app, CEditorSong* workspace);
// 1 instrument, 2 part, 3 sound (only when asked for) missing; else 0.
int TrackEditorResult(const TRACK_EDITOR_VALUES& values, int* instrumentId, int* part, int* targetTrack,
                      int* soundIndex, int* saveSubstitution);

// ---- "Track Record" -----------------------------------------------------------------------------
struct TRACK_RECORD_VALUES {
    RECORDING_SETTINGS Settings;
    std::int16_t PlayInstrumentId = INSTRUMENT_NONE;
    std::int32_t DeviceIndex = -1;
};
// The devices enumerated again; the device of the request's name, else the MIDI IN of the request
// instrument, else the first; the settings and play instrument taken over (a click instrument that
// is not offered becomes the play instrument).
TRACK_RECORD_VALUES InitTrackRecord(CMiruvoApp* app, const RECORD_TARGET& request);
// "%s - %s %s" (device, the two names of the instrument that uses it) or "%s"; data the index.
std::vector<TRACK_CHOICE> TrackRecordDeviceChoices(CMiruvoApp* app);
// "1/%d Note" for 4, 8 and 16; the 128 note names; the channels "1" to "16". Every note and every
// channel is offered: a list that stopped at note 126 and channel 15 would leave the last of each
// out, though a click may sound on any of them.
std::vector<TRACK_CHOICE> TrackRecordResolutionChoices();
std::vector<TRACK_CHOICE> TrackRecordNoteChoices();
std::vector<TRACK_CHOICE> TrackRecordChannelChoices();
// The two comment lines.
void TrackRecordComments(const TRACK_RECORD_VALUES& values, CMiruvoApp* app, CString* line1, CString* line2);
// The settings, the device's name, its instrument and the play instrument; the play instrument.
int TrackRecordResult(const TRACK_RECORD_VALUES& values, CMiruvoApp* app, RECORDING_SETTINGS* settings,
                      RECORD_TARGET* target);
