// The application as the panes see it, for tests and the benchmark: the song tests' fake with the
// views' services, scripted dialogs and a record of what was asked.
#pragma once

#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/instruments/ParameterMessage.h"
#include "app/instruments/SubstitutionTable.h"
#include "app/songs/CSongApplication.h"
#include "app/ui/views/CViewApplication.h"
#include "tests/app/songs/FakeSongApplication.h"

// Getters return public members that a test sets beforehand; commands append their arguments to a
// list or raise a counter that it reads afterwards. Nothing is carried out for real.
class FakeViewApplication : public FakeSongApplication, public CViewApplication {
public:
    FakeViewApplication();
    ~FakeViewApplication() override;

    // One object plays both roles, so views and instrument code see the same state.
    CInstrumentApplication* Instruments() override { return this; }
    std::vector<int> GetInstrumentList() override { return m_List; }
    bool IsSettingsIncomplete() override { return m_SettingsIncomplete; }
    bool IsPlaying() override { return m_Playing; }
    bool IsEditorPlayback() override { return m_EditorPlayback; }
    int GetCaptureState() override { return m_CaptureState; }
    CEditorPlayer* GetEditorPlayer() override { return m_Player; }
    // The views get a pointer to the member itself, so a test sees at once what they write to it,
    // and they see what the test writes.
    RECORD_TARGET* GetRecordTarget() override { return &m_RecordTarget; }
    SUBSTITUTION_TABLE* GetSubstitutionTable() override { return &m_Table; }

    // A page for UpdateDocument lands in m_Opened and one for OpenInstrumentWindow in m_Windows; a
    // test must look in the list that fits the call.
    void UpdateDocument(const PANEL_PAGE_TYPE& page) override { m_Opened.push_back(page); }
    void OpenInstrumentWindow(const PANEL_PAGE_TYPE& page) override { m_Windows.push_back(page); }
    // The flag is dropped, so a test can tell which instrument was closed but not with which
    // option.
    void CloseInstrumentDocuments(int id, bool) override { m_Closed.push_back(id); }
    void OpenInstrumentViews(int id) override { m_OpenedViews.push_back(id); }

    void SetModifiedFlag() override { ++m_Modified; }
    void RedrawViews() override { ++m_ViewRedraws; }
    void RefreshPartPane() override { ++m_PartPanes; }

    bool IsTrackAssignmentValid(CEditorSong* song, int track) override;
    bool CanAssignAllSubstitutions() override { return false; }
    void AssignAllSubstitutions() override {}
    bool CanFreezeData() override { return false; }
    void FreezeSongData() override {}
    bool CanOpenControlPanel() override { return false; }
    void OpenControlPanel() override {}
    bool ExecuteAssignments(CEditorSong*, CSubstitute*) override { ++m_Executions; return true; }
    // Both records are copied, so a test can still compare them after the caller has changed or
    // freed its own. Neither may be null.
    int AssignSubstitute(CEditorSong*, CSubstitute* oldRecord, CSubstitute* newRecord, int soundIndex) override
    {
        m_Assignments.push_back({*oldRecord, *newRecord, soundIndex});
        return m_AssignResult;
    }
    int AssignTrack(CEditorSong*, const char*, int, int, int) override { return 1; }

    // No dialog exists until a test inserts it into m_Dialogs.
    bool HasDialog(ViewDialog dialog) override { return m_Dialogs.count(dialog) != 0; }
    void ShowInstrumentSettings(int id) override { m_Settings_.push_back(id); }
    void EditMidiConnection(int id) override { m_Connections.push_back(id); }
    bool IsLookUpTableDialogOpen() override { return m_LutOpen; }
    void ShowLookUpTableDialog(bool show, int id, int part, int subPart) override;
    int RunTrackEditor(CEditorSong* song, CSubstitute* record, int mode, TRACK_EDITOR_RESULT* result) override;
    int RunTrackAdd(CEditorSong*, const char*, TRACK_ADD_RESULT*) override { return IDCANCEL; }
    // Keeps only the track and sub-track; the first argument and the instrument are not recorded.
    void ShowEventList(int, CInstrument*, int track, int subTrack) override { m_EventLists.push_back({track, subTrack}); }
    int EditName(CString* text) override;

    std::vector<int> m_List;
    bool m_SettingsIncomplete = false;
    bool m_Playing = false;
    bool m_EditorPlayback = false;
    int m_CaptureState = 0;
    RECORD_TARGET m_RecordTarget;
    SUBSTITUTION_TABLE m_Table{};
    std::set<ViewDialog> m_Dialogs;
    bool m_LutOpen = false;

    std::vector<PANEL_PAGE_TYPE> m_Opened;
    std::vector<PANEL_PAGE_TYPE> m_Windows;
    std::vector<int> m_Closed;
    std::vector<int> m_OpenedViews;
    std::vector<int> m_Settings_;
    std::vector<int> m_Connections;
    // One entry per call: 1 for show or 0 for hide, then id, part and sub-part.
    std::vector<std::vector<int>> m_LutDialogs;
    std::vector<std::pair<int, int>> m_EventLists;
    int m_Modified = 0;
    int m_ViewRedraws = 0;
    int m_PartPanes = 0;
    int m_Executions = 0;

    // Scripted track editor: answer and result per call (past the script: cancel); what it saw.
    struct EditorCall {
        int mode;
        // Track and sub-track are both -1 when the editor was called without a record.
        int track;
        int subTrack;
    };
    // The first value is what the dialog returns, the second is copied to the caller's result if
    // it passed one. The copy is made even when the first value is a cancel.
    std::deque<std::pair<int, TRACK_EDITOR_RESULT>> m_EditorAnswers;
    std::vector<EditorCall> m_EditorCalls;
    // What AssignSubstitute was asked, and what it answers.
    struct Assignment {
        CSubstitute oldRecord;
        CSubstitute newRecord;
        int soundIndex;
    };
    std::vector<Assignment> m_Assignments;
    // Every AssignSubstitute call returns this until a test changes it; the calls do not use it
    // up.
    int m_AssignResult = -1;
    std::deque<std::string> m_NameAnswers;  // past the script: cancel
};
