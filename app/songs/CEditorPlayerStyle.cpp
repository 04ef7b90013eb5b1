// CEditorPlayer: the style side of the transport (opening, loading, saving and closing styles,
// element selection), freezing and the acceptance of suggestions.
#include "app/songs/CEditorPlayer.h"

#include <new>

#include "app/instruments/CInstrument.h"
#include "app/instruments/CInstrumentApplication.h"
#include "app/shared/OperationMode.h"
#include "app/songs/CEditorSong.h"
#include "app/songs/CEditorStyle.h"
#include "app/songs/CPlayThread.h"
#include "app/songs/CSongApplication.h"
#include "app/songs/SongsInternal.h"
#include "platform/base/MessageBox.h"

namespace {

constexpr int kInstrumentListSize = 4;  // instruments 0 to 3

// The answer to style work while an instrument that edits no styles is enabled.
const char kStyleInstrumentNotSupported[] = "Selected instrument not supported!";

// The current element's sub-parts made again and its track settings sent (after a freeze reset
// the look-up tables).
void ConfigureCurrentElement(CEditorStyle* style)
{
    CEditorSong* element = style ? style->GetCurrentElement(nullptr, nullptr, nullptr) : nullptr;
    if (element)
        element->SetUpInstruments(style, false);
}

} // namespace

// ---- Documents ----

int CEditorPlayer::OpenStyleFile(int kind, bool flag)
{
    if (!m_pApp)
        return 1;
    // Style elements from a marked MIDI file replace the loaded style only once they are read:
    // nothing is closed before (LoadStyle asks about its modifications).
    if (kind != STYLE_SOURCE_MIDI_FILE && !m_pApp->QueryDiscardChanges())
        return SONG_DISCARD_REFUSED;
    const SONG_FILE_KIND* file = FindSongFileKind(SongFileDialog::Style, kind);
    if (!file || !CheckStyleInstruments())
        return 1;
    CString path;
    if (!m_pApp->ChooseFile(true, file->Filter, file->Extension, SongFileProposal(m_pApp, *file, "New"), &path))
        return 1;
    const int result = LoadStyle(path, flag, kind == STYLE_SOURCE_MIDI_FILE);
    if (result != 0)
        return result;
    if (CEditorSong* song = GetSong())
        song->SelectActiveSubParts(0);
    if (m_pApp->Instruments()->GetOperationMode() == OPERATION_MODE_STYLE_EDITOR)
        m_pApp->OpenEditorView();
    CEditorStyle* style = GetStyle();
    UpdateEditorViews(nullptr, style ? style->GetCurrentElement(nullptr, nullptr, nullptr) : nullptr, style, path);
    const bool open = true;
    ShowPlayPanel(&open, false);
    return 0;
}

int CEditorPlayer::LoadStyle(const char* path, bool flag, bool reuse)
{
    if (!m_pApp)
        return 1;
    // With reuse (style elements from a marked MIDI file) a loaded style stays as it is until the
    // new one has been read, and goes only then; a failed read leaves it loaded.
    CEditorStyle* previous = reuse ? GetStyle() : nullptr;
    bool changed = false;
    if (previous) {
        if (!AllowStyleReplacement())
            return SONG_DISCARD_REFUSED;
        if (PrepareArrangers(&changed) != 0)
            return 1;
    } else {
        if (PrepareStyleEditing(&changed) != 0)
            return 1;
        if (!m_pApp->QueryDiscardChanges())
            return SONG_DISCARD_REFUSED;
    }
    const bool closed = false;
    ShowPlayPanel(&closed, true);
    // Loading never meets playing: the thread has stopped before the workspace changes.
    StopPlayingAndWait();
    if (m_pApp->Instruments()->GetOperationMode() != OPERATION_MODE_STYLE_EDITOR &&
        m_pApp->SelectOperationMode(OPERATION_MODE_STYLE_EDITOR, true) != 0)
        return SONG_MODE_REFUSED;
    CEditorStyle* style = new (std::nothrow) CEditorStyle;
    if (!style) {
        SongBox(m_pApp, "Memory Problems.\nCannot process the style!", MB_OK | MB_ICONSTOP);
        return SONG_NO_MEMORY;
    }
    style->Reset(m_pApp);
    (void)changed;
    const int result = style->LoadStyle(path, 0, flag, nullptr, m_pApp);
    if (result != 0) {
        style->Clear();
        delete style;
        SongBox(m_pApp, "Error while loading the style.\nNot possible to load the file.", MB_OK | MB_ICONEXCLAMATION);
    } else {
        if (previous)
            DeleteStyle();
        m_pStyle.store(style);
        m_pApp->AddToRecentFileList(style->m_PathName);
        // The panes and the style toolbar show the loaded style's element.
        UpdateEditorViews(nullptr, style->GetCurrentElement(nullptr, nullptr, nullptr), style, nullptr);
    }
    m_pApp->RedrawViews();
    return result;
}

bool CEditorPlayer::AllowStyleReplacement()
{
    CEditorStyle* style = GetStyle();
    if (!style || !style->GetModifiedFlag())
        return true;
    return SongBox(m_pApp,
                   "The modifications of the style have not been saved yet.\nIf you continue, all modifications will "
                   "be lost.\nDo you really want to continue?",
                   MB_YESNO | MB_ICONQUESTION) == IDYES;
}

int CEditorPlayer::SaveStyleFile(const char* path, int type, bool ask)
{
    CEditorStyle* style = GetStyle();
    if (!style)
        return 1;
    const int result = style->SaveAs(path, type, ask ? 1 : 0);
    if (result == 0)
        UpdateEditorViews(nullptr, style->GetCurrentElement(nullptr, nullptr, nullptr), style, style->m_PathName);
    return result;
}

bool CEditorPlayer::CloseStyle()
{
    CEditorStyle* style = GetStyle();
    if (!style)
        return false;
    if (style->GetModifiedFlag()) {
        const int answer = SongBox(m_pApp,
                                   "If you continue, the modifications of\nthe style data will be lost.\nDo you want to "
                                   "save the style data?",
                                   MB_YESNO | MB_ICONQUESTION);
        // A save that was cancelled, refused or failed keeps the style and its modified flag.
        if (answer == IDYES && style->SaveAs(nullptr, STYLE_SOURCE_STYLE_FILE, 1) != 0)
            return false;
    }
    DeleteStyle();
    return true;
}

void CEditorPlayer::DeleteStyle()
{
    CEditorStyle* style = m_pStyle.exchange(nullptr);
    if (!style)
        return;
    if (!ReleaseFromPlayback())
        return;  // still walked by the thread: left to the end of the program rather than freed
    style->ResetModifiedFlag();
    style->Clear();
    delete style;
}

int CEditorPlayer::PrepareStyleEditing(bool* changed)
{
    if (changed)
        *changed = false;
    if (!QueryClose())
        return 1;
    return PrepareArrangers(changed);
}

int CEditorPlayer::PrepareArrangers(bool* changed)
{
    if (changed)
        *changed = false;
    CInstrumentApplication* instruments = m_pApp ? m_pApp->Instruments() : nullptr;
    if (!instruments)
        return 1;
    if (!CheckStyleInstruments())
        return 2;
    for (int id = 0; id < kInstrumentListSize; ++id) {
        if (!instruments->FindInstrument(id) || !SongInstrumentEnabled(m_pApp, id))
            continue;
        bool modeChanged = false;
        if (!m_pApp->EnsureStyleEditorMode(id, &modeChanged))
            return 1;
        if (modeChanged && changed)
            *changed = true;
    }
    return 0;
}

bool CEditorPlayer::CheckStyleInstruments()
{
    CInstrumentApplication* instruments = m_pApp ? m_pApp->Instruments() : nullptr;
    if (!instruments)
        return false;
    for (int id = 0; id < kInstrumentListSize; ++id) {
        if (instruments->FindInstrument(id) && SongInstrumentEnabled(m_pApp, id) && !instruments->FindArranger(id)) {
            SongBox(m_pApp, kStyleInstrumentNotSupported, MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
    }
    return true;
}

// ---- Elements ----

bool CEditorPlayer::IsChordTypeSelected(int chordType)
{
    CEditorStyle* style = GetStyle();
    int c = -1;
    return style && style->GetCurrentElement(nullptr, nullptr, &c) && c == chordType;
}

bool CEditorPlayer::IsDivisionVariationSelected(int division, int variation)
{
    CEditorStyle* style = GetStyle();
    int d = -1;
    int v = -1;
    return style && style->GetCurrentElement(&d, &v, nullptr) && d == division && v == variation;
}

void CEditorPlayer::SelectChordType(int chordType)
{
    SelectStyleElement(nullptr, nullptr, &chordType);
}

void CEditorPlayer::SelectDivisionVariation(int division, int variation)
{
    SelectStyleElement(&division, &variation, nullptr);
}

void CEditorPlayer::SelectStyleElement(const int* division, const int* variation, const int* chordType)
{
    CEditorStyle* style = GetStyle();
    if (!style)
        return;
    int d = -1;
    int v = -1;
    int c = -1;
    style->GetCurrentElement(&d, &v, &c);
    const int nd = division ? *division : d;
    const int nv = variation ? *variation : v;
    const int nc = chordType ? *chordType : c;
    if (nd == d && nv == v && nc == c)
        return;
    if (m_State != PLAYER_NONE) {
        // A thread that plays the element is told to stop, and the element stays: the user
        // selects again once playing has ended. An idle thread answers the stop by setting the
        // position to 0, and the element switches.
        const CPlayThread* thread = m_pPlayThread;
        if (thread && thread->GetPlayState() != PLAY_STATE_IDLE) {
            RequestStop(PLAY_STATE_STOP, 0x070000, 0);
            return;
        }
        PostCommand(PLAY_THREAD_STOP, 0x070000, 0);
    }
    m_RepeatCommand = 0;
    style->SelectElement(nd, nv, nc, true);
}

// ---- Freezing and suggestions ----

void CEditorPlayer::FreezeData()
{
    if (GetStyle() && m_State == PLAYER_STYLE_EDITOR)
        ConfirmStyleFreeze();
    else if (GetSong() && m_State == PLAYER_SONG_EDITOR)
        FreezeSongData();
}

void CEditorPlayer::FreezeSongData()
{
    CEditorSong* song = GetSong();
    if (!m_pApp || !song || m_pApp->Instruments()->GetOperationMode() != OPERATION_MODE_SONG_EDITOR)
        return;
    StopPlayingAndWait();
    SongReport(m_pApp, "Freeze data of song started ... ");
    song->Freeze(nullptr, false, nullptr);
    SongReport(m_pApp, "Freezze data of song completed");
    // The freeze left the look-up tables reset: the song's sub-parts are made again.
    song->SetUpInstruments(song, false);
}

void CEditorPlayer::ConfirmStyleFreeze()
{
    CEditorStyle* style = GetStyle();
    if (!m_pApp || !style)
        return;
    STYLE_FREEZE_SCOPE scope;
    if (m_pApp->ChooseStyleFreezeScope(style->GetChordType(), style->GetVariation(), style->GetDivision(), &scope) !=
        IDOK)
        return;
    FreezeStyleData(&scope);
}

void CEditorPlayer::FreezeStyleData(const STYLE_FREEZE_SCOPE* scope)
{
    CEditorStyle* style = GetStyle();
    if (!m_pApp || !style || m_pApp->Instruments()->GetOperationMode() != OPERATION_MODE_STYLE_EDITOR)
        return;
    StopPlayingAndWait();
    STYLE_FREEZE_SCOPE all;
    const STYLE_FREEZE_SCOPE* chosen = scope ? scope : &all;
    SongReport(m_pApp, "Freeze data of style started ... ");
    CString text;
    for (int d = 0; d < STYLE_DIVISIONS; ++d) {
        if (chosen->Division >= 0 && chosen->Division != d)
            continue;
        for (int v = 0; v < STYLE_VARIATIONS_COUNT; ++v) {
            if (chosen->Variation >= 0 && chosen->Variation != v)
                continue;
            for (int c = 0; c < STYLE_CHORDS; ++c) {
                if (chosen->ChordType >= 0 && chosen->ChordType != c)
                    continue;
                CEditorSong* element = style->GetElement(d, v, c);
                if (!element)
                    continue;
                text.Format("  Freeze %s %d, %s started ", DIVISION_NAMES[d].Name, v, CHORD_TYPE_NAMES[c].Name);
                SongReport(m_pApp, text);
                element->Freeze(style, true, chosen);
                text.Format("  Freeze %s %d, %s completed ", DIVISION_NAMES[d].Name, v, CHORD_TYPE_NAMES[c].Name);
                SongReport(m_pApp, text);
            }
        }
    }
    SongReport(m_pApp, "Freezze data of style completed");
    style->ClearFreezeFlag();
    ConfigureCurrentElement(style);
}

void CEditorPlayer::AcceptAllSuggestions()
{
    SongReport(m_pApp, "Accepption all suggestions for the substitution of the sound patches started ...");
    CEditorSong* song = GetSong();
    if (!GetStyle() && song)
        song->ExecuteAssignments(nullptr, false);
    if (m_pApp)
        m_pApp->RedrawViews();
    SongReport(m_pApp, "Acception of all suggestions for the substitution of the sound patches completed");
}
