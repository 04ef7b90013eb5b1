/*
 * Registers itself as the view application while it lives and answers dialogs from scripts instead
 * of a user. The track editor and the name dialog each take the front answer of their own queue,
 * and an empty queue cancels. Tests therefore queue answers in the order of the calls.
 */
#include "tests/app/ui/views/FakeViewApplication.h"

#include "app/instruments/CSubstitute.h"
#include "app/songs/CEditorSong.h"
#include "platform/base/MessageBox.h"

FakeViewApplication::FakeViewApplication()
{
    SubstitutionTableInit(&m_Table);
    ResetRecordTarget(&m_RecordTarget);
    SetViewApplication(this);
}

FakeViewApplication::~FakeViewApplication()
{
    // Another application may have been registered meanwhile; that registration must survive.
    if (GetViewApplication() == this)
        SetViewApplication(nullptr);
    free(m_Table.Entries);
}

bool FakeViewApplication::IsTrackAssignmentValid(CEditorSong* song, int track)
{
    if (!song || track < 0 || track >= SONG_TRACKS)
        return false;
    const CEditorTrack& t = song->m_Tracks[track];
    return t.m_InstrumentId != -120 && t.m_PartIndex >= 0;
}

void FakeViewApplication::ShowLookUpTableDialog(bool show, int id, int part, int subPart)
{
    m_LutOpen = show;
    m_LutDialogs.push_back({show ? 1 : 0, id, part, subPart});
}

int FakeViewApplication::RunTrackEditor(CEditorSong*, CSubstitute* record, int mode, TRACK_EDITOR_RESULT* result)
{
    // Recorded before the script is consulted, so cancelled calls are seen too.
    m_EditorCalls.push_back({mode, record ? record->m_Track : -1, record ? record->m_SubTrack : -1});
    if (m_EditorAnswers.empty())
        return IDCANCEL;
    auto [answer, scripted] = m_EditorAnswers.front();
    m_EditorAnswers.pop_front();
    if (result)
        *result = scripted;
    return answer;
}

int FakeViewApplication::EditName(CString* text)
{
    if (m_NameAnswers.empty())
        return IDCANCEL;
    *text = m_NameAnswers.front().c_str();
    m_NameAnswers.pop_front();
    return IDOK;
}
