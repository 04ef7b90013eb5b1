// The editors' transport: it owns the song workspace (and, with the style workspace, the style), the
// playback thread and the link to the play-control panel. It opens, saves and closes songs, turns
// the panel's buttons and the transport commands into commands for the playback thread, keeps the
// tempo and position steps with auto-repeat, takes the thread's status reports and ends the thread
// at exit. Everything here runs on the user-interface thread; the playback thread reads the song
// pointer (GetSongForPlay) and sets the two events.
//
// A workspace is freed or replaced only after playing has stopped: the transport asks the thread to
// stop and waits (bounded) until it no longer walks the tracks.
#pragma once

#include <atomic>

#include "platform/base/CString.h"
#include "platform/thread/CEvent.h"

class CEditorSong;
class CEditorStyle;
class CInstrument;
class CPlayThread;
class CSongApplication;
struct STYLE_FREEZE_SCOPE;

// Transport commands (OnPlayCommand).
constexpr int PLAY_COMMAND_PLAY = 1;
constexpr int PLAY_COMMAND_STOP = 2;
constexpr int PLAY_COMMAND_PAUSE = 3;
constexpr int PLAY_COMMAND_TEMPO_REPEAT = 21;
constexpr int PLAY_COMMAND_TEMPO_STEP = 22;
constexpr int PLAY_COMMAND_POSITION_REPEAT = 31;
constexpr int PLAY_COMMAND_POSITION_STEP = 32;
constexpr int PLAY_COMMAND_TITLE = 49;
constexpr int PLAY_COMMAND_REPEAT_TICK = 99;

// m_State.
constexpr int PLAYER_SONG_EDITOR = 0;
constexpr int PLAYER_STYLE_EDITOR = 1;
constexpr int PLAYER_NONE = 2;

// Results of the document operations beside 0.
constexpr int SONG_CANCELLED = 234;
constexpr int SONG_MODE_REFUSED = 836;
constexpr int SONG_NO_MEMORY = -3;
constexpr int SONG_DISCARD_REFUSED = -1;

// The instrument a file is loaded for: the one enabled instrument, or the user's choice among
// several; INSTRUMENT_NONE (after a message) when none is enabled or the choice was cancelled.
int ChooseSongInstrument(CSongApplication* app);

class CEditorPlayer {
public:
    // The bound of the waits for the playback thread (play finished, thread ended).
    static constexpr DWORD kThreadWait = 5000;

    CEditorPlayer() = default;
    ~CEditorPlayer();
    CEditorPlayer(const CEditorPlayer&) = delete;
    CEditorPlayer& operator=(const CEditorPlayer&) = delete;

    // Thread and state.
    // Starts the playback thread ("Play Song"); false, with a line in the log, when it cannot start.
    bool StartPlayThread(CSongApplication* app);
    // Stops playing (and waits for it), closes song and style with their questions, ends the thread.
    void EndPlayThread();
    void SetMode(int mode);
    void DetachDocuments();
    bool IsPanelOpen();
    bool IsStyleEditing() const;
    CEditorSong* GetSettingsOwner(int substitute);
    CInstrument* FindInstrument(int id);
    int ChooseInstrument() { return ChooseSongInstrument(m_pApp); }

    // Commands and reports.
    void OnPlayCommand(int command, int argument, int senderMark);
    void OnPlayStatus(int kind, int value);
    // An instrument's MIDI OUT port was lost: while the song or style plays into that instrument,
    // playing stops as STOP stops it.
    void OnOutputPortLost(int instrumentId);
    // Every suggested sound of the song becomes its sub-part's sound.
    void AcceptAllSuggestions();
    // The loaded song's sub-parts and sounds given again, as loading gives them, to the enabled
    // instruments (after their ports opened again: an instrument may have been switched off and
    // on). The song's modified flag stays as it was.
    void GiveSongSoundsAgain();
    // Before the instrument's threads end: the loaded song keeps the sounds chosen for its
    // sub-parts on it, to be given again.
    void KeepChosenSongSounds(int instrumentId);
    // Freezing: the song (song editor) or, after the freeze dialog, the style (style editor). Playing
    // stops first.
    void FreezeData();
    void FreezeSongData();
    void ConfirmStyleFreeze();
    void FreezeStyleData(const STYLE_FREEZE_SCOPE* scope);

    // The style element: comparisons with the current one, and a switch (a null index keeps the
    // current one; playing stops first).
    bool IsChordTypeSelected(int chordType);
    bool IsDivisionVariationSelected(int division, int variation);
    void SelectChordType(int chordType);
    void SelectDivisionVariation(int division, int variation);
    void SelectStyleElement(const int* division, const int* variation, const int* chordType);

    // Documents.
    // kind 4 suite song, 1 and 2 MIDI file, 0 either; 0 opened, else the code of CreateSong (1 when
    // the dialog was cancelled).
    int OpenSongFile(int kind);
    // Loads the file into a new song workspace, or (no path) makes an empty song of a chosen time
    // signature: 0, -1 discarding refused, -3 no memory, 836 mode refused, 234 cancelled, or the
    // load's code.
    int CreateSong(const char* path);
    // kind 1 and 2 MIDI file, 3 suite song file: 0 saved, 1 kind not supported, 2 cancelled or
    // declined, 3 failed.
    int SaveSongFile(int kind, bool ask);
    // The same for any song (the transport's or another), without touching the views or the
    // transport's song: the file dialog (ask, or no path yet), then CEditorSong::SaveFile.
    int WriteSongFile(CEditorSong* song, int kind, bool ask);
    // Closes the song (after the save question); false when it stays open (its save was cancelled
    // or failed, or there is none).
    bool CloseSong();
    // Closes the style (after the save question); false when it stays open (its save was cancelled,
    // refused or failed, or there is none).
    bool CloseStyle();
    // Asks whether the modified song (song editor mode) or style (style editor mode) may lose its
    // modifications; true when it may or nothing is modified. Changes nothing.
    bool AskDiscard();
    // Closes the song or style of the editor mode, its modifications lost without a question; false
    // when it stays open.
    bool CloseDiscarding();
    // AskDiscard, then CloseDiscarding.
    bool QueryClose();
    // Marks the loaded song (in the song editor mode) or the loaded style (in the style editor
    // mode) modified; in other modes nothing.
    void SetModifiedFlag(int mode);
    // kind 2 style file, 3 Yamaha style file, 5 marked MIDI file: 0 opened, else the code of
    // LoadStyle (1 when the dialog was cancelled).
    int OpenStyleFile(int kind, bool flag);
    // Loads the file into a new style: 0, 1 preparation failed, -1 discarding refused, -3 no
    // memory, 836 mode refused, or the load's code. With reuse (style elements from a marked MIDI
    // file) a loaded style is kept, unclosed, until the new one has been read; then the new one
    // replaces it, and a failed read leaves it loaded.
    int LoadStyle(const char* path, bool flag, bool reuse);
    // CEditorStyle::SaveAs with the kind and ask; 1 without a style.
    int SaveStyleFile(const char* path, int type, bool ask);
    // Closes song and style (QueryClose), then PrepareArrangers.
    int PrepareStyleEditing(bool* changed);
    // Every enabled instrument must be a QL arranger in its style editor mode: 0, 1 refused, 2 an
    // instrument that is no arranger. *changed when a mode was changed.
    int PrepareArrangers(bool* changed);
    // True when every enabled instrument is a QL arranger; otherwise the user is told that the
    // instrument (the sound module) edits no styles.
    bool CheckStyleInstruments();
    // open: null toggles; ask: a question before closing.
    void ShowPlayPanel(const bool* open, bool ask);
    void UpdateEditorViews(CEditorSong* song, CEditorSong* element, CEditorStyle* style, const char* path);

    // The suite's connect-device callback (CallbackSetConnectDevice): request 0 tests whether the
    // QL-4m's ports exist, 1 lets the user choose an instrument's devices and reconnects them.
    static int ConnectDevice(int request, int instrumentId);
    static bool IsModelPortPresent(int instrumentId);
    static bool EditInstrumentPorts(int instrumentId);

    CEditorSong* GetSong() const { return m_pSong.load(); }
    CEditorStyle* GetStyle() const { return m_pStyle.load(); }
    // What the playback thread plays in "Editor Songs" and "Editor Styles".
    CEditorSong* GetSongForPlay() const { return m_pSong.load(); }
    CEditorStyle* GetStyleForPlay() const { return m_pStyle.load(); }
    CPlayThread* GetPlayThread() const { return m_pPlayThread; }
    int GetState() const { return m_State; }

    int m_State = PLAYER_NONE;
    CSongApplication* m_pApp = nullptr;
    int m_RepeatCommand = 0;
    CPlayThread* m_pPlayThread = nullptr;
    std::atomic<CEditorSong*> m_pSong{nullptr};
    std::atomic<CEditorStyle*> m_pStyle{nullptr};
    CEvent m_EventPlayFinished{false, false};
    CEvent m_EventThreadEnded{false, false};

private:
    // Asks a preparing or playing thread to stop (or pause) without leaving the task state at 4
    // when playing ends meanwhile.
    void RequestStop(int playState, int senderMark, int argument);
    // Stops playing and waits (bounded) until the thread no longer walks a workspace.
    bool StopPlayingAndWait();
    // The play panel lets go of the song or style and the thread stops playing; false while the
    // thread still plays.
    bool ReleaseFromPlayback();
    // Whether the loaded style may be replaced: true without one or without modifications, else
    // the user's answer. Nothing is closed.
    bool AllowStyleReplacement();
    // Takes the song (the style) out of the transport and frees it once playing has stopped.
    void DeleteSong();
    void DeleteStyle();
    bool IsEditorMode() const;
    void PostCommand(int command, int senderMark, LPARAM argument);
};
