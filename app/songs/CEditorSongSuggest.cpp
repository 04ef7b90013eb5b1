// CEditorSong: sound suggestions for the substitutes, from the global substitution table, the
// original instrument, the GM2 and the GM definitions, and the (non-interactive) substitution search.
#include "app/songs/CEditorSong.h"

#include "app/instruments/CInstrument.h"
#include "app/instruments/CInstrumentApplication.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/PartLut.h"
#include "app/instruments/SoundRecord.h"
#include "app/instruments/SubstitutionTable.h"
#include "app/songs/CSongApplication.h"
#include "app/songs/SongsInternal.h"
#include "platform/base/MessageBox.h"

namespace {

constexpr int kSoundIdFactor = 1000000;  // combined sound id: instrument id x 1000000 + index

void LogSound(CSongApplication* app, const char* format, const SOUND_TYPE* sound)
{
    CString name;
    RecordGetName(sound, &name);
    CString text;
    text.Format(format, name.GetString(), sound->Patch.Program, sound->Patch.BankMSB, sound->Patch.BankLSB);
    SongReport(app, text);
}

// The instrument's drum set for a GM drum program: its sound of bank 120 when it has one (a look-up
// table may give a melodic sound of another bank for it), else its first drum set of that program;
// none without one.
SOUND_TYPE* DrumSetFor(CInstrument* instrument, int program)
{
    SOUND_TYPE* sound = instrument->FindSoundEntry(program, 120, 0);
    if (sound && sound->Patch.BankMSB == 120)
        return sound;
    for (int k = instrument->m_MelodicCount; k < instrument->m_SoundCount; ++k) {
        SOUND_TYPE* drums = instrument->GetSound(k);
        if (drums && drums->Patch.Program == program)
            return drums;
    }
    return nullptr;
}

} // namespace

int CEditorSong::SuggestSubstitutes()
{
    CInstrumentApplication* instruments = SongInstruments(m_pApp);
    SUBSTITUTION_TABLE* table = m_pApp ? m_pApp->GetSubstitutionTable() : nullptr;
    SongReport(m_pApp, "");
    SongReport(m_pApp, "");
    SongReport(m_pApp, "Suggestion of Substitution Patches started ...");
    for (size_t i = 0; i < m_Substitutes.size(); ++i) {
        CSubstitute* s = &m_Substitutes[i];
        if (s->m_Track == SUBSTITUTE_CONTROL_TRACK || s->m_Track == SUBSTITUTE_CONTROL_TRACK_MARK)
            continue;
        CInstrument* assigned = SongFindInstrument(m_pApp, s->m_InstrumentId);
        s->m_pInstrument = assigned;
        const MIDI_PATCH_TYPE& original = s->m_OriginalPatch;
        const bool programSet = original.Program != 0xFF;
        const bool ql = assigned && assigned->IsArrangerQL();
        const int level = InstrumentGmLevel(s->m_OriginalInstrumentId);
        // The bank of the original sound as a GM or GM2 instrument takes it: channel 10 plays the
        // drum sets (bank MSB 120) unless a bank MSB other than 0 says otherwise.
        int originalMsb = original.BankMSB;
        if (level >= 1 && s->m_OriginalChannel == 9 && (originalMsb == 0xFF || originalMsb == 0))
            originalMsb = 120;

        // The sub-part's defined key, when the sub-part exists.
        bool subPart = false;
        int definedKey = LUT_KEY_NONE;
        if (assigned && programSet) {
            CInstrumentPart* part = SongPart(assigned, s->m_PartIndex);
            if (PART_LUT* lut = part ? part->GetPartLut() : nullptr) {
                CPartLutLock lock(lut);
                if (s->m_SubPart >= 0 && s->m_SubPart < lut->SubPartCount) {
                    subPart = true;
                    definedKey = lut->SubParts[s->m_SubPart].DefinedKey;
                }
            }
        }

        SOUND_TYPE* selection = nullptr;
        SOUND_TYPE* suggestion = nullptr;
        bool searchOn = true;  // steps of the GM definitions and the search may still suggest
        if (subPart && s->m_SelectedSound >= 0)
            selection = assigned->FindSoundByKey(definedKey >= 0 ? definedKey : s->m_SelectedSound, true);
        if (!selection && assigned) {
            SOUND_TYPE* candidate = nullptr;
            bool chosen = false;  // the candidate is the selection as well
            if (table && table->Count > 0 && programSet) {
                const int target = s->m_InstrumentId;
                if (SOUND_SUBSTITUTION* entry = SubstitutionTableFind(table, s->m_OriginalInstrumentId, &original, &target)) {
                    candidate = assigned->GetSound(entry->TargetSound);
                    chosen = candidate && entry->Suggestion == 0 && entry->TargetInstrument == s->m_InstrumentId;
                }
            }
            if (s->m_InstrumentId == s->m_OriginalInstrumentId && programSet) {
                candidate = assigned->FindSoundByPatch(&original, !ql);
                chosen = candidate != nullptr;
            }
            // The GM2 definitions do not take the place of a sound already chosen.
            if (level == 2 && programSet && !chosen) {
                if (!ql && s->m_InstrumentId != 0) {
                    candidate = nullptr;
                } else {
                    const int lsb = original.BankLSB == 0xFF ? 0 : original.BankLSB;
                    if (originalMsb == 120) {
                        candidate = DrumSetFor(assigned, original.Program);
                    } else {
                        candidate = assigned->FindSoundEntry(original.Program, originalMsb, lsb);
                        if (!candidate)
                            candidate = assigned->FindSoundEntry(original.Program, originalMsb, 0);
                    }
                }
            }
            if (candidate) {
                suggestion = candidate;
                if (chosen)
                    selection = candidate;
                searchOn = false;
            }
        }
        if (searchOn && !suggestion && assigned && (level == 1 || level == 2) && programSet &&
            (ql || s->m_InstrumentId == 0)) {
            const bool drums = originalMsb == 111 || originalMsb == 127 || originalMsb == 120;
            suggestion = drums ? DrumSetFor(assigned, original.Program) : assigned->FindSoundEntry(original.Program, 121, 0);
        }
        bool stop = false;
        if (searchOn && !suggestion && programSet) {
            int index = -1;
            const int result = SuggestSubstitute(m_TargetInstrumentId, s, nullptr, &index, false, nullptr, false);
            if (result == 0 && index >= 0) {
                CInstrument* now = SongFindInstrument(m_pApp, s->m_InstrumentId);
                suggestion = now ? now->GetSound(index) : nullptr;
            } else if (result < 0) {
                stop = true;
            }
        }

        CString text;
        text.Format("     Track %02d (Subtrack %02d): %s", s->m_Track + 1, s->m_SubTrack + 1,
                    s->m_OriginalSoundName.GetString());
        SongReport(m_pApp, text);
        if (selection) {
            s->m_SelectedSound = selection->Patch.ID;
            LogSound(m_pApp, "    => Selected:  Sound Patch:  \"%s\" (PC: %03d // CC00: %03d // CC32: %03d) \n", selection);
        }
        if (suggestion) {
            s->m_SuggestedSound = suggestion->Patch.ID;
            LogSound(m_pApp, "    => Suggested: Sound Patch: \"%s\" (PC: %03d // CC00: %03d // CC32: %03d) \n",
                     suggestion);
        }
        if (!selection && !suggestion)
            SongReport(m_pApp, "        => No substitution for this sound patch found}n");
        if (stop)
            break;
    }
    SongReport(m_pApp, " \nSuggestion of Substitution Patches completed");
    SongReport(m_pApp, "");
    SongReport(m_pApp, "");
    SetModifiedFlag();
    (void)instruments;
    return 0;
}

int CEditorSong::SuggestSubstitute(int targetId, CSubstitute* substitute, CSubstitute* copy, int* soundIndex,
                                   bool interactive, bool* option, bool applyParts)
{
    if (soundIndex)
        *soundIndex = -1;
    if (!substitute)
        return 100;
    CInstrumentApplication* instruments = SongInstruments(m_pApp);
    SUBSTITUTION_TABLE* table = m_pApp ? m_pApp->GetSubstitutionTable() : nullptr;
    CString originalName;
    substitute->FormatOriginalSoundName(&originalName, instruments);

    SOUND_SUBSTITUTION* entry = table && table->Count > 0
                                    ? SubstitutionTableFind(table, substitute->m_OriginalInstrumentId,
                                                            &substitute->m_OriginalPatch)
                                    : nullptr;
    CString text;
    if (entry) {
        CInstrument* target = SongFindInstrument(m_pApp, entry->TargetInstrument);
        if (!SongInstrumentEnabled(m_pApp, entry->TargetInstrument)) {
            if (target)
                text.Format("Instrument \"%s %s\" must be enabled for automatic sound substitution!\nPlease enable the "
                            "instrument or you cannot play the song/style",
                            target->m_MakerName.GetString(), target->m_ModelName.GetString());
            else
                text = "Instrument \"\" must be enabled for automatic sound substitution!\nPlease enable the "
                       "instrument or you cannot play the song/style";
            SongBox(m_pApp, text, MB_OK | MB_ICONEXCLAMATION);
        }
        const int track = substitute->m_Track;
        const int patches = track >= 0 && track < SONG_TRACKS ? m_Tracks[track].m_PatchList.GetCount() : 0;
        const bool free = substitute->m_InstrumentId < 0 || entry->TargetInstrument == substitute->m_InstrumentId ||
                          patches < 2;
        if (!free) {
            SOUND_TYPE* sound = target ? target->GetSound(entry->TargetSound) : nullptr;
            if (sound) {
                CString name;
                RecordGetName(sound, &name);
                text.Format("Patch \"%s\" in instrument \"%s %s\"\nshould substitute the sound \"%s\" on song track "
                            "%d.\nBut other subtracks of song track %d have already\nbeen assigned to other "
                            "instruments.\nTherefore this substitution is not possible!\nPlease extract the subtrack "
                            "to a separate (and empty) track\nand re-start the sound substitution!",
                            name.GetString(), target->m_MakerName.GetString(), target->m_ModelName.GetString(),
                            originalName.GetString(), track + 1, track + 1);
            } else {
                text.Format("The new patch defined in the auto-substitution table\nfor track %d cannot be used "
                            "because other subtracks of song track %d\nhave already been assigned to other "
                            "instruments.\nTherefore this auto-substitution is not possible!\nPlease extract the "
                            "subtrack to a separate (and empty) track\nand re-start the sound substitution!",
                            track + 1, track + 1);
            }
            SongBox(m_pApp, text, MB_OK | MB_ICONEXCLAMATION);
        }
    }
    // The interactive search lists candidates in the substitution dialog, which chooses here.
    if (interactive) {
        if (option)
            *option = false;
        return 100;
    }
    if (!entry)
        return 0;
    CInstrument* chosen = SongFindInstrument(m_pApp, entry->TargetInstrument);
    SOUND_TYPE* sound = chosen ? chosen->GetSound(entry->TargetSound) : nullptr;
    if (!sound)
        return 0;
    const int index = entry->TargetSound;
    int partIndex = substitute->m_PartIndex;
    if (applyParts && entry->TargetInstrument != substitute->m_InstrumentId) {
        auto freePart = [&](int p) { return p >= 0 && p < chosen->m_PartCount && !IsPartUsed(entry->TargetInstrument, p, substitute->m_Track); };
        if (!freePart(partIndex)) {
            partIndex = freePart(substitute->m_OriginalTrack) ? substitute->m_OriginalTrack : 0;
            if (!freePart(partIndex)) {
                partIndex = -1;
                for (int p = 0; p < chosen->m_PartCount && partIndex < 0; ++p)
                    if (freePart(p))
                        partIndex = p;
            }
        }
        if (partIndex < 0) {
            text.Format("In the %s %s are no free (unused) parts available.\nAll of its parts are already used by "
                        "the tracks of the song!.\nPlease select a different sound!",
                        chosen->m_MakerName.GetString(), chosen->m_ModelName.GetString());
            SongBox(m_pApp, text, MB_OK | MB_ICONEXCLAMATION);
            return -3;
        }
    }
    CSubstitute* into = substitute;
    if (copy) {
        *copy = *substitute;
        into = copy;
    }
    into->m_InstrumentId = static_cast<std::int16_t>(entry->TargetInstrument);
    into->m_pInstrument = chosen;
    if (applyParts)
        into->m_PartIndex = partIndex;
    if (soundIndex)
        *soundIndex = index;
    (void)targetId;
    (void)kSoundIdFactor;
    SetModifiedFlag();
    return 0;
}
