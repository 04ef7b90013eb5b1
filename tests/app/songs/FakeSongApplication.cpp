#include "tests/app/songs/FakeSongApplication.h"

#include "platform/base/MessageBox.h"

void FakeSongApplication::SetTaskState(int state)
{
    if (m_BeforeTaskChange)
        m_BeforeTaskChange();
    m_Task.store(state);
}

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

void FakeSongApplication::StartRecordCapture(RECORD_TARGET*)
{
    ++m_CaptureStarts;
    m_CaptureKind.store(CAPTURE_KIND_RECORD);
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
    if (chosen.empty())
        return false;
    // The dialog appends the default extension to a name without one.
    const size_t slash = chosen.find_last_of('/');
    const size_t dot = chosen.find_last_of('.');
    if (extension && *extension && (dot == std::string::npos || (slash != std::string::npos && dot < slash)))
        chosen += std::string(".") + extension;
    *path = chosen.c_str();
    return true;
}

int FakeSongApplication::ChooseInstrument(int* id)
{
    ++m_InstrumentDialogs;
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

