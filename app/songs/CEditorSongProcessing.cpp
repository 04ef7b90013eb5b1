// CEditorSong: the processing data kept inside saved songs. Per substitute a substitute record
// (0x5E 0xD7, 24 bytes) and after it the part settings of its sub-part (0x5E 0x45), as SysEx
// events of the processing-data track.
#include "app/songs/CEditorSong.h"

#include <algorithm>
#include <cstring>

#include "app/instruments/CInstrument.h"
#include "app/instruments/CInstrumentApplication.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/PartLut.h"
#include "app/instruments/SoundRecord.h"
#include "app/songs/CSongApplication.h"
#include "app/songs/SongsInternal.h"
#include "platform/base/Log.h"
#include "platform/base/MessageBox.h"

namespace {

// The record bytes begin right after the F0 status, which MakeRecordEvent keeps in m_Status. So
// byte 0 of the data is this mark and byte 1 the kind of record. ReconstructOriginal passes over a
// SysEx event that does not start with the mark.
constexpr BYTE kRecordMark = 0x5E;
constexpr BYTE kSubstituteRecord = 0xD7;
constexpr BYTE kPartSettingsRecord = 0x45;
// A part-settings record has 9 fixed bytes and two per stored value, so 125 bytes hold up to 58
// values. BuildPartSettings writes without a length argument: GUI_CONTROLLER_LIST must not yield
// more than that.
constexpr int kPartSettingsMax = 125;

const char kNoMemory[] = "Nenory Problems.\nCannot save substitution data.";

// A SysEx event of the record bytes (F0 not included; the last byte is F7) at tick 0.
bool MakeRecordEvent(const BYTE* bytes, int size, CEventMIDI* event)
{
    event->m_Status = 0xF0;
    event->m_Ticks = 0;
    // The allocation provides m_DataExtended, the target of the copy below, so it must succeed
    // first. A false here makes SaveProcessingData give up the whole save.
    if (event->DataAllocate(size) != MIDI_DATA_OK)
        return false;
    std::memcpy(event->m_DataExtended, bytes, static_cast<size_t>(size));
    return true;
}

// The part-settings record of a sub-table's defined values: 0 and the length, or -1.
int BuildPartSettings(const SUBPART_LUT& sub, int instrumentId, int part, int subPart, BYTE* out)
{
    out[0] = kRecordMark;
    out[1] = kPartSettingsRecord;
    out[2] = static_cast<BYTE>(instrumentId & 0xFF);
    out[3] = static_cast<BYTE>(part & 0xFF);
    out[4] = static_cast<BYTE>(subPart & 0xFF);
    // The value pairs start at byte 7. Bytes 5 and 6, the two counts, are filled in once both
    // loops have run.
    int at = 7;
    int controllers = 0;
    // The list is walked twice so that entries below 128 come first and the further ones after
    // them. The reader tells the two groups apart only by position, using the two counts.
    for (int entry : GUI_CONTROLLER_LIST) {
        const BYTE value = sub.DefinedValues[entry];
        // A value above 127 marks an undefined setting. It is left out, which also keeps the data
        // bytes of the SysEx within 7 bits.
        if (entry < 128 && value <= 127) {
            out[at++] = static_cast<BYTE>(entry);
            out[at++] = value;
            ++controllers;
        }
    }
    int further = 0;
    for (int entry : GUI_CONTROLLER_LIST) {
        const BYTE value = sub.DefinedValues[entry];
        if (entry >= 128 && value <= 127) {
            // Entries from 128 on do not fit a 7-bit data byte, so they are stored less 128: entry
            // 130 is written as 2, and the reader adds the 128 again.
            out[at++] = static_cast<BYTE>(entry - 128);
            out[at++] = value;
            ++further;
        }
    }
    out[5] = static_cast<BYTE>(controllers);
    out[6] = static_cast<BYTE>(further);
    // The two closing bytes complete the length 9 + 2 * controllers + 2 * further, which
    // ReconstructOriginal checks exactly. With 3 controllers and 1 further value the record has 17
    // bytes.
    out[at++] = 0;
    out[at++] = 0xF7;
    return at;
}

} // namespace

// Rebuilds the track from m_Substitutes, two events per stored substitute in table order. Returns
// 0 when all went well, 1 for a null track or when a substitute had to be left out, and 2 when an
// event could not be built or appended; the track is then empty.
int CEditorSong::SaveProcessingData(CEditorTrack* track)
{
    if (!track)
        return 1;
    track->Clear();
    int result = 0;
    CString text;
    for (size_t i = 0; i < m_Substitutes.size(); ++i) {
        const CSubstitute& s = m_Substitutes[i];
        if (s.m_Track == SUBSTITUTE_CONTROL_TRACK || s.m_Track == SUBSTITUTE_CONTROL_TRACK_MARK)
            continue;  // the control track's binding is made again on loading
        CInstrument* instrument = SongFindInstrument(m_pApp, s.m_InstrumentId);
        CInstrumentPart* part = SongPart(instrument, s.m_PartIndex);
        PART_LUT* lut = part ? part->GetPartLut() : nullptr;
        bool stored = false;
        bool sound = false;
        int key = LUT_KEY_NONE;
        BYTE record[SUBSTITUTE_RECORD_SIZE] = {};
        BYTE settings[kPartSettingsMax] = {};
        int settingsLength = 0;
        // The track range is tested here because m_Tracks is indexed with it further down; that
        // code runs only when stored was set inside this block.
        if (s.m_Track >= 0 && s.m_Track < SONG_TRACKS && lut) {
            CPartLutLock lock(lut);
            if (s.m_SubPart >= 0 && s.m_SubPart < lut->SubPartCount) {
                const SUBPART_LUT& sub = lut->SubParts[s.m_SubPart];
                // A chosen sound is stored as the selection; the one answer names it.
                sound = instrument->IsSoundChosen(sub.DefinedKey);
                if (sound)
                    key = instrument->GetSubTableSound(lut, &sub, part->GetKind()).Key;
                // The settings are copied out while the lock is held, since sub refers directly
                // into the shared table.
                settingsLength = BuildPartSettings(sub, s.m_InstrumentId, s.m_PartIndex, s.m_SubPart, settings);
                stored = true;
            }
        }
        if (stored) {
            // BuildRecord takes the part's table lock itself.
            const CEditorTrack& t = m_Tracks[s.m_Track];
            // A sub-part without a chosen sound still gets its record, with a null key and the
            // state for no sound, so that its assignment survives saving.
            s.BuildRecord(record, sound ? &key : nullptr, sound ? SUBSTITUTE_SOUND_SELECTED : SUBSTITUTE_SOUND_NONE,
                          t.IsMuted() ? 1 : 0, t.m_SettingsScope);
        }
        // One substitute that cannot be stored does not end the save: it is reported, the others
        // are still written, and the result becomes 1.
        if (!stored) {
            text.Format("Substitute of track %d (sub-track %d) not stored: no instrument, part or sub-part", s.m_Track + 1,
                        s.m_SubTrack + 1);
            LogWrite(LogCategory::Files, "%s", text.GetString());
            SongReport(m_pApp, text);
            result = 1;
            continue;
        }
        CEventMIDI event;
        CEventMIDI partEvent;
        // Both events are built before either is appended, so a failed allocation never leaves a
        // substitute record without its settings. The append order is part of the format: the
        // reader gives part settings to the last substitute record before them.
        if (!MakeRecordEvent(record, SUBSTITUTE_RECORD_SIZE, &event) ||
            !MakeRecordEvent(settings, settingsLength, &partEvent) || track->AppendEvent(&event) != 0 ||
            track->AppendEvent(&partEvent) != 0) {
            SongBox(m_pApp, kNoMemory, MB_OK | MB_ICONSTOP);
            // An incomplete set of records would read back as a shorter table, so nothing is kept.
            track->Clear();
            return 2;
        }
    }
    SetModifiedFlag();
    return result;
}

// Counts the substitute records, sizes m_Substitutes to match and fills it in one pass over the
// events. Returns 0 on success, 1 for a null track, a refused question or a record of the wrong
// size, 6 for more records than counted, 15 for an instrument not found and 20 when the user keeps
// an assignment to a disabled instrument.
int CEditorSong::ReconstructOriginal(CEditorTrack* track)
{
    if (!track)
        return 1;
    CInstrumentApplication* instruments = SongInstruments(m_pApp);
    CString text;
    SongReport(m_pApp, "Start the reconstruction of the track data (before the first freezing)");
    const int count = track->CountSysEx(kRecordMark, kSubstituteRecord);
    text.Format("  Total number of SubTracks to be evaluated: %d", count);
    SongReport(m_pApp, text);
    if (count <= 0) {
        const int answer = SongBox(m_pApp,
                                   "Error while rebuilding the original (initial) data\n(before first freezing) of the "
                                   "song.\nOnly frozen song data available!\nDo you want to continue without the "
                                   "initial data of the song?",
                                   MB_YESNO | MB_ICONQUESTION);
        // The old table is dropped whatever the answer; the answer only decides whether the caller
        // gets 0 or 1.
        m_Substitutes.clear();
        return answer == IDYES ? 0 : 1;
    }
    // The former entries are replaced by default ones before any record is read, so a failure
    // further down does not bring the old table back.
    m_Substitutes.assign(static_cast<size_t>(count), CSubstitute());

    int failure = 0;
    int k = 0;  // substitute records read
    for (POSITION pos = track->m_EventList.GetHeadPosition(); pos && failure == 0;) {
        const CEventMIDI& e = track->m_EventList.GetNext(pos);
        const int size = e.m_SizeDataExtended;
        const BYTE* bytes = e.m_DataExtended;
        // The size test comes before the bytes are read, so that the mark and the kind in byte 1
        // both exist.
        if (e.m_Status != 0xF0 || !bytes || size < 2 || bytes[0] != kRecordMark)
            continue;
        if (bytes[1] == kSubstituteRecord) {
            // ParseRecord is given no length, so the exact size has to be established before it is
            // called.
            if (size != SUBSTITUTE_RECORD_SIZE) {
                failure = 1;
                break;
            }
            text.Format("    SubTrack %d of %d", k + 1, count);
            SongReport(m_pApp, text);
            if (k >= count) {
                failure = 6;
                break;
            }
            CSubstitute& s = m_Substitutes[static_cast<size_t>(k++)];
            int key = LUT_KEY_NONE;
            int state = 0;
            int mute = 0;
            int general = 1;
            s.ParseRecord(bytes, &key, &state, &mute, &general, instruments);
            char letter[2];
            SubTrackLetter(s.m_SubTrack, letter);
            SongReport(m_pApp, "");
            text.Format("    => Song Track %d (SubTrack %s)", s.m_Track + 1, letter);
            SongReport(m_pApp, text);
            CInstrument* instrument = SongFindInstrument(m_pApp, s.m_InstrumentId);
            s.m_pInstrument = instrument;
            if (!instrument) {
                failure = 15;
                break;
            }
            // The writer stores the sub-part's own sound with the state "selected" (bit 1 of the
            // state; bit 0 shares the mute flag): such a sound comes back as the user's choice.
            const bool stored = (key & 0xFF) != LUT_UNSET;
            // The bit is tested rather than the whole value because a muted track sets bit 0 too:
            // a state of 3 still means a selected sound.
            const bool chosen = stored && (state & SUBSTITUTE_SOUND_SELECTED) != 0;
            if (chosen) {
                s.m_SelectedSound = key;
                s.m_SuggestedSound = key;
            } else if (state == SUBSTITUTE_SOUND_SUGGESTED) {
                s.m_SuggestedSound = key;
            }
            text.Format("    => Assigned to Instrument: %s", instrument->m_ModelName.GetString());
            SongReport(m_pApp, text);
            if (!stored) {
                SongReport(m_pApp, "    => No sound patch assigned");
            } else {
                // The name serves only the report. A key the instrument does not know stays
                // "Unknown" and is kept in the substitute all the same.
                CString name = "Unknown";
                if (SOUND_TYPE* sound = instrument->FindSoundByKey(key, true))
                    RecordGetName(sound, &name);
                text.Format("    => %s Sound: %s", chosen ? "Selected" : "Suggested", name.GetString());
                SongReport(m_pApp, text);
            }
            if (!SongInstrumentEnabled(m_pApp, s.m_InstrumentId)) {
                text.Format("Song track %d is assigned to instrument %s %s.\nBut this instrument is not "
                            "enabled!\nDo you want to reset this assignment?\n(If you want to enable the instrument, "
                            "select \"No\")",
                            s.m_Track + 1, instrument->m_MakerName.GetString(), instrument->m_ModelName.GetString());
                if (SongBox(m_pApp, text, MB_YESNO | MB_ICONQUESTION) != IDYES) {
                    failure = 20;
                    break;
                }
                s.ResetAssignment();
            }
            // Mute and settings scope belong to the track, not to the sub-track. When several
            // records name the same track, the last one read decides both.
            if (s.m_Track >= 0 && s.m_Track < SONG_TRACKS) {
                m_Tracks[s.m_Track].SetMute(mute != 0);
                m_Tracks[s.m_Track].m_SettingsScope = general ? 1 : 0;
            }
        } else if (bytes[1] == kPartSettingsRecord) {
            // The part settings belong to the substitute record before them: its instrument (the
            // record's own byte holds only the id's low byte).
            CSubstitute* owner = k > 0 ? &m_Substitutes[static_cast<size_t>(k - 1)] : nullptr;
            CInstrument* instrument = owner ? SongFindInstrument(m_pApp, owner->m_InstrumentId) : nullptr;
            // A field beyond the end of a short record becomes -1 or 0 instead of being read. Such
            // a record then fails the length test below, which asks for at least 9 bytes.
            const int partIndex = size > 3 ? bytes[3] : -1;
            const int subPart = size > 4 ? bytes[4] : -1;
            const int controllers = size > 5 ? bytes[5] : 0;
            const int further = size > 6 ? bytes[6] : 0;
            CInstrumentPart* part = SongPart(instrument, partIndex);
            PART_LUT* lut = part ? part->GetPartLut() : nullptr;
            if (!lut || size != 9 + 2 * controllers + 2 * further ||
                (owner && (owner->m_PartIndex != partIndex || owner->m_SubPart != subPart))) {
                text.Format("Selected instrument is not available.\nCannot load substitution table correctly.\nThe "
                            "controllers for the subpart %d of part %d cannot be loaded and are ignored!",
                            subPart + 1, partIndex + 1);
                SongBox(m_pApp, text, MB_OK | MB_ICONEXCLAMATION);
                // Yes goes on with the next record. No ends the loop with failure still 0, so the
                // substitutes read so far are kept and the table is cut to them.
                if (SongBox(m_pApp, "Do you want to continue and load the remaining parts and subparts?",
                            MB_YESNO | MB_ICONQUESTION) != IDYES)
                    break;
                continue;
            }
            // The values are kept in the substitute (its sub-part takes them when the instruments
            // are configured) and go into the sub-part now when it exists; entries outside the
            // table and values above 127 are skipped.
            CPartLutLock lock(lut);
            SUBPART_LUT* sub = subPart < lut->SubPartCount ? &lut->SubParts[subPart] : nullptr;
            for (int i = 0; i < controllers + further; ++i) {
                const int number = bytes[7 + 2 * i];
                const BYTE value = bytes[8 + 2 * i];
                // With 2 controllers, pairs 0 and 1 name their entries directly, while pair 2
                // (bytes 11 and 12) is a further value: number 5 there means entry 133.
                const int entry = i < controllers ? number : 128 + number;
                // The first test keeps a controller number above 127 from landing among the
                // further entries, which start at 128.
                if ((i < controllers && number > 127) || entry >= LUT_ENTRIES || value > 127)
                    continue;
                owner->m_Values[entry] = value;
                if (sub)
                    SubPartLutSetValue(sub, entry, nullptr, &value, nullptr);
            }
        }
    }
    // When reading ended early, the default entries that no record filled are removed. After a
    // failure the table keeps its counted size.
    if (failure == 0 && k < count)
        m_Substitutes.resize(static_cast<size_t>(k));
    SongReport(m_pApp, "  Subtracks evaluated and assigned to the instruments");
    SongReport(m_pApp, "");
    SongReport(m_pApp, "  Modify the settings of the instruments");
    SetModifiedFlag();
    return failure;
}
