// What the Part, Track and Table View panes ask of the program, served by the program: the
// application object's instruments, settings and state, its transport and song workspace, the
// main window's panes and the program's dialogs. CVexaApp owns one and installs it
// (SetViewApplication) for the time its main window lives.
//
// Dialogs that the program does not have report false from HasDialog, which disables the panes'
// commands that open them; the name editor and the track dialogs are there.
#pragma once

#include "app/ui/views/CViewApplication.h"

class CMiruvoApp;
class CVexaApp;

class CVexaViewApplication : public CViewApplication {
public:
    explicit CVexaViewApplication(CVexaApp* program);

    // The panes filled once start-up has completed: the Part View rebuilt, the Table View built
    // with its top levels expanded, the Track View with what the transport holds; then the Part
    // View's selection tracking on.
    void FillPanes();

    CInstrumentApplication* Instruments() override;
    std::vector<int> GetInstrumentList() override;
    bool IsSettingsIncomplete() override;
    bool IsPlaying() override;
    bool IsEditorPlayback() override;
    int GetCaptureState() override;
    CEditorPlayer* GetEditorPlayer() override;
    RECORD_TARGET* GetRecordTarget() override;
    SUBSTITUTION_TABLE* GetSubstitutionTable() override;

    void UpdateDocument(const PANEL_PAGE_TYPE& page) override;
    void OpenInstrumentWindow(const PANEL_PAGE_TYPE& page) override;
    void CloseInstrumentDocuments(int instrumentId, bool withTitleWindows) override;
    void OpenInstrumentViews(int instrumentId) override;

    void SetModifiedFlag() override;
    void RedrawViews() override;
    void RefreshPartPane() override;

    bool IsTrackAssignmentValid(CEditorSong* song, int track) override;
    bool CanAssignAllSubstitutions() override;
    void AssignAllSubstitutions() override;
    bool CanFreezeData() override;
    void FreezeSongData() override;
    bool CanOpenControlPanel() override;
    void OpenControlPanel() override;
    bool ExecuteAssignments(CEditorSong* song, CSubstitute* substitute) override;
    int AssignSubstitute(CEditorSong* song, CSubstitute* oldRecord, CSubstitute* newRecord, int soundIndex) override;
    int AssignTrack(CEditorSong* song, const char* name, int instrumentId, int part, int track) override;

    bool HasDialog(ViewDialog dialog) override;
    void ShowInstrumentSettings(int instrumentId) override;
    void EditMidiConnection(int instrumentId) override;
    bool IsLookUpTableDialogOpen() override;
    void ShowLookUpTableDialog(bool show, int instrumentId, int part, int subPart) override;
    void ShowLookUpTablesDialog() override;
    int RunTrackEditor(CEditorSong* song, CSubstitute* record, int mode, TRACK_EDITOR_RESULT* result) override;
    int RunTrackAdd(CEditorSong* song, const char* defaultName, TRACK_ADD_RESULT* result) override;
    void ShowEventList(int source, CInstrument* instrument, int track, int subTrack) override;
    int EditName(CString* text) override;

private:
    CMiruvoApp& App();

    CVexaApp* m_pProgram;
};
