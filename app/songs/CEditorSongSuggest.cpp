// CEditorSong: sound suggestions for the substitutes, from the global substitution table, the
// original instrument, the GM2 and the GM definitions, and the (non-interactive) substitution search.
#include "app/songs/CEditorSong.h"

#include "app/instruments/CInstrument.h"
#include "app/instruments/CInstrumentApplication.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/PartLut.h"
#include "app/instruments/SoundRecord.h"
#include "app/instruments/SubstitutionTable.h"
#include "app/instruments/CSoundBox.h"
#include "app/songs/CSongApplication.h"
#include "app/songs/CSubstitutionLists.h"
#include "app/songs/SongsInternal.h"
#include "platform/base/MessageBox.h"

namespace {

// The format must hold one %s and then three %d, filled in the order name, program, bank MSB, bank
// LSB. The sound is read without a test, so callers pass a sound only after checking that they
// have one.
void LogSound(CSongApplication* app, const char* format, const SOUND_TYPE* sound)
{
    CString name;
    RecordGetName(sound, &name);
    CString text;
    text.Format(format, name.GetString(), sound->Patch.Program, sound->Patch.BankMSB, sound->Patch.BankLSB);
    SongReport(app, text);
}

// The instrument's drum set of a GM drum program, and whether it is of that very program.
SOUND_TYPE* DrumSetFor(CInstrument* instrument, int program, bool* exact = nullptr)
{
    // The kit found may belong to another program than the one asked for, which is why the two are
    // compared. If program 8 is asked for and the kit returned is of program 0, the kit is still
    // returned but exact becomes false; exact is also false when no kit is found.
    SOUND_TYPE* kit = instrument->FindDrumSet(program);
    if (exact)
        *exact = kit && kit->Patch.Program == program;
    return kit;
}

} // namespace

// Runs SuggestSound over the substitutes in list order and leaves out the entries of the two
// control track markers. A false from SuggestSound ends the loop, so the substitutes after it keep
// their earlier values; the closing report lines and the modified flag follow in either case.
int CEditorSong::SuggestSubstitutes()
{
    SongReport(m_pApp, "");
    SongReport(m_pApp, "");
    SongReport(m_pApp, "Suggestion of Substitution Patches started ...");
    for (size_t i = 0; i < m_Substitutes.size(); ++i) {
        CSubstitute* s = &m_Substitutes[i];
        if (s->m_Track == SUBSTITUTE_CONTROL_TRACK || s->m_Track == SUBSTITUTE_CONTROL_TRACK_MARK)
            continue;
        if (!SuggestSound(s))
            break;
    }
    SongReport(m_pApp, " \nSuggestion of Substitution Patches completed");
    SongReport(m_pApp, "");
    SongReport(m_pApp, "");
    SetModifiedFlag();
    return 0;
}

// Tries its sources in a fixed order: the sound already selected, the substitution table, the
// original instrument, the GM2 definitions, the GM definitions, and last SuggestSubstitute. Two
// results are kept apart: a selection is a sound taken as the substitute and goes to
// m_SelectedSound, a suggestion is only proposed and goes to m_SuggestedSound. Returns false only
// when SuggestSubstitute gives a negative code, which ends the caller's loop.
bool CEditorSong::SuggestSound(CSubstitute* s)
{
    SUBSTITUTION_TABLE* table = m_pApp ? m_pApp->GetSubstitutionTable() : nullptr;
    CInstrument* assigned = SongFindInstrument(m_pApp, s->m_InstrumentId);
    // The stored pointer is refreshed from the instrument number, the value trusted here. It can
    // become null, so each step below tests assigned before using it.
    s->m_pInstrument = assigned;
    const MIDI_PATCH_TYPE& original = s->m_OriginalPatch;
    // A program of 0xFF means that no program is set. Each source below requires programSet,
    // directly or through subPart, so such a substitute gets neither a selection nor a suggestion
    // and is reported as having none.
    const bool programSet = original.Program != 0xFF;
    const bool ql = assigned && assigned->IsArrangerQL();
    const int level = InstrumentGmLevel(s->m_OriginalInstrumentId);
    // The bank of the original sound as a GM or GM2 instrument takes it.
    const int originalMsb = GmChannelBankMsb(level, s->m_OriginalChannel, original.BankMSB);

    // The sub-part's defined key, when the sub-part exists.
    bool subPart = false;
    int definedKey = LUT_KEY_NONE;
    if (assigned && programSet) {
        CInstrumentPart* part = SongPart(assigned, s->m_PartIndex);
        if (PART_LUT* lut = part ? part->GetPartLut() : nullptr) {
            // The look-up table is read only under its lock. The key is copied to a local so that
            // the sound can be looked up after the lock has ended with this block.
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
    // An earlier choice is kept when its sub-part still exists. A defined key of 0 or more goes
    // before m_SelectedSound, so with a defined key of 52 and a selected sound of 40, key 52 is
    // looked up. Finding a sound skips the candidate steps but leaves searchOn true, so the later
    // steps can still add a suggestion beside the selection.
    if (subPart && s->m_SelectedSound >= 0)
        selection = assigned->FindSoundByKey(definedKey >= 0 ? definedKey : s->m_SelectedSound, true);
    if (!selection && assigned) {
        SOUND_TYPE* candidate = nullptr;
        bool chosen = false;  // the candidate is the selection as well
        if (table && table->Count > 0 && programSet) {
            const int target = s->m_InstrumentId;
            if (SOUND_SUBSTITUTION* entry = SubstitutionTableFind(table, s->m_OriginalInstrumentId, &original, &target)) {
                candidate = assigned->GetSound(entry->TargetSound);
                // The table's sound counts as chosen only when the entry is not marked as a mere
                // suggestion and names the assigned instrument itself. Otherwise it stays a
                // candidate that the following steps may replace.
                chosen = candidate && entry->Suggestion == 0 && entry->TargetInstrument == s->m_InstrumentId;
            }
        }
        // When the substitute stays on its original instrument, the original sound is looked up
        // there and replaces the table's candidate, even when the lookup finds nothing.
        if (s->m_InstrumentId == s->m_OriginalInstrumentId && programSet) {
            // On channel 10 a program without a drum bank of its own, or of the drum bank the
            // instrument lacks, is one of the drum sets.
            bool exact = true;
            const bool drums = originalMsb == GM_DRUM_BANK_MSB &&
                               (original.BankMSB != GM_DRUM_BANK_MSB || !assigned->FindSoundByPatch(&original, true));
            candidate = drums ? DrumSetFor(assigned, original.Program, &exact) : assigned->FindSoundByPatch(&original, !ql);
            // exact starts as true, so any sound found by its patch is chosen. For drums
            // DrumSetFor overwrites it, so a kit of another program is only suggested, not
            // selected.
            chosen = candidate != nullptr && exact;
        }
        // The GM2 definitions do not take the place of a sound already chosen.
        if (level == 2 && programSet && !chosen) {
            // An instrument that is neither of the QL kind nor number 0 loses its unchosen
            // candidate here. As searchOn then stays true and the GM step below has the same
            // instrument condition, such a substitute goes on to SuggestSubstitute.
            if (!ql && s->m_InstrumentId != 0) {
                candidate = nullptr;
            } else {
                // An LSB of 0xFF means that none is set and is taken as 0. A melodic sound is
                // looked up with its full bank first and then with LSB 0 of the same MSB: program
                // 5 in bank 121/3 falls back to program 5 in bank 121/0.
                const int lsb = original.BankLSB == 0xFF ? 0 : original.BankLSB;
                if (originalMsb == GM_DRUM_BANK_MSB) {
                    candidate = DrumSetFor(assigned, original.Program);
                } else {
                    candidate = assigned->FindSoundEntry(original.Program, originalMsb, lsb);
                    if (!candidate)
                        candidate = assigned->FindSoundEntry(original.Program, originalMsb, 0);
                }
            }
        }
        // A candidate found here ends the search, so the GM definitions and SuggestSubstitute
        // cannot replace it. It always becomes the suggestion, and the selection as well when it
        // was chosen, in which case both fields receive the same patch ID.
        if (candidate) {
            suggestion = candidate;
            if (chosen)
                selection = candidate;
            searchOn = false;
        }
    }
    if (searchOn && !suggestion && assigned && (level == 1 || level == 2) && programSet &&
        (ql || s->m_InstrumentId == 0)) {
        // Three MSB values lead to a drum set; any other bank is reduced to the basic sound of the
        // program in bank 121/0, whatever variation the original asked for.
        const bool drums = originalMsb == 111 || originalMsb == 127 || originalMsb == GM_DRUM_BANK_MSB;
        suggestion = drums ? DrumSetFor(assigned, original.Program) : assigned->FindSoundEntry(original.Program, 121, 0);
    }
    bool stop = false;
    if (searchOn && !suggestion && programSet) {
        int index = -1;
        // Without a dialog this uses only the substitution table. As no copy is passed, a match
        // writes its target instrument into s itself, so the instrument is looked up again below
        // by the new number; assigned may no longer be the right one for the index. With
        // applyParts false the part stays as it is.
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
    // Each field is written only when its sound was found. Without a find the earlier
    // m_SelectedSound or m_SuggestedSound remains.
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
    return !stop;
}

// Finds a substitute sound, by the user's choice from candidate lists when interactive, else
// straight from the substitution table, and writes the instrument into copy or, without one, into
// substitute. Returns 0 when done, 100 without a substitute or without a usable choice, -3 when
// the instrument has no free part, and -10 when a list could not grow. A 0 with soundIndex still
// at -1 means that nothing was found and no substitute was changed.
int CEditorSong::SuggestSubstitute(int targetId, CSubstitute* substitute, CSubstitute* copy, int* soundIndex,
                                   bool interactive, bool* option, bool applyParts)
{
    if (soundIndex)
        *soundIndex = -1;
    if (option)
        *option = false;
    if (!substitute)
        return 100;
    CInstrumentApplication* instruments = SongInstruments(m_pApp);
    SUBSTITUTION_TABLE* table = m_pApp ? m_pApp->GetSubstitutionTable() : nullptr;
    CString originalName;
    substitute->FormatOriginalSoundName(&originalName, instruments);

    CSubstitutionLists lists;
    bool failed = false;   // a candidate list could not grow
    bool searchOn = true;  // the instruments' sounds are searched (interactive form)
    SOUND_SUBSTITUTION* entry = table && table->Count > 0
                                    ? SubstitutionTableFind(table, substitute->m_OriginalInstrumentId,
                                                            &substitute->m_OriginalPatch)
                                    : nullptr;
    CString text;
    if (entry) {
        CInstrument* target = SongFindInstrument(m_pApp, entry->TargetInstrument);
        // A disabled target instrument only brings a message; the steps below go on. The second
        // text is needed because the target may not exist, and then it has no names to show.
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
        // The entry's instrument can be taken when the substitute has none yet, already uses it,
        // or shares its song track with no other patch. With 3 patches on a track assigned to
        // instrument 2, an entry for instrument 1 is not free and the message below is shown. A
        // track number out of range counts as having 0 patches and so is free.
        const bool free = substitute->m_InstrumentId < 0 || entry->TargetInstrument == substitute->m_InstrumentId ||
                          patches < 2;
        if (free) {
            // Only an existing sound of an instrument of the list enters the lists: the table's
            // bytes come from a file.
            const int id = MakeSoundId(instruments, entry->TargetInstrument, entry->TargetSound);
            if (interactive && id >= 0)
                failed = lists.AddToLists(false, false, true, false, false, id);
            // An entry marked 1 is one proposal among others, so the instruments are searched too.
            // Any other mark limits the dialog to the table's sound.
            searchOn = entry->Suggestion == 1;
        } else {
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

    int chosenId = -1;
    int index = -1;
    int result = 0;
    if (interactive) {
        if (!failed && searchOn)
            failed = CollectSubstitutionCandidates(targetId, substitute, &lists);
        if (failed) {
            result = -1;
        } else {
            int soundId = -1;
            bool continueAll = false;
            // Without an application the answer is a cancel, which ends as 100. The answer to
            // continue for all is handed back through option, whatever button closed the dialog.
            const int answer = m_pApp ? m_pApp->RunSoundSubstitution(substitute, &lists, option != nullptr, &soundId,
                                                                     &continueAll)
                                      : IDCANCEL;
            if (option)
                *option = continueAll;
            // SplitSoundId fills chosenId and index and returns nonzero when the ID cannot be
            // split, so an OK without a valid sound is treated like a cancel.
            if (answer != IDOK || SplitSoundId(soundId, &chosenId, &index))
                result = 100;
        }
    } else if (entry) {
        chosenId = entry->TargetInstrument;
        index = entry->TargetSound;
    }
    CInstrument* chosen = result == 0 && chosenId >= 0 ? SongFindInstrument(m_pApp, chosenId) : nullptr;
    SOUND_TYPE* sound = chosen ? chosen->GetSound(index) : nullptr;
    if (result == 0 && sound) {
        int partIndex = substitute->m_PartIndex;
        // A part is sought only when the instrument changes. The order is the present part, the
        // part numbered like the original track, part 0, then the lowest free one. With part 5 and
        // original track 2, and parts 0, 2 and 5 used, the first three tries fail and the loop
        // settles on part 1.
        if (applyParts && chosenId != substitute->m_InstrumentId) {
            auto freePart = [&](int p) { return p >= 0 && p < chosen->m_PartCount && !IsPartUsed(chosenId, p, substitute->m_Track); };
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
                // This code also skips the block below, so neither the substitute nor the copy is
                // changed when no part is free.
                result = -3;
            }
        }
        if (result == 0) {
            CSubstitute* into = substitute;
            // With a copy given, the caller's substitute stays untouched and the copy takes all
            // its values before the new instrument is entered.
            if (copy) {
                *copy = *substitute;
                into = copy;
            }
            // The number and the pointer must be set together, as other code finds the instrument
            // through either. The sound itself is not stored here: the caller gets its position
            // through soundIndex, which is valid only within this instrument.
            into->m_InstrumentId = static_cast<std::int16_t>(chosenId);
            into->m_pInstrument = chosen;
            if (applyParts)
                into->m_PartIndex = partIndex;
            if (soundIndex)
                *soundIndex = index;
        }
    }
    // Only a list that could not grow is a memory problem; -3 has told its own.
    if (interactive && result == -1) {
        SongBox(m_pApp, "Because of memory problems the substitution cannot be done!", MB_OK | MB_ICONERROR);
        result = -10;
    }
    SetModifiedFlag();
    return result;
}

// Adds each sound that shares the original's program or category to the lists. True means failure,
// that a list could not grow; false covers both a finished search and missing arguments.
bool CEditorSong::CollectSubstitutionCandidates(int targetId, const CSubstitute* substitute, CSubstitutionLists* lists)
{
    CInstrumentApplication* instruments = SongInstruments(m_pApp);
    if (!instruments || !substitute || !lists)
        return false;
    const MIDI_PATCH_TYPE& original = substitute->m_OriginalPatch;
    // The original sound, for its category and reference program.
    SOUND_TYPE record;
    // This record must live as long as the function, because originalSound points to it when the
    // original belongs to a user instrument.
    SoundInit(&record);
    const SOUND_TYPE* originalSound = nullptr;
    if (SongFindInstrument(m_pApp, substitute->m_OriginalInstrumentId)) {
        originalSound = substitute->FindOriginalSound(instruments);
    } else if (CSoundBox* box = m_pApp->FindUserInstrument(substitute->m_OriginalInstrumentId)) {
        if (box->GetSoundRecord(original.ID, &record) == 0)
            originalSound = &record;
    }
    // Without the original sound both values stay unknown, so only an equal program can bring a
    // sound into the lists and none is marked as preferred.
    const int category = originalSound ? originalSound->Category : SOUND_CATEGORY_UNKNOWN;
    const int reference = originalSound ? originalSound->ReferenceProgram : 255;
    // A negative targetId searches instruments 0 to 3, while 2 searches only instrument 2.
    for (int id = 0; id <= 3; ++id) {
        if (targetId >= 0 && id != targetId)
            continue;
        CInstrument* instrument = SongFindInstrument(m_pApp, id);
        if (!instrument || !SongInstrumentEnabled(m_pApp, id))
            continue;
        for (int position = 0; position < instrument->m_SoundCount; ++position) {
            const SOUND_TYPE* sound = instrument->GetSound(position);
            if (!sound || !SoundCheckKind(sound))
                continue;
            // For an original of program 24 in bank 121/0, a sound 24 in 121/1 has the same
            // program but not the same patch, and a sound of program 25 enters only through its
            // category.
            const bool sameProgram = original.Program != 0xFF && sound->Patch.Program == original.Program;
            const bool samePatch = sameProgram && sound->Patch.BankMSB == original.BankMSB &&
                                   sound->Patch.BankLSB == original.BankLSB;
            // An unknown category never matches; otherwise sounds without a category would all
            // count as related to each other.
            const bool sameCategory = category != SOUND_CATEGORY_UNKNOWN && sound->Category == category;
            if (!sameProgram && !sameCategory)
                continue;
            const int soundId = MakeSoundId(instruments, id, position);
            if (soundId < 0)
                continue;
            // The reference program only marks sounds that have already passed the test above;
            // alone it does not bring a sound into the lists.
            const bool preferred = reference != 255 && sound->ReferenceProgram == reference;
            if (lists->AddToLists(samePatch, sameProgram, false, sameCategory, preferred, soundId))
                return true;
        }
    }
    return false;
}
