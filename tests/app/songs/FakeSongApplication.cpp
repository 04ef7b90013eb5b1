/*
 * Stands in for the application so that song code can run without real dialogs or capture. A test
 * sets answers in public fields beforehand; each dialog method logs the request or counts the
 * call, then returns the scripted answer, and the test reads the logs afterwards. Task state and
 * capture kind are atomics, because the playback thread and the test may both touch them. User
 * instruments are found through one list of plain pointers, while those created here are also held
 * by an owning list.
 */
#include "tests/app/songs/FakeSongApplication.h"

#include "app/songs/CSubstitutionLists.h"
#include "platform/base/MessageBox.h"

// The hook runs first, so a state it sets is overwritten by the store that follows.
void FakeSongApplication::SetTaskState(int state)
{
    if (m_BeforeTaskChange)
        m_BeforeTaskChange();
    m_Task.store(state);
}

// The hook runs before the comparison and can make it fail: if the caller expects 2 and the hook
// stores 1, the state stays 1 and false comes back. The caller's expected value is a copy and is
// not updated.
bool FakeSongApplication::ExchangeTaskState(int expected, int desired)
{
    if (m_BeforeTaskChange)
        m_BeforeTaskChange();
    return m_Task.compare_exchange_strong(expected, desired);
}

bool FakeSongApplication::RunTrackRecordDialog(RECORD_TARGET* target)
{
    ++m_RecordDialogs;
    if (!m_RecordDialogAnswer)
        return false;
    target->DeviceName = "Keys";
    target->DeviceInstrumentId = -101;
    return true;
}

bool FakeSongApplication::StartRecordCapture(RECORD_TARGET*)
{
    // Counted before the failure check, so failed attempts are included.
    ++m_CaptureStarts;
    if (m_CaptureFails)
        return false;
    m_CaptureKind.store(CAPTURE_KIND_RECORD);
    return true;
}

void FakeSongApplication::StopRecordCapture()
{
    ++m_CaptureStops;
    m_CaptureKind.store(0);
}

bool FakeSongApplication::ChooseFile(bool open, const char* filter, const char* extension, const char* proposed,
                                     CString* path)
{
    m_FileRequests.push_back({open, filter ? filter : "", extension ? extension : "", proposed ? proposed : ""});
    if (m_Files.empty())
        return false;
    std::string chosen = m_Files.front();
    m_Files.pop_front();
    // An empty entry is used up and cancels this one dialog; later entries still answer later
    // calls.
    if (chosen.empty())
        return false;
    // The dialog appends the default extension to a name without one.
    const size_t slash = chosen.find_last_of('/');
    const size_t dot = chosen.find_last_of('.');
    // A dot before the last slash belongs to a folder: "/a.b/song" with "mid" becomes
    // "/a.b/song.mid", while "/a/song.stl" stays as it is.
    if (extension && *extension && (dot == std::string::npos || (slash != std::string::npos && dot < slash)))
        chosen += std::string(".") + extension;
    *path = chosen.c_str();
    return true;
}

int FakeSongApplication::ChooseInstrument(int* id)
{
    ++m_InstrumentDialogs;
    // Only -1000 cancels, since other negative numbers can be instrument ids.
    if (m_InstrumentChoice == -1000)
        return IDCANCEL;
    *id = m_InstrumentChoice;
    return IDOK;
}

int FakeSongApplication::ChooseTimeSignature(int* index)
{
    ++m_MeasureDialogs;
    if (m_MeasureChoice < 0)
        return IDCANCEL;
    *index = m_MeasureChoice;
    return IDOK;
}

int FakeSongApplication::SelectOperationMode(int mode, bool)
{
    // A refusal leaves both the settings and the player in their old mode.
    if (m_RefuseMode)
        return 1;
    m_Settings.m_OperationMode.store(mode);
    if (m_Player)
        m_Player->SetMode(mode);
    return 0;
}

void FakeSongApplication::RememberFolder(const char* path, int kind)
{
    m_Folders.emplace_back(path ? path : "", kind);
}

void FakeSongApplication::UpdateTrackPane(CEditorSong*, CEditorSong*, CEditorStyle*, int kind)
{
    m_TrackPaneKinds.push_back(kind);
}

std::vector<std::string> FakeSongApplication::BoxTexts() const
{
    std::vector<std::string> texts;
    for (const Box& box : Boxes())
        texts.push_back(box.text);
    return texts;
}


FakeSongApplication::FakeSongApplication()
{
    SubstitutionTableInit(&m_SubstitutionTable);
}

FakeSongApplication::~FakeSongApplication()
{
    SubstitutionTableFree(&m_SubstitutionTable);
}

CSoundBox* FakeSongApplication::FindUserInstrument(int id)
{
    // Id -120 finds nothing, even if a box carries it.
    for (CSoundBox* box : m_UserInstruments)
        if (box && box->GetId() == id && id != -120)
            return box;
    return nullptr;
}

CSoundBox* FakeSongApplication::AddUserInstrument()
{
    m_AddedUserInstruments.push_back(std::make_unique<CSoundBox>());
    // Growth of the owning vector moves the smart pointers, not the boxes, so this plain pointer
    // stays valid.
    m_UserInstruments.push_back(m_AddedUserInstruments.back().get());
    return m_UserInstruments.back();
}

CSoundBox* FakeSongApplication::GetUserInstrument(int index)
{
    return index >= 0 && index < static_cast<int>(m_UserInstruments.size()) ? m_UserInstruments[static_cast<size_t>(index)]
                                                                           : nullptr;
}

int FakeSongApplication::ChooseOriginalInstrument(CEditorSong*, CEditorSong*, int* id)
{
    // Logged before the answer can overwrite the id.
    m_OriginalOpened.push_back(*id);
    if (m_OriginalChoice == kCancel)
        return IDCANCEL;
    if (m_OriginalChoice != kKeep)
        *id = m_OriginalChoice;
    return IDOK;
}

int FakeSongApplication::ChooseStyleFreezeScope(int chordType, int variation, int division, STYLE_FREEZE_SCOPE* scope)
{
    m_FreezeOpened.push_back({chordType, variation, division});
    if (!m_FreezeAnswer)
        return IDCANCEL;
    *scope = m_FreezeScope;
    return IDOK;
}

int FakeSongApplication::RunStyleImportDialog(CEditorStyle* style, CSongMIDI* song, const char*)
{
    return m_ImportDialog ? m_ImportDialog(style, song) : IDCANCEL;
}

bool FakeSongApplication::EnsureStyleEditorMode(int arrangerId, bool* changed)
{
    m_StyleModeAsked.push_back(arrangerId);
    if (changed)
        *changed = m_StyleModeChanges;
    return m_StyleModeAnswer;
}

int FakeSongApplication::RunSoundSubstitution(CSubstitute* substitute, CSubstitutionLists* lists, bool showContinue,
                                              int* soundId, bool* continueAll)
{
    m_SubstitutionShowContinue.push_back(showContinue);
    std::vector<int> shown;
    // Copied before the dialog callback and the clearing below can change the lists. Lists {5},
    // {}, {7}, {} are logged as 5, -2, -2, 7, -2; a null pointer logs an empty entry.
    for (int n = 1; n <= SUBSTITUTION_LISTS && lists; ++n) {
        if (n > 1)
            shown.push_back(-2);
        for (int value : lists->GetList(n))
            shown.push_back(value);
    }
    m_SubstitutionLists.push_back(shown);
    const int chosen = m_SubstitutionDialog ? m_SubstitutionDialog(substitute, lists) : -1;
    if (lists)
        lists->Clear();
    if (soundId)
        *soundId = chosen;
    if (continueAll)
        *continueAll = m_SubstitutionContinue;
    // Id 0 counts as a choice; a negative one returns 2.
    return chosen >= 0 ? 1 : 2;
}
