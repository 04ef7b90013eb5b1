/*
 * Builds the surroundings of a panel test: an application that makes real MIDI threads, a shown
 * frame with panel windows and, on request, a sound module joined to a virtual peer, or arrangers.
 * PrepareModule and PrepareArranger record what they start in m_Prepared, from which TearDown
 * stops the threads. Open yields the view that the mouse methods and Render work on. A test that
 * checks sent MIDI goes through WaitForPeer, which first lets the output thread catch up.
 */
#include "tests/app/ui/panel/PanelTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

#include "app/midi/AppMidi.h"
#include "app/shared/CWorkspaceSettings.h"
#include "app/shared/ThreadMessages.h"
#include "app/ui/panel/PanelDrawing.h"
#include "platform/thread/Thread.h"
#include "tests/app/instruments/ThreadHandshake.h"
#include "tests/app/ui/panel/PanelMouse.h"

void PanelTest::SetUp()
{
    LongMessageRingsReset();
    m_App.Install();
    m_App.m_StartingUp = true;  // no questions while parts are set up
    m_App.m_MakeInput = [] { return AfxBeginThread<CInputMIDI>(THREAD_PRIORITY_NORMAL); };
    m_App.m_MakeOutput = [] { return AfxBeginThread<COutputMIDI>(THREAD_PRIORITY_NORMAL); };
    m_App.m_Instruments[INSTRUMENT_SOUND_MODULE] = &m_Module;
    m_Frame = std::make_unique<CMDIFrameWndEx>();
    m_Frame->resize(1400, 1000);
    m_Frame->show();
    m_Windows = std::make_unique<CPanelWindows>(&m_App, m_Frame.get());
}

void PanelTest::TearDown()
{
    // The repeating view is found through a static, so its repeat must end while the view still
    // exists.
    if (CMiruvoView* repeating = CMiruvoView::RepeatView())
        repeating->StopRepeat();
    m_Frame->CloseAllChildFrames();
    // No event loop runs here to carry out deferred deletes; sending them by hand destroys what
    // waits for deletion before m_Windows and the frame go.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_Windows.reset();
    m_Frame.reset();
    for (CInstrument* instrument : m_Prepared)
        instrument->StopMidiThreads(true, &m_App);
    // Null unless PrepareModule ran; closed only after the threads that use its ports were told to
    // stop.
    if (m_Peer)
        m_Peer->Close();
}

// A failed ASSERT leaves only this method, not the test that called it, and m_StartingUp then
// stays true.
void PanelTest::PrepareModule()
{
    // The virtual port must exist before Enumerate, and its name must equal the device names set
    // in the record below.
    m_Peer = std::make_shared<CCantaraPeer>();
    m_Peer->OpenVirtual("Cantara");
    m_App.m_Devices.Enumerate(false);
    ASSERT_EQ(0, SoundModuleInitInstrument(&m_App));
    m_Module.AssignRings();
    INSTRUMENT_SETTINGS* record = m_App.m_Settings.GetInstrumentSettings(INSTRUMENT_SOUND_MODULE);
    ASSERT_NE(nullptr, record);
    record->m_Enabled = 1;
    record->m_MidiInDeviceName = "Cantara";
    record->m_MidiOutDeviceName = "Cantara";
    m_Module.StartMidiThreads(&m_App);
    ASSERT_NE(nullptr, m_Module.GetInputThread());
    m_Prepared.push_back(&m_Module);
    ASSERT_TRUE(InitMidiThreads(m_Module, INSTRUMENT_SOUND_MODULE, true));
    m_Module.BindPortThreads(&m_App);
    for (int i = 0; i < m_Module.m_PartCount; ++i) {
        CInstrumentPart* part = m_Module.m_Parts[i];
        PART_LUT* lut = part->GetPartLut();
        ASSERT_NE(nullptr, lut);
        PartLutInitDefaults(lut, 0, i == 9 ? 1 : 0, part, false, true, &m_App);
        {
            // Written after the defaults so that these values stand: part 3 gets channel value 3.
            // The braces release the lock before SetEnabled.
            CPartLutLock lock(lut);
            lut->DefaultSubPart.DefinedValues[PART_PARAMETER_CONTROLLER_MODE] = 0;
            lut->DefaultSubPart.DefinedValues[PART_PARAMETER_CHANNEL_SONG] = static_cast<BYTE>(i);
        }
        part->SetEnabled(true);
    }
    for (int channel = 0; channel < 16; ++channel)
        m_Module.m_ChannelInUse[channel] = 1;
    m_Module.BuildChannelPartMap(-1);
    m_Module.m_InDeviceAvailable.store(1);
    m_Module.m_OutDeviceAvailable.store(1);
    m_Module.m_ConnectionState.store(CONNECTION_CONNECTED);
    ASSERT_EQ(0, m_Module.OpenPorts(true, true, &m_App, &m_App.m_Settings, false));
    m_App.m_StartingUp = false;
}

// Only pointers to the arranger are kept, and TearDown still uses them, so it must outlive the
// test body.
void PanelTest::PrepareArranger(CInstrumentQL& arranger, int id)
{
    arranger.m_TypeId = static_cast<std::int16_t>(id);
    m_App.m_Arrangers[id] = &arranger;
    m_App.m_Instruments[id] = &arranger;
    INSTRUMENT_SETTINGS* record = m_App.m_Settings.GetInstrumentSettings(id);
    ASSERT_NE(nullptr, record);
    record->m_Enabled = 1;
    arranger.StartMidiThreads(&m_App);
    m_Prepared.push_back(&arranger);
    arranger.BindPortThreads(&m_App);
    // Restored afterwards because the flag is true before PrepareModule and false after it.
    const bool starting = m_App.m_StartingUp;
    m_App.m_StartingUp = true;
    ASSERT_EQ(0, arranger.InitModel(id, &m_App));
    m_App.m_StartingUp = starting;
    for (int i = 0; i < arranger.m_PartCount; ++i) {
        CInstrumentPart* part = arranger.m_Parts[i];
        if (PART_LUT* lut = part->GetPartLut())
            PartLutInitDefaults(lut, 0, 0, part, false, true, &m_App);
        part->SetEnabled(true);
    }
}

CMiruvoView* PanelTest::Open(int viewKind, int part, int subPart, int id)
{
    PANEL_PAGE_TYPE page;
    PanelPageInit(&page);
    page.ViewKind = viewKind;
    page.Page = part;
    page.SubPart = subPart;
    page.InstrumentId = id;
    CMiruvoDoc* document = m_Windows->OpenInstrumentWindow(page);
    if (!document)
        return nullptr;
    auto* view = dynamic_cast<CMiruvoView*>(document->GetFirstView());
    if (view)
        view->BindPage();
    return view;
}

// Scales first, then subtracts the scroll: if x scales to 200 and the scroll is 30, the result is
// 170.
QPoint PanelTest::WindowPoint(CMiruvoView* view, int x, int y) const
{
    return PanelWindowPoint(view, x, y);
}

void PanelTest::PressAt(CMiruvoView* view, QPoint window)
{
    PanelPressAt(view, window);
}

void PanelTest::ReleaseAt(CMiruvoView* view, QPoint window)
{
    PanelReleaseAt(view, window);
}

void PanelTest::Press(CMiruvoView* view, int x, int y)
{
    PanelPress(view, x, y);
}

void PanelTest::Release(CMiruvoView* view, int x, int y)
{
    PanelRelease(view, x, y);
}

// The event reports the left button as held, so this is a drag step.
void PanelTest::Move(CMiruvoView* view, int x, int y)
{
    PanelMove(view, x, y);
}

void PanelTest::Click(CMiruvoView* view, int x, int y)
{
    PanelClick(view, x, y);
}

// Searches depth first; an item that opens a submenu is never matched by its own text.
QAction* PanelTest::FindItem(QMenu* menu, const QString& text)
{
    return PanelMenuItem(menu, text);
}

void PanelTest::SyncOutput()
{
    // Reset before posting, or a signal left from an earlier call would end the wait at once.
    m_Module.GetEvent(EVENT_SPARE)->ResetEvent();
    COutputMIDI* output = m_Module.GetOutputThread();
    ASSERT_NE(nullptr, output);
    CEvent* done = m_Module.GetEvent(EVENT_SPARE);
    ASSERT_TRUE(PostThreadCall(output->m_nThreadID, [done] { done->SetEvent(); }));
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(done, 10000));
}

bool PanelTest::WaitForPeer(size_t count)
{
    SyncOutput();
    return m_Peer->WaitForTrace(count, PeerDirection::Received, 10000);
}

QImage PanelTest::Render(CMiruvoView* view)
{
    QImage image(view->viewport()->size(), QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so whatever the view leaves unpainted would differ
    // between runs.
    image.fill(Qt::black);
    view->viewport()->render(&image);
    return image;
}

// Null until the module's input thread exists.
PART_LUT* PanelTest::Lut(int part)
{
    CInputMIDI* input = m_Module.GetInputThread();
    return input ? input->GetPartLut(part) : nullptr;
}
