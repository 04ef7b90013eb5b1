/*
 * Prepares, updates and evaluates the values behind the dialogs that add, edit and record a song's
 * tracks; the windows themselves are not handled here. An Init function fills a values structure
 * from the application and the song, the choice functions supply the lists, and a Result function
 * copies the final values to the caller. No state is kept between calls. For the editor the mode
 * decides what counts as free: an extracted sub-track leaves its track and needs another part,
 * while in the other modes the record may stay on its own part.
 */
#include "app/application/TrackDialogs.h"

#include <algorithm>

#include "app/application/CMiruvoApp.h"
#include "app/instruments/CInstrument.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/PartLut.h"
#include "app/instruments/SoundRecord.h"
#include "app/songs/CEditorSong.h"
#include "platform/base/MessageBox.h"
#include "suite/MidiNames.h"

namespace {

constexpr int kListedParts = 16;
const char kNoFreePart[] = "Number of available parts in instruments is not sufficient!\n";

// The patch of a sound key; unset without one.
MIDI_PATCH_TYPE PatchOfKey(int key)
{
    MIDI_PATCH_TYPE patch{0xFF, 0xFF, 0xFF, PATCH_ID_NONE};
    // A negative key stands for no sound and leaves the three bytes at 0xFF.
    if (key < 0)
        return patch;
    // The key packs three bytes, the program lowest. Key 0x020110 gives program 0x10, bank MSB
    // 0x01 and bank LSB 0x02, and the whole key is kept as the ID.
    patch.Program = static_cast<unsigned char>(key & 0xFF);
    patch.BankMSB = static_cast<unsigned char>(key >> 8 & 0xFF);
    patch.BankLSB = static_cast<unsigned char>(key >> 16 & 0xFF);
    patch.ID = key;
    return patch;
}

// The sound a sub-part plays now (a whole track: its part's active one); LUT_KEY_NONE none.
int PlayingKey(CInstrument* instrument, int part, int subPart)
{
    // The part comes from a record or a dialog and may be negative or beyond this instrument, so
    // it is checked before the sound is asked for.
    if (!instrument || part < 0 || part >= instrument->m_PartCount)
        return LUT_KEY_NONE;
    const SUBPART_SOUND playing = instrument->GetSubPartSound(part, subPart);
    return playing.Origin != SUBPART_SOUND_NONE ? playing.Key : LUT_KEY_NONE;
}

// The substitute of the record's track on its part that plays now: the record's sub-part, else
// the part's active one, else the track's first; null without one.
const CSubstitute* PlayingSubstitute(const CSubstitute& record, CEditorSong* workspace, CInstrument* instrument)
{
    if (!workspace)
        return nullptr;
    // A record with a negative sub-part stands for the whole track, so the active sub-part of its
    // part is taken. Without the instrument the value stays negative, and the search below mostly
    // ends at the first entry of the track.
    const int subPart = record.m_SubPart >= 0 || !instrument ? record.m_SubPart
                                                             : instrument->GetActiveSubPart(record.m_PartIndex);
    const CSubstitute* first = nullptr;
    // The result points into the song's own list and holds only while that entry stays in place;
    // TrackSoundOn therefore uses it at once and copies it.
    for (const CSubstitute& s : workspace->m_Substitutes) {
        if (s.m_Track != record.m_Track || s.m_InstrumentId != record.m_InstrumentId ||
            s.m_PartIndex != record.m_PartIndex)
            continue;
        // An exact sub-part wins wherever it stands in the list; the first match is the answer
        // only after the whole list has been searched.
        if (s.m_SubPart == subPart)
            return &s;
        if (!first)
            first = &s;
    }
    return first;
}

// The sound the record's track plays on the instrument chosen: on its own, the one it plays now;
// on another, the one its move there gives it.
int TrackSoundOn(const TRACK_EDITOR_VALUES& values, CMiruvoApp* app, CEditorSong* workspace)
{
    const CSubstitute& record = values.Record;
    CInstrument* own = app ? app->FindInstrument(record.m_InstrumentId) : nullptr;
    // No move takes place here, so the playing sound is read directly. A missing instrument ends
    // as LUT_KEY_NONE in PlayingKey.
    if (values.InstrumentId == record.m_InstrumentId)
        return PlayingKey(own, record.m_PartIndex, record.m_SubPart);
    CInstrument* chosen = app ? app->FindInstrument(values.InstrumentId) : nullptr;
    const CSubstitute* playing = PlayingSubstitute(record, workspace, own);
    if (!chosen || !playing)
        return LUT_KEY_NONE;
    // The sound chosen for its sub-part, which the move takes along.
    int chosenKey = LUT_KEY_NONE;
    PART_LUT* lut = nullptr;
    if (own && own->GetPartLut(&lut, playing->m_PartIndex) == 0 && lut) {
        // The lock is held just for reading the defined key and is released at the end of this
        // block, before the song is asked for the new sound.
        CPartLutLock lock(lut);
        if (playing->m_SubPart >= 0 && playing->m_SubPart < lut->SubPartCount)
            chosenKey = lut->SubParts[playing->m_SubPart].DefinedKey;
    }
    // A copy on the chosen instrument: its tables there are not the track's yet.
    CSubstitute moved = *playing;
    // Instrument id, pointer and part must change together, or the copy would describe two
    // instruments at once. The selected sound is cleared because its key belongs to the old
    // instrument. The song's entry itself stays unchanged.
    moved.m_InstrumentId = values.InstrumentId;
    moved.m_pInstrument = chosen;
    moved.m_PartIndex = values.Part;
    moved.m_SelectedSound = LUT_KEY_NONE;
    return workspace->SoundOnNewInstrument(&moved, chosenKey);
}

// Without a song no part is taken, so each one counts as free. The value -1 for exceptTrack
// excepts no track.
bool PartFree(CEditorSong* workspace, int instrumentId, int part, int exceptTrack)
{
    return !workspace || !workspace->IsPartUsed(instrumentId, part, exceptTrack);
}

CString TwoNames(const CInstrument* instrument)
{
    CString text;
    text.Format("%s %s", instrument->m_MakerName.GetString(), instrument->m_ModelName.GetString());
    return text;
}

// Returns null for an unknown or disabled instrument and for an id outside 0 to 3. The instrument
// is tested first, which also ensures that app is not null when its settings are read.
CInstrument* EnabledInstrument(CMiruvoApp* app, int id)
{
    CInstrument* instrument = app ? app->FindInstrument(id) : nullptr;
    return instrument && id >= 0 && id <= 3 && app->m_Settings.IsInstrumentEnabled(id) ? instrument : nullptr;
}

// The first enabled instrument of the list with a free part.
bool FirstInstrumentWithFreePart(CMiruvoApp* app, CEditorSong* workspace, int exceptTrack, int* id, int* part)
{
    // The choices come in ascending id order, so the lowest id with a free part wins. When none
    // has one, the outputs are left untouched and only the false result counts.
    for (const TRACK_CHOICE& choice : TrackInstrumentChoices(app)) {
        const int free = TrackFreePart(workspace, app->FindInstrument(choice.Data), exceptTrack);
        if (free >= 0) {
            *id = choice.Data;
            *part = free;
            return true;
        }
    }
    return false;
}

// The track whose own part counts as free: the record's, unless its sub-track goes to another track.
int ExceptTrack(const TRACK_EDITOR_VALUES& values)
{
    // In an extraction the rest of the track stays on its part, so that part must count as used;
    // -1 excepts no track.
    return values.Mode == TRACK_EDITOR_MODE_EXTRACT ? -1 : values.Record.m_Track;
}

// Whether the record's own part is offered on the instrument: where the record stays on its track.
bool OwnPartOffered(const TRACK_EDITOR_VALUES& values, const CInstrument* instrument)
{
    return values.Mode != TRACK_EDITOR_MODE_EXTRACT && instrument &&
           instrument->m_TypeId == values.Record.m_InstrumentId;
}

// Tracks are counted from 0 inside and from 1 on the screen: track 0 reads "Track 01".
CString TrackChoiceText(int track)
{
    CString text;
    text.Format("Track %02d", track + 1);
    return text;
}

} // namespace

// The data of a choice is the instrument id and not its place in the list. With only 0 and 2
// enabled, the second line carries 2.
std::vector<TRACK_CHOICE> TrackInstrumentChoices(CMiruvoApp* app)
{
    std::vector<TRACK_CHOICE> choices;
    for (int id = 0; id <= 3; ++id)
        if (CInstrument* instrument = EnabledInstrument(app, id))
            choices.push_back({TwoNames(instrument), id});
    return choices;
}

// Gives the lowest free part, counted from 0, or -1 when the instrument is null or all its parts
// are taken.
int TrackFreePart(CEditorSong* workspace, CInstrument* instrument, int exceptTrack)
{
    if (!instrument)
        return -1;
    for (int part = 0; part < instrument->m_PartCount; ++part)
        if (PartFree(workspace, instrument->m_TypeId, part, exceptTrack))
            return part;
    return -1;
}

// The part given as ownPart is listed even when it is in use; -1 names none. The label counts from
// 1 while the data keeps the number from 0.
std::vector<TRACK_CHOICE> TrackPartChoices(CEditorSong* workspace, CInstrument* instrument, int exceptTrack, int ownPart)
{
    std::vector<TRACK_CHOICE> choices;
    if (!instrument)
        return choices;
    const int count = std::min(instrument->m_PartCount, kListedParts);
    for (int part = 0; part < count; ++part) {
        if (part != ownPart && !PartFree(workspace, instrument->m_TypeId, part, exceptTrack))
            continue;
        CString text;
        text.Format("%s %02d", instrument->m_GroupLabels[4].GetString(), part + 1);
        choices.push_back({text, part});
    }
    return choices;
}

// ---- Add ----------------------------------------------------------------------------------------

TRACK_ADD_VALUES InitTrackAdd(CMiruvoApp* app, CEditorSong* workspace)
{
    TRACK_ADD_VALUES values;
    // Without a song the track is -1. Failed does not report that; it covers the missing part, and
    // TrackAddResult refuses a negative track with 3.
    values.Track = workspace ? workspace->FindFreeTrack() : -1;
    values.Name.Format("Track %d", values.Track + 1);
    int id = -1;
    int part = -1;
    // A new track has no part yet that could count as free for it, so no track is excepted.
    if (FirstInstrumentWithFreePart(app, workspace, -1, &id, &part)) {
        values.InstrumentId = id;
        values.Part = part;
    } else {
        values.Failed = true;
        if (app)
            app->ShowMessageBox(CString(kNoFreePart) + "Not possible to add a further track\nCannot continue!",
                                MB_OK | MB_ICONEXCLAMATION);
    }
    return values;
}

// A value is checked only if its output is asked for, and the function returns at the first bad
// one: 1 for the instrument, 2 for the part, 3 for the track. Outputs after that point are not
// written, so they must not be read after a result other than 0.
int TrackAddResult(const TRACK_ADD_VALUES& values, CString* name, int* instrumentId, int* part, int* track, bool* drums)
{
    if (name) {
        *name = values.Name;
        // A name the user has emptied is replaced by the numbered one: track 4 becomes "Track 5".
        if (name->IsEmpty())
            name->Format("Track %d", values.Track + 1);
    }
    if (drums)
        *drums = values.Drums != 0;
    if (instrumentId) {
        *instrumentId = values.InstrumentId;
        if (values.InstrumentId < 0)
            return 1;
    }
    if (part) {
        *part = values.Part;
        if (values.Part < 0)
            return 2;
    }
    if (track) {
        *track = values.Track;
        if (values.Track < 0)
            return 3;
    }
    return 0;
}

// ---- Editor -------------------------------------------------------------------------------------

TRACK_EDITOR_VALUES InitTrackEditor(CMiruvoApp* app, CEditorSong* workspace, const CSubstitute& record, bool hideOriginal,
                                    int mode)
{
    TRACK_EDITOR_VALUES values;
    // Record and mode have to be set first, because the target list and the search for a free part
    // below read them from the values.
    values.Record = record;
    values.Mode = static_cast<BYTE>(mode);
    values.HideOriginal = hideOriginal ? 1 : 0;
    values.InstrumentId = record.m_InstrumentId;
    values.Part = record.m_PartIndex;
    values.EventCount = record.m_EventCount;
    CInstrument* instrument = app ? app->FindInstrument(values.InstrumentId) : nullptr;
    // PlayingKey may return no sound, which PatchOfKey turns into an unset patch. An extraction
    // skips this step and keeps the patch the structure starts with.
    if (mode != TRACK_EDITOR_MODE_EXTRACT)
        values.Patch = PatchOfKey(PlayingKey(instrument, values.Part, record.m_SubPart));
    if (mode != TRACK_EDITOR_MODE_SOUND) {
        // An extraction proposes the first empty track; an instrument keeps the track.
        std::vector<TRACK_CHOICE> targets = TrackEditorTargetChoices(values, workspace);
        if (!targets.empty())
            values.TargetTrack = targets.front().Data;
    }
    int id = -1;
    int part = -1;
    // The instrument is tested separately because TrackEditorFreePart returns 0 for a null one,
    // which would look like a free part.
    const bool own = instrument && TrackEditorFreePart(values, workspace, instrument) >= 0;
    // The dialog fails only if neither the record's instrument nor an enabled one has a part to
    // offer. The id and part found are not taken over; the user chooses another instrument
    // himself.
    if (!own && !FirstInstrumentWithFreePart(app, workspace, ExceptTrack(values), &id, &part)) {
        values.Failed = true;
        if (app)
            app->ShowMessageBox(CString(kNoFreePart) +
                                    "Not possible to assign this track/subtrack to a free part!\nCannot continue!",
                                MB_OK | MB_ICONEXCLAMATION);
    }
    return values;
}

// Keeps the chosen part if possible and otherwise falls back to the lowest free one, or -1 when
// there is none. For a record on part 5 that no other track uses, a change of instrument or sound
// keeps 5, while an extraction finds 5 in use by the track itself and moves on. Without an
// instrument the result is 0, so callers that need to know must test the pointer.
int TrackEditorFreePart(const TRACK_EDITOR_VALUES& values, CEditorSong* workspace, CInstrument* instrument)
{
    if (!instrument)
        return 0;
    // With no part chosen yet the record's part is returned unchecked, whether or not it is free.
    if (values.Part < 0)
        return values.Record.m_PartIndex;
    const int except = ExceptTrack(values);
    if (values.Part < instrument->m_PartCount && PartFree(workspace, instrument->m_TypeId, values.Part, except))
        return values.Part;
    // Reached when another track shares the record's part: the part is not free then, but the
    // record already plays there and may stay.
    if (OwnPartOffered(values, instrument) && values.Part == values.Record.m_PartIndex)
        return values.Part;
    return TrackFreePart(workspace, instrument, except);
}

// Applies the same two rules as TrackEditorFreePart, the excepted track and the own part, so the
// list agrees with the part proposed there.
std::vector<TRACK_CHOICE> TrackEditorPartChoices(const TRACK_EDITOR_VALUES& values, CEditorSong* workspace,
                                                 CInstrument* instrument)
{
    if (!instrument)
        return {};
    return TrackPartChoices(workspace, instrument, ExceptTrack(values),
                            OwnPartOffered(values, instrument) ? values.Record.m_PartIndex : -1);
}

std::vector<TRACK_CHOICE> TrackEditorTargetChoices(CEditorSong* workspace)
{
    std::vector<TRACK_CHOICE> choices;
    if (!workspace)
        return choices;
    for (int track = 0; track < SONG_TRACKS; ++track) {
        // A track that already holds events cannot be a target; the data of the others is their
        // number from 0.
        if (workspace->m_Tracks[track].HasEvents())
            continue;
        choices.push_back({TrackChoiceText(track), track});
    }
    return choices;
}

// A change of instrument leaves the record on its track, so that track is the single choice, or
// none if its number is out of range. The other modes get the empty tracks.
std::vector<TRACK_CHOICE> TrackEditorTargetChoices(const TRACK_EDITOR_VALUES& values, CEditorSong* workspace)
{
    if (values.Mode != TRACK_EDITOR_MODE_INSTRUMENT)
        return TrackEditorTargetChoices(workspace);
    const int track = values.Record.m_Track;
    if (track < 0 || track >= SONG_TRACKS)
        return {};
    return {{TrackChoiceText(track), track}};
}

// Besides the texts this sets SoundIndex, though only when chosen is asked for.
// TrackEditorChangeInstrument changes the patch but not the index, so this must be called after it
// and before TrackEditorResult reads the index.
void TrackEditorSoundTexts(TRACK_EDITOR_VALUES* values, CMiruvoApp* app, CString* chosen, CString* original)
{
    if (!values)
        return;
    CInstrument* instrument = app ? app->FindInstrument(values->InstrumentId) : nullptr;
    if (chosen) {
        if (values->Mode == TRACK_EDITOR_MODE_SOUND || values->Mode == TRACK_EDITOR_MODE_INSTRUMENT) {
            // The chosen instrument's sound of the chosen patch (for a track: the one it plays there).
            SOUND_TYPE* sound = instrument ? instrument->FindSoundByPatch(&values->Patch, true) : nullptr;
            // An unknown sound gives -1, which TrackEditorResult answers with 3 when the index is
            // asked for.
            values->SoundIndex = sound ? sound->Index : -1;
            if (sound)
                *chosen = sound->Name;
            else
                *chosen = values->Mode == TRACK_EDITOR_MODE_INSTRUMENT ? "---" : "--- unknown ---";
        } else {
            *chosen = "-- unknown --";
        }
    }
    if (!original)
        return;
    // The original name is settled in this order: hidden, then the name stored in the record, and
    // last a search by the original patch.
    if (values->HideOriginal) {
        *original = "-----";
        return;
    }
    if (!values->Record.m_OriginalSoundName.IsEmpty()) {
        *original = values->Record.m_OriginalSoundName;
        return;
    }
    CInstrument* originalInstrument = app ? app->FindInstrument(values->Record.m_OriginalInstrumentId) : nullptr;
    // The search takes a pointer to a patch it could change, so it gets a copy and the record
    // keeps its original.
    MIDI_PATCH_TYPE patch = values->Record.m_OriginalPatch;
    SOUND_TYPE* sound = originalInstrument ? originalInstrument->FindSoundByPatch(&patch, true) : nullptr;
    *original = sound ? CString(sound->Name) : CString("--- unknown ---");
}

// Returns 0 when the instrument is taken over, 1 when it is refused and 2 when the user cancels
// the question. The values are written only after all checks, so after 1 or 2 the dialog still
// holds its former choice.
int TrackEditorChangeInstrument(TRACK_EDITOR_VALUES* values, CMiruvoApp* app, CEditorSong* workspace, int instrumentId)
{
    if (!values || !app)
        return 1;
    const int oldId = values->Record.m_InstrumentId;
    CInstrument* chosen = app->FindInstrument(instrumentId);
    // Going back to the record's own instrument needs no free part and no question, because the
    // record already has its place there.
    if (instrumentId != oldId) {
        const int except = ExceptTrack(*values);
        if (!chosen || TrackFreePart(workspace, chosen, except) < 0) {
            CString text;
            if (chosen)
                text.Format("No free parts in %s %s available.\nYou cannot use \"%s %s\" here!",
                            chosen->m_MakerName.GetString(), chosen->m_ModelName.GetString(),
                            chosen->m_MakerName.GetString(), chosen->m_ModelName.GetString());
            else
                text = "No free parts in selected instrument available.\nYou cannot use theis instrument here!";
            app->ShowMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
            return 1;
        }
        // Counts the song's entries on the record's instrument and part. The record's own entry is
        // among them, so 2 means that one other sub-track shares the part.
        int sharing = 0;
        if (workspace)
            for (const CSubstitute& s : workspace->m_Substitutes)
                if (s.m_InstrumentId == oldId && s.m_PartIndex == values->Record.m_PartIndex)
                    ++sharing;
        if (sharing >= 2) {
            CInstrument* old = app->FindInstrument(oldId);
            if (!old) {
                app->ShowMessageBox("More than one sub track assigned to the part.\nCannot change the instrument!",
                                    MB_OK | MB_ICONEXCLAMATION);
                return 1;
            }
            const int newPart = TrackFreePart(workspace, chosen, except);
            CString text;
            text.Format("%d sub tracks are assigned to part %d of the %s %s.\nDo you want to move all of them to "
                        "part %d of the %s %s?",
                        sharing, values->Record.m_PartIndex + 1, old->m_MakerName.GetString(),
                        old->m_ModelName.GetString(), newPart + 1, chosen->m_MakerName.GetString(),
                        chosen->m_ModelName.GetString());
            // The answer only lets the new instrument through; no sub-track is moved in this
            // function.
            if (app->ShowMessageBox(text, MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
                return 2;
        }
    }
    // Instrument and part are both set before TrackSoundOn runs, since it reads them from the
    // values to work out the sound after the move.
    values->InstrumentId = static_cast<std::int16_t>(instrumentId);
    values->Part = TrackEditorFreePart(*values, workspace, chosen);
    // The patch follows the instrument in this mode alone; the other modes keep the patch they
    // had.
    if (values->Mode == TRACK_EDITOR_MODE_INSTRUMENT)
        values->Patch = PatchOfKey(TrackSoundOn(*values, app, workspace));
    return 0;
}

// Asks the song for a substitute, has it assigned and looks up its sound. The instrument, part,
// sound and patch shown are replaced only when all three steps succeed.
bool TrackEditorSuggest(TRACK_EDITOR_VALUES* values, CMiruvoApp* app, CEditorSong* workspace)
{
    if (!values || !app || !workspace)
        return false;
    // The suggestion is built in a copy, which becomes the dialog's record at the end.
    CSubstitute copy = values->Record;
    int soundIndex = -1;
    bool option = false;
    if (workspace->SuggestSubstitute(values->InstrumentId, &values->Record, &copy, &soundIndex, false, &option, false) != 0)
        return false;
    if (workspace->AssignSubstitute(&values->Record, &copy, &soundIndex, false, false) != 0)
        return false;
    // The sound is looked up on the copy's instrument, since the suggestion may have moved it away
    // from the one in the values.
    SOUND_TYPE* sound = app->FindInstrumentSound(copy.m_InstrumentId, nullptr, nullptr, &soundIndex);
    if (!sound)
        return false;
    values->InstrumentId = copy.m_InstrumentId;
    values->Part = copy.m_PartIndex;
    values->SoundIndex = soundIndex;
    values->Patch = sound->Patch;
    // From here on the suggested part is the record's own one, so the part list and
    // TrackEditorFreePart keep offering it outside an extraction.
    values->Record = copy;
    return true;
}

// All requested outputs are written before anything is checked, unlike in TrackAddResult. The code
// then names the first problem: 1 for the instrument, 2 for the part, 3 for a missing sound, the
// last only if the sound index was asked for.
int TrackEditorResult(const TRACK_EDITOR_VALUES& values, int* instrumentId, int* part, int* targetTrack, int* soundIndex,
                      int* saveSubstitution)
{
    if (instrumentId)
        *instrumentId = values.InstrumentId;
    if (part)
        *part = values.Part;
    if (targetTrack)
        *targetTrack = values.TargetTrack;
    if (soundIndex)
        *soundIndex = values.SoundIndex;
    if (saveSubstitution)
        *saveSubstitution = values.SaveSubstitution;
    if (values.InstrumentId < 0)
        return 1;
    if (values.Part < 0)
        return 2;
    if (soundIndex && values.SoundIndex < 0)
        return 3;
    return 0;
}

// ---- Record -------------------------------------------------------------------------------------

TRACK_RECORD_VALUES InitTrackRecord(CMiruvoApp* app, const RECORD_TARGET& request)
{
    TRACK_RECORD_VALUES values;
    if (!app)
        return values;
    // The devices are listed anew first, because the index stored below refers to a place in this
    // list.
    app->m_MidiDevices.Enumerate(true);
    CDeviceListMIDI& devices = app->m_MidiDevices;
    // The input is sought in three steps: the device named in the request, then the one set for
    // the request's instrument, then the first device present. With no MIDI IN at all the index
    // stays negative.
    values.DeviceIndex = devices.FindDevice(request.DeviceName, CDeviceListMIDI::TYPE_IN);
    if (values.DeviceIndex < 0)
        if (const INSTRUMENT_SETTINGS* record = app->m_Settings.GetInstrumentSettings(request.DeviceInstrumentId))
            values.DeviceIndex = devices.FindDevice(record->m_MidiInDeviceName, CDeviceListMIDI::TYPE_IN);
    if (values.DeviceIndex < 0 && devices.GetDeviceCount(CDeviceListMIDI::TYPE_IN) > 0)
        values.DeviceIndex = 0;
    values.PlayInstrumentId = request.PlayInstrumentId;
    // The settings are edited as a copy in the values; the caller receives them through
    // TrackRecordResult.
    values.Settings = app->m_RecordingSettings;
    // A click instrument that the list does not offer: the instrument the song plays on.
    bool listed = false;
    // Only enabled instruments are listed, so a click instrument disabled since the last recording
    // is not found and is replaced below.
    for (const TRACK_CHOICE& choice : TrackInstrumentChoices(app))
        listed = listed || choice.Data == values.Settings.ClickInstrumentId;
    if (!listed)
        values.Settings.ClickInstrumentId = values.PlayInstrumentId;
    return values;
}

std::vector<TRACK_CHOICE> TrackRecordDeviceChoices(CMiruvoApp* app)
{
    std::vector<TRACK_CHOICE> choices;
    if (!app)
        return choices;
    const int count = app->m_MidiDevices.GetDeviceCount(CDeviceListMIDI::TYPE_IN);
    for (int i = 0; i < count; ++i) {
        CString name;
        // A device whose name cannot be read is left out, so the line number can differ from the
        // device index; the index is kept as the data.
        if (app->m_MidiDevices.GetDeviceName(i, CDeviceListMIDI::TYPE_IN, &name) != 0)
            continue;
        CString text = name;
        // The user of the input is sought among the instruments first and then among the
        // controllers. A device without one is listed by its name alone.
        CInstrument* user = app->FindInstrument(app->FindInstrumentByMidiIn(name));
        if (!user)
            user = app->FindController(app->FindInstrumentByMidiIn(name));
        if (user)
            text.Format("%s - %s", name.GetString(), TwoNames(user).GetString());
        choices.push_back({text, i});
    }
    return choices;
}

std::vector<TRACK_CHOICE> TrackRecordResolutionChoices()
{
    std::vector<TRACK_CHOICE> choices;
    // The data is the denominator itself: "1/8 Note" carries 8.
    for (int value : {4, 8, 16}) {
        CString text;
        text.Format("1/%d Note", value);
        choices.push_back({text, value});
    }
    return choices;
}

std::vector<TRACK_CHOICE> TrackRecordNoteChoices()
{
    std::vector<TRACK_CHOICE> choices;
    for (int note = 0; note < 128; ++note) {
        const unsigned char value = static_cast<unsigned char>(note);
        // The buffer starts zeroed, so the text is empty and not random should no name be written
        // into it.
        char name[32] = {};
        NoteGetName(&value, name);
        choices.push_back({CString(name), note});
    }
    return choices;
}

std::vector<TRACK_CHOICE> TrackRecordChannelChoices()
{
    std::vector<TRACK_CHOICE> choices;
    // Channels are shown as 1 to 16 and carried as 0 to 15, the form MIDI status bytes use.
    for (int channel = 0; channel < 16; ++channel) {
        CString text;
        text.Format("%d", channel + 1);
        choices.push_back({text, channel});
    }
    return choices;
}

// Both lines are emptied first, so a line that finds nothing to say shows no text from an earlier
// selection.
void TrackRecordComments(const TRACK_RECORD_VALUES& values, CMiruvoApp* app, CString* line1, CString* line2)
{
    if (line1)
        line1->Empty();
    if (line2)
        line2->Empty();
    if (!app)
        return;
    CString device;
    app->m_MidiDevices.GetDeviceName(values.DeviceIndex, CDeviceListMIDI::TYPE_IN, &device);
    const int userId = app->FindInstrumentByMidiIn(device);
    CInstrument* user = app->FindInstrument(userId);
    CController* controller = user ? nullptr : app->FindController(userId);
    if (line1) {
        line1->Format("Recording: \"%s\"", device.GetString());
        CInstrument* named = user ? user : controller;
        if (named) {
            const CString name = TwoNames(named);
            line1->AppendFormat(" ==> \"%s\"", name.Left(20).GetString());
        }
    }
    if (!line2)
        return;
    CInstrument* play = app->FindInstrument(values.PlayInstrumentId);
    // Without a play instrument the first target set for the recording controller is named
    // instead. If that is missing too, the line stays empty.
    if (!play && controller) {
        const INSTRUMENT_SETTINGS* record = app->m_Settings.GetInstrumentSettings(controller->m_TypeId);
        play = record ? app->FindInstrument(record->m_ControllerTarget1) : nullptr;
    }
    if (play)
        line2->Format("Play Song: MIDI messages will be sent to \"%s %s\"", play->m_ModelName.GetString(),
                      play->m_MakerName.Left(30).GetString());
}

// Returns the id of the play instrument and not an error code as the other Result functions do, so
// 0 is an instrument here and no sign of success.
int TrackRecordResult(const TRACK_RECORD_VALUES& values, CMiruvoApp* app, RECORDING_SETTINGS* settings,
                      RECORD_TARGET* target)
{
    if (settings)
        *settings = values.Settings;
    if (target) {
        CString device;
        if (app)
            app->m_MidiDevices.GetDeviceName(values.DeviceIndex, CDeviceListMIDI::TYPE_IN, &device);
        // With no device chosen the name is cleared on purpose, whatever the query above has left
        // in it. The instrument id is then derived from this same name, so the two always belong
        // together.
        target->DeviceName = values.DeviceIndex >= 0 ? device : CString();
        target->DeviceInstrumentId =
            static_cast<std::int16_t>(app ? app->FindInstrumentByMidiIn(target->DeviceName) : INSTRUMENT_NONE);
        target->PlayInstrumentId = values.PlayInstrumentId;
    }
    return values.PlayInstrumentId;
}
