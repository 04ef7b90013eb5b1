// Helpers of the frame tests: a scripted stand-in for the application object, screenshots, event
// processing.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>

#include "app/midi/MidiPortTypes.h"
#include "app/shared/CWorkspaceSettings.h"
#include "app/ui/frame/CFrameApplication.h"
#include "suite/CTrackMIDI.h"

class QWidget;
class CMainFrame;

// An application with two instruments (1 "Zorvan" "QL-4m", 3 "Zorvan" "QL-6"), operation mode 4
// named "Live with Arranger", version 2.7 build 113; it records the calls it gets and answers as
// its members say. More instruments can be added (AddInstrument).
class FakeFrameApplication : public CFrameApplication {
public:
    struct Instrument {
        int id = 0;  // first: FindInstrument hands out its address
        std::string family;
        std::string model;
        DWORD colour = 0;
        bool hasColour = true;
        std::unique_ptr<MONITOR_STATE_TYPE> monitor;
        DWORD inThread = 0;
        DWORD outThread = 0;
        bool arranger = false;
        std::set<int> styleChannels;
        std::set<int> performanceChannels;
        std::map<int, std::string> sounds;  // program | msb << 8 | lsb << 16
        std::map<int, std::string> styles;  // msb << 8 | lsb
    };

    FakeFrameApplication();
    ~FakeFrameApplication() override { SetFrameApplication(nullptr); }

    Instrument& AddInstrument(int id, const char* family, const char* model, DWORD colour);
    Instrument* Find(int id);

    void UpdateProgressDialog(int position, int total, bool pictureOnly) override;
    bool IsModelPortPresent(int instrumentId) override;
    bool EditInstrumentPorts(int instrumentId) override;
    CInstrument* FindInstrument(int instrumentId) override;
    void GetInstrumentNames(const CInstrument* instrument, CString* longName, CString* modelName) override;
    int GetOperationMode() override { return m_Mode; }
    CString GetOperationModeName(int mode) override;
    void GetVersion(int* major, int* minor, int* build) override;

    CWorkspaceSettings& GetSettings() override { return m_Settings; }
    void GetDisplayScale(float* x, float* y) override;
    int GetTaskState() override { return m_TaskState; }
    bool AskDiscardChanges(bool performanceListManager, bool songAndStyle, bool arrangerLists) override;
    void PrepareExit() override;
    void UpdateStatusPanes(bool monitor) override;
    bool GetCurrentStyleElement(int* division, int* variation, int* chordType) override;
    void SetPaneViews(CPartView* partView, CTrackView* trackView, CTableView* tableView) override;
    bool GetInstrumentNamesById(int instrumentId, CString* familyName, CString* modelName) override;
    bool GetInstrumentBaseColour(int instrumentId, DWORD* colour) override;
    MONITOR_STATE_TYPE* GetMonitorState(int instrumentId) override;
    DWORD GetMidiThreadId(int instrumentId, bool output) override;
    bool GetSoundName(int instrumentId, int program, int bankMsb, int bankLsb, CString* name) override;
    bool IsArranger(int instrumentId) override;
    bool IsStyleControlChannel(int instrumentId, int channel) override;
    bool IsPerformanceChannel(int instrumentId, int channel) override;
    bool GetStyleNameByBank(int instrumentId, int bankMsb, int bankLsb, CString* name) override;
    DWORD GetMonitorTimeBase() override { return m_TimeBase; }
    bool SaveRecording(int instrumentId, bool merge, bool ask, char format, CTrackMIDI* track) override;

    std::vector<std::string> m_Calls;
    bool m_PortsPresent = true;
    bool m_PortsConfirmed = false;
    int m_Mode = 4;
    int m_TaskState = 1;
    float m_ScaleX = 1.0f;
    float m_ScaleY = 1.0f;
    bool m_DiscardAnswer = true;
    // The current style element; none while m_StyleLoaded is false.
    bool m_StyleLoaded = false;
    int m_Division = 1;
    int m_Variation = 0;
    int m_ChordType = 0;
    DWORD m_TimeBase = 0;
    CWorkspaceSettings m_Settings;
    CPartView* m_PartView = nullptr;
    CTrackView* m_TrackView = nullptr;
    CTableView* m_TableView = nullptr;
    // What the last SaveRecording got.
    int m_SavedId = 0;
    char m_SavedFormat = 0;
    bool m_SavedMerge = true;
    bool m_SavedAsk = false;
    CTrackMIDI m_SavedTrack;

private:
    std::map<int, Instrument> m_Instruments;
};

// Writes the widget as it looks to screenshots/<name>.png under the test's build folder; returns
// the picture.
QImage SaveScreenshot(QWidget* widget, const char* name);

// Processes events until the condition holds or the time has passed.
template <class Condition>
bool ProcessUntil(Condition condition, int milliseconds = 1000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < milliseconds)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
}

// Counts pixels of exactly the colour inside the area, or (tolerance) of a colour whose channels
// differ from it by at most tolerance: the cores of antialiased text.
int CountPixels(const QImage& image, QRgb colour, const QRect& area, int tolerance = 0);

// A main window made as start-up makes it (LoadFrame, InitPaneLayout, ShowToolbars, the combos),
// shown unless asked otherwise; it is the program's main window while it lives.
struct MainFrameUnderTest {
    explicit MainFrameUnderTest(bool show = true);
    ~MainFrameUnderTest();

    std::unique_ptr<CMainFrame> frame;
    bool ok = false;
};
