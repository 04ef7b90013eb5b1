/*
 * Implements the scripted application, the pixel counter and the main window holder that the frame
 * tests share. The fake registers itself with SetFrameApplication, keeps its instruments in a map
 * by id and answers from them and from its public members, which a test sets beforehand. Many of
 * its methods also add a short text to m_Calls, so a test can check which calls came and in what
 * order. MainFrameUnderTest builds a real main frame and takes it down again.
 */
#include "tests/app/ui/frame/FrameTestSupport.h"

#include <cstdlib>

#include <QWidget>

#include "app/midi/RecordResets.h"
#include "app/shared/OperationMode.h"
#include "app/ui/frame/CMainFrame.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/ui/CWinApp.h"
#include "tests/support/Screenshot.h"
#include "tests/support/UiTestApp.h"

FakeFrameApplication::FakeFrameApplication()
{
    AddInstrument(1, "Zorvan", "QL-4m", RGB(0, 90, 200));
    AddInstrument(3, "Zorvan", "QL-6", RGB(170, 40, 40));
    m_Settings.m_ToolbarsDisplay = 1;
    SetFrameApplication(this);
}

// Makes the instrument, or changes the one that has this id already: names, colour and monitor
// state are replaced, while sounds, styles and channels stay. The old monitor state is freed then,
// so pointers from GetMonitorState end with it. The returned reference stays valid when more are
// added, as map nodes do not move.
FakeFrameApplication::Instrument& FakeFrameApplication::AddInstrument(int id, const char* family, const char* model,
                                                                      DWORD colour)
{
    Instrument& record = m_Instruments[id];
    record.id = id;
    record.family = family;
    record.model = model;
    record.colour = colour;
    record.monitor = std::make_unique<MONITOR_STATE_TYPE>();
    MonitorStateInit(record.monitor.get());
    // Set after the initialisation, so these values hold whatever it wrote.
    record.monitor->instrumentId = id;
    record.monitor->forwardClock = 0;
    record.monitor->forwardActiveSensing = 0;
    return record;
}

FakeFrameApplication::Instrument* FakeFrameApplication::Find(int id)
{
    auto found = m_Instruments.find(id);
    return found == m_Instruments.end() ? nullptr : &found->second;
}

void FakeFrameApplication::UpdateProgressDialog(int position, int total, bool pictureOnly)
{
    m_Calls.push_back("progress " + std::to_string(position) + " " + std::to_string(total) + " " +
                      (pictureOnly ? "picture" : "bar"));
}

bool FakeFrameApplication::IsModelPortPresent(int instrumentId)
{
    m_Calls.push_back("present " + std::to_string(instrumentId));
    return m_PortsPresent;
}

bool FakeFrameApplication::EditInstrumentPorts(int instrumentId)
{
    m_Calls.push_back("edit " + std::to_string(instrumentId));
    return m_PortsConfirmed;
}

// The pointer is a handle, not a real CInstrument: it points to the id in the record. It may only
// go back to GetInstrumentNames, which reads the id through it and therefore needs a non-null
// handle.
CInstrument* FakeFrameApplication::FindInstrument(int instrumentId)
{
    Instrument* record = Find(instrumentId);
    return record ? reinterpret_cast<CInstrument*>(&record->id) : nullptr;
}

void FakeFrameApplication::GetInstrumentNames(const CInstrument* instrument, CString* longName, CString* modelName)
{
    int id = *reinterpret_cast<const int*>(instrument);
    GetInstrumentNamesById(id, longName, modelName);
}

// Mode 4 is answered before the table is asked. The validity check keeps other numbers from
// indexing outside the table; they become "Other".
CString FakeFrameApplication::GetOperationModeName(int mode)
{
    if (mode == 4)
        return "Live with Arranger";
    return IsValidOperationMode(mode) ? CString(OperationModeTable[mode].Name) : CString("Other");
}

void FakeFrameApplication::GetVersion(int* major, int* minor, int* build)
{
    *major = 2;
    *minor = 7;
    *build = 113;
}

void FakeFrameApplication::GetDisplayScale(float* x, float* y)
{
    *x = m_ScaleX;
    *y = m_ScaleY;
}

bool FakeFrameApplication::AskDiscardChanges(bool performanceListManager, bool songAndStyle, bool arrangerLists)
{
    // The three digits follow the parameters: true, false, true is recorded as "discard 101".
    m_Calls.push_back(std::string("discard ") + (performanceListManager ? "1" : "0") + (songAndStyle ? "1" : "0") +
                      (arrangerLists ? "1" : "0"));
    return m_DiscardAnswer;
}

void FakeFrameApplication::PrepareExit()
{
    m_Calls.push_back("prepare exit");
}

void FakeFrameApplication::UpdateStatusPanes(bool monitor)
{
    m_Calls.push_back(std::string("status panes ") + (monitor ? "monitor" : "messages"));
}

// Without a loaded style the three outputs are left untouched.
bool FakeFrameApplication::GetCurrentStyleElement(int* division, int* variation, int* chordType)
{
    if (!m_StyleLoaded)
        return false;
    *division = m_Division;
    *variation = m_Variation;
    *chordType = m_ChordType;
    return true;
}

void FakeFrameApplication::SetPaneViews(CPartView* partView, CTrackView* trackView, CTableView* tableView)
{
    m_PartView = partView;
    m_TrackView = trackView;
    m_TableView = tableView;
}

// Either output may be null. An unknown id returns false but still empties the names, so callers
// never keep old text.
bool FakeFrameApplication::GetInstrumentNamesById(int instrumentId, CString* familyName, CString* modelName)
{
    Instrument* record = Find(instrumentId);
    if (familyName)
        *familyName = record ? record->family.c_str() : "";
    if (modelName)
        *modelName = record ? record->model.c_str() : "";
    return record != nullptr;
}

bool FakeFrameApplication::GetInstrumentBaseColour(int instrumentId, DWORD* colour)
{
    Instrument* record = Find(instrumentId);
    if (!record || !record->hasColour)
        return false;
    *colour = record->colour;
    return true;
}

MONITOR_STATE_TYPE* FakeFrameApplication::GetMonitorState(int instrumentId)
{
    Instrument* record = Find(instrumentId);
    return record ? record->monitor.get() : nullptr;
}

DWORD FakeFrameApplication::GetMidiThreadId(int instrumentId, bool output)
{
    Instrument* record = Find(instrumentId);
    if (!record)
        return 0;
    return output ? record->outThread : record->inThread;
}

bool FakeFrameApplication::GetSoundName(int instrumentId, int program, int bankMsb, int bankLsb, CString* name)
{
    Instrument* record = Find(instrumentId);
    if (!record)
        return false;
    // Program 5 with bank MSB 0x57 and LSB 0x40 has the key 0x405705. A test must fill sounds with
    // keys built the same way.
    auto found = record->sounds.find(program | bankMsb << 8 | bankLsb << 16);
    if (found == record->sounds.end())
        return false;
    *name = found->second.c_str();
    return true;
}

bool FakeFrameApplication::IsArranger(int instrumentId)
{
    Instrument* record = Find(instrumentId);
    return record && record->arranger;
}

bool FakeFrameApplication::IsStyleControlChannel(int instrumentId, int channel)
{
    Instrument* record = Find(instrumentId);
    return record && record->styleChannels.count(channel) > 0;
}

bool FakeFrameApplication::IsPerformanceChannel(int instrumentId, int channel)
{
    Instrument* record = Find(instrumentId);
    return record && record->performanceChannels.count(channel) > 0;
}

bool FakeFrameApplication::GetStyleNameByBank(int instrumentId, int bankMsb, int bankLsb, CString* name)
{
    Instrument* record = Find(instrumentId);
    if (!record)
        return false;
    // Unlike the sound key, this one has the LSB lowest: MSB 2 and LSB 3 give 515.
    auto found = record->styles.find(bankMsb << 8 | bankLsb);
    if (found == record->styles.end())
        return false;
    *name = found->second.c_str();
    return true;
}

// Reports success without writing a file. The track is taken over by assignment, so a test can
// look at it after the call; a null track leaves an empty one, not that of an earlier call.
bool FakeFrameApplication::SaveRecording(int instrumentId, bool merge, bool ask, char format, CTrackMIDI* track)
{
    m_Calls.push_back(std::string("save ") + format);
    m_SavedId = instrumentId;
    m_SavedMerge = merge;
    m_SavedAsk = ask;
    m_SavedFormat = format;
    m_SavedTrack = track ? *track : CTrackMIDI();
    return true;
}

QImage SaveScreenshot(QWidget* widget, const char* name)
{
    return GrabWindow(widget, name);
}

int CountPixels(const QImage& image, QRgb colour, const QRect& area, int tolerance)
{
    int count = 0;
    // Clipping keeps pixel() inside the picture. An area wholly outside gives an empty rectangle,
    // and the loops then count 0.
    QRect clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            QRgb p = image.pixel(x, y);
            count += std::abs(qRed(p) - qRed(colour)) <= tolerance && std::abs(qGreen(p) - qGreen(colour)) <= tolerance &&
                     std::abs(qBlue(p) - qBlue(colour)) <= tolerance;
        }
    }
    return count;
}

MainFrameUnderTest::MainFrameUnderTest(bool show) : frame(std::make_unique<CMainFrame>())
{
    // A failed load does not stop the set-up; a test has to look at ok.
    ok = frame->LoadFrame() != FALSE;
    frame->InitPaneLayout();
    frame->ShowToolbars();
    frame->OnRefreshToolbarCombos();
    if (show)
        frame->show();
    // Set before the events run, so their handlers already find the main window.
    TestApp()->m_pMainWnd = frame.get();
    QApplication::processEvents();
}

MainFrameUnderTest::~MainFrameUnderTest()
{
    // Cleared before the frame is destroyed, so nothing finds a dying window through it.
    TestApp()->m_pMainWnd = nullptr;
    frame.reset();
    QApplication::processEvents();
}
