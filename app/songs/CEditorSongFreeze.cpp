// CEditorSong: freezing. The substitutes are written into the track data: program changes of a
// substituted sub-track take the sound chosen for it with its bank selects, controller values are
// adapted to the part settings, and repeated controller changes and bank selects are removed.
#include "app/songs/CEditorSong.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "app/instruments/CInstrument.h"
#include "app/instruments/CInstrumentApplication.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/PartLut.h"
#include "app/songs/CEditorStyle.h"
#include "app/songs/CSongApplication.h"
#include "app/songs/SongsInternal.h"
#include "platform/base/Log.h"
#include "platform/base/MessageBox.h"

namespace {

// The flag of a style scope that selects a song track; -1 for tracks never frozen in an element.
int ScopeFlagOfTrack(int track)
{
    for (int i = 0; i < STYLE_PARTS_COUNT; ++i)
        if (STYLE_TRACK_TABLE[i].Track == track)
            return i;
    return -1;
}

void Log(CSongApplication* app, const char* text)
{
    SongReport(app, text);
}

} // namespace

int CEditorSong::Freeze(CEditorSong* settings, bool styleElement, const STYLE_FREEZE_SCOPE* scope)
{
    CEditorSong* owner = settings ? settings : this;
    CString text;

    // What a failed freeze puts back: the tracks, the substitutes and the tables of the parts they
    // play on (the part settings made since loading live only there).
    auto backup = std::make_unique<CEditorTrack[]>(SONG_TRACKS);
    std::vector<std::pair<PART_LUT*, std::unique_ptr<PART_LUT>>> tables;
    for (int i = 0; i < static_cast<int>(m_Substitutes.size()); ++i) {
        const CSubstitute* s = GetSubstituteFor(i, owner);
        CInstrumentPart* part = s ? SongPart(SongFindInstrument(m_pApp, s->m_InstrumentId), s->m_PartIndex) : nullptr;
        PART_LUT* lut = part ? part->GetPartLut() : nullptr;
        if (!lut || std::any_of(tables.begin(), tables.end(), [lut](const auto& kept) { return kept.first == lut; }))
            continue;
        auto copy = std::make_unique<PART_LUT>();
        if (PartLutCopy(copy.get(), lut) == 0)
            tables.emplace_back(lut, std::move(copy));
    }
    std::int32_t scopes[SONG_TRACKS];
    for (int i = 0; i < SONG_TRACKS; ++i) {
        backup[i] = m_Tracks[i];
        scopes[i] = m_Tracks[i].m_SettingsScope;
    }
    const std::vector<CSubstitute> substitutes = m_Substitutes;
    text.Format("    Freezing the tracks of the %s started ... ", styleElement ? "Style Element" : "Song");
    Log(m_pApp, text);

    // The look-up tables start clean, and the sub-parts take the substitutes' sounds and settings.
    SongResetLookUpTables(m_pApp, false);
    int failure = ConfigureInstruments(owner, true, false) != 0 ? 1 : 0;
    Log(m_pApp, "        Loop all eleements of the substitution table");
    for (int i = 0; failure == 0 && i < static_cast<int>(m_Substitutes.size()); ++i) {
        const int t = m_Substitutes[static_cast<size_t>(i)].m_Track;
        if (t < 0 || t >= SONG_TRACKS)
            continue;
        if (scope) {
            const int flag = ScopeFlagOfTrack(t);
            if (flag < 0 || scope->Tracks[flag] != 1)
                continue;
        }
        CSubstitute* substitute = GetSubstituteFor(i, owner);
        if (!substitute)
            continue;
        CInstrument* instrument = SongFindInstrument(m_pApp, substitute->m_InstrumentId);
        if (FreezeSubstitute(&m_Tracks[t], substitute, instrument) != 0)
            failure = 1;
    }

    Log(m_pApp, "      Remove redundant controller data in tracks started ...");
    for (int t = 0; failure == 0 && t < SONG_TRACKS; ++t) {
        int removed = 0;
        m_Tracks[t].RemoveRepeatedControllers(&removed);
        text.Format("    ==> Track %d:  %d CC events redundant and removed", t + 1, removed);
        Log(m_pApp, text);
    }
    Log(m_pApp, "      Remove redundant controller data tracks completed");

    bool restoreTables = false;
    if (failure != 0) {
        Log(m_pApp, "    Freezing the tracks was not successfully completed.");
        if (SongBox(m_pApp, "Freezing was not successful. Do you want to restore the [former] data?",
                    MB_YESNO | MB_ICONQUESTION) == IDYES) {
            for (int i = 0; i < SONG_TRACKS; ++i) {
                m_Tracks[i] = backup[i];
                m_Tracks[i].m_SettingsScope = scopes[i];
            }
            m_Substitutes = substitutes;
            restoreTables = true;
            Log(m_pApp, "    The former data of the tracks was restored.");
        }
    } else {
        Log(m_pApp, "    Freezing the tracks successfully completed.");
    }
    backup.reset();
    SongResetLookUpTables(m_pApp, false);
    if (restoreTables)
        for (auto& [lut, copy] : tables)
            PartLutCopy(lut, copy.get());
    SetModifiedFlag();
    return failure;
}

int CEditorSong::FreezeSubstitute(CEditorTrack* track, CSubstitute* u, CInstrument* instrument)
{
    if (!track || !u || !instrument)
        return 1;
    CInstrumentPart* part = SongPart(instrument, u->m_PartIndex);
    PART_LUT* lut = part ? part->GetPartLut() : nullptr;
    if (!lut)
        return 1;
    const int channel = track->GetChannel();
    const bool known = channel < 16;
    const int subPart = u->m_SubPart;
    const int number = subPart + 1;
    // Only a chosen sound is frozen in; it is the sound the sub-part plays.
    bool sound = false;
    int chosenKey = LUT_KEY_NONE;
    {
        CPartLutLock lock(lut);
        if (subPart >= 0 && subPart < lut->SubPartCount && instrument->IsSoundChosen(lut->SubParts[subPart].DefinedKey)) {
            sound = true;
            chosenKey = instrument->GetSubTableSound(lut, &lut->SubParts[subPart], part->GetKind()).Key;
        }
    }
    char letter[2];
    SubTrackLetter(subPart, letter);
    CString text;
    const bool substitute = known && sound;
    if (!sound && channel != TRACK_CHANNEL_NO_DATA) {
        text.Format("Problem in subtrack %s of track %d: ", letter, u->m_Track + 1);
        Log(m_pApp, text);
        Log(m_pApp, "  ==> No new sound selected yet ==> Please select a sound patch!");
    }

    int added = 0;
    int result = 0;
    const BYTE status = static_cast<BYTE>(0xB0 | (channel & 0x0F));
    for (POSITION pos = track->m_EventList.GetHeadPosition(); pos && result == 0;) {
        CEventMIDI& e = track->m_EventList.GetNext(pos);
        e.m_UserData1 = 0;
        e.m_UserData2 = 0;
        if (known && e.IsChannelMessage() && e.m_Status >= 0x80)
            e.SetChannel(static_cast<unsigned char>(channel));
        if (!substitute || e.m_SubChannel != number || !e.IsChannelMessage())
            continue;
        const int kind = e.m_Status & 0xF0;
        if (kind == 0xB0) {
            // A value the part leaves undefined (bit 7) keeps its 7 bits: no data byte above 127.
            const int adapted = part->AdaptControllerValue(e.m_Data1, subPart, e.m_Data2);
            e.m_Data2 = static_cast<unsigned char>(adapted & 0x7F);
        } else if (kind == 0xC0) {
            if (e.m_Data1 != u->m_OriginalPatch.Program) {
                text.Format("Problem in subtrack %s of track %d   ", letter, u->m_Track + 1);
                Log(m_pApp, text);
                Log(m_pApp, "  ==> Cannot find original patch data in track. ==> Substitution of patch not possible!");
                continue;
            }
            if (u->m_SelectedSound == u->m_OriginalPatch.ID)
                continue;  // the sub-track keeps its sound
            const int program = chosenKey & 0xFF;
            const int msb = chosenKey >> 8 & 0xFF;
            const int lsb = chosenKey >> 16 & 0xFF;
            if (program <= 127)
                e.m_Data1 = static_cast<unsigned char>(program);
            // The bank selects go in before the program change at its tick: the program change
            // carries the insertion mark (no other event may).
            for (int i = 0; i < 2 && result == 0; ++i) {
                const int value = i == 0 ? msb : lsb;
                if (value > 127)
                    continue;
                CEventMIDI bank;
                bank.m_Status = status;
                bank.m_Data1 = static_cast<unsigned char>(i == 0 ? 0 : 32);
                bank.m_Data2 = static_cast<unsigned char>(value);
                bank.m_Ticks = e.m_Ticks;
                bank.m_SubChannel = static_cast<unsigned char>(number);
                e.m_UserData1 = EVENT_TAG_INSERT_BEFORE;
                if (!track->InsertAtMark(&bank))
                    result = 1;
                e.m_UserData1 = 0;
                ++added;
            }
            ++added;
        }
    }
    if (added > 0) {
        text.Format("   %d MIDI events are additionally required and will be inserted", added);
        Log(m_pApp, text);
        SetModifiedFlag();
    }

    // Of several bank selects between two program changes only the last of each kind stays.
    CEventMIDI* lastBank[2] = {nullptr, nullptr};
    bool marked = false;
    for (POSITION pos = track->m_EventList.GetHeadPosition(); pos;) {
        CEventMIDI& e = track->m_EventList.GetNext(pos);
        if (!e.IsChannelMessage() || e.m_Status < 0x80)
            continue;
        const int kind = e.m_Status & 0xF0;
        if (kind == 0xC0) {
            lastBank[0] = lastBank[1] = nullptr;
        } else if (kind == 0xB0 && (e.m_Data1 == 0 || e.m_Data1 == 32)) {
            CEventMIDI*& last = lastBank[e.m_Data1 == 0 ? 0 : 1];
            if (last) {
                last->m_UserData1 = EVENT_TAG_DELETE;
                marked = true;
            }
            last = &e;
        }
    }
    if (marked)
        track->ApplyEventEdits();
    else
        track->Rewind();
    return result;
}
