/*
 * Builds the arranger world the page tests run in and drives it. Start() connects the arranger
 * under test to a simulated peer over virtual ports; after that, tests open pages, click them,
 * read or write part values and collect what the peer received. Sent() depends on m_Seen, the
 * count of messages already handed out, which Start() resets together with the peer's trace.
 * Start() has to run before the other helpers that use the peer or the arranger's parts.
 */
#include "tests/app/ui/panel/ArrangerPagesSupport.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include <QApplication>
#include <QMenu>

#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/PartLut.h"
#include "app/shared/CWorkspaceSettings.h"
#include "tests/app/instruments/ThreadHandshake.h"

// Reads tokens parted by white space, each as a hexadecimal number: "F0 41" gives 240 and 65. A
// token that is no number makes std::stoi throw.
Bytes Hex(const std::string& text)
{
    Bytes bytes;
    std::istringstream in(text);
    std::string token;
    while (in >> token)
        bytes.push_back(static_cast<BYTE>(std::stoi(token, nullptr, 16)));
    return bytes;
}

std::string HexOf(const Bytes& bytes)
{
    std::string text;
    // Two digits and the string end fit in the cell.
    char cell[4];
    for (BYTE b : bytes) {
        std::snprintf(cell, sizeof cell, "%02X", b);
        if (!text.empty())
            text += ' ';
        text += cell;
    }
    return text;
}

void ArrangerPagesTest::SetUp()
{
    PanelTest::SetUp();
    // Looks at m_Windows at the time of each call, so the hook may be set before the windows
    // exist.
    m_App.m_ViewPageOf = [this](CMiruvoView* view, PANEL_PAGE_TYPE* page) {
        return m_Windows && m_Windows->GetViewPage(view, page);
    };
}

void ArrangerPagesTest::TearDown()
{
    PanelTest::TearDown();
    // The peer is closed after the base teardown. It is null if the test did not get as far as
    // creating it.
    if (m_QLPeer)
        m_QLPeer->Close();
    m_App.m_ViewPageOf = nullptr;
}

// The order matters: the peer's virtual ports exist before the devices are enumerated, the threads
// are ready before the ports are bound to them, and the parts have their default tables before the
// mode is configured. A failed ASSERT leaves just this routine, not the calling test.
void ArrangerPagesTest::Start(QLModel model, int mode)
{
    const int id = static_cast<int>(model);
    QLPeerSettings settings;
    settings.model = model;
    m_QLPeer = std::make_shared<CQLArrangerPeer>(settings);
    m_QLPeer->OpenVirtual(QLModelName(model));
    m_App.m_Devices.Enumerate(false);
    m_App.m_Settings.m_OperationMode.store(mode);

    m_Arranger.m_TypeId = static_cast<std::int16_t>(id);
    m_App.m_Arrangers[id] = &m_Arranger;
    m_App.m_Instruments[id] = &m_Arranger;
    m_App.m_ActiveArranger.store(&m_Arranger);
    INSTRUMENT_SETTINGS* record = m_App.m_Settings.GetInstrumentSettings(id);
    ASSERT_NE(nullptr, record);
    record->m_Enabled = 1;
    record->m_MidiInDeviceName = QLModelName(model);
    record->m_MidiOutDeviceName = QLModelName(model);

    m_App.m_StartingUp = true;
    m_Arranger.StartMidiThreads(&m_App);
    ASSERT_NE(nullptr, m_Arranger.GetInputThread());
    m_Prepared.push_back(&m_Arranger);
    ASSERT_TRUE(InitMidiThreads(m_Arranger, id, true));
    m_Arranger.BindPortThreads(&m_App);
    ASSERT_EQ(0, m_Arranger.InitModel(id, &m_App));
    for (int i = 0; i < m_Arranger.m_PartCount; ++i) {
        CInstrumentPart* part = m_Arranger.m_Parts[i];
        if (PART_LUT* lut = part->GetPartLut())
            PartLutInitDefaults(lut, 0, 0, part, false, true, &m_App);
        part->SetEnabled(true);
    }
    int requested = mode;
    ASSERT_EQ(0, m_Arranger.ConfigureForOperationMode(&requested, true, false, record, &m_App));
    m_Arranger.m_InDeviceAvailable.store(1);
    m_Arranger.m_OutDeviceAvailable.store(1);
    m_Arranger.m_ConnectionState.store(CONNECTION_CONNECTED);
    ASSERT_EQ(0, m_Arranger.OpenPorts(true, true, &m_App, &m_App.m_Settings, false));
    m_App.m_StartingUp = false;
    // Messages sent while starting are dropped here, so the first Sent() returns what the test
    // itself caused.
    m_QLPeer->ClearTrace();
    m_Seen = 0;
}

CMiruvoView* ArrangerPagesTest::Page(int kind, int part, int subPart)
{
    CMiruvoView* view = Open(kind, part, subPart, Id());
    if (view) {
        // The 1200 x 800 panel is scaled by the view's zoom; the added 80 and 140 pixels leave
        // room around it.
        m_Frame->resize(PanelScale(1200, view->GetZoom()) + 80, PanelScale(800, view->GetZoom()) + 140);
        QApplication::processEvents();
        Render(view);
    }
    return view;
}

QImage ArrangerPagesTest::Shot(CMiruvoView* view, const std::string& name)
{
    QApplication::processEvents();
    QImage image = Render(view);
    const char* folder = std::getenv("VEXA_SHOTS_DIR");
    if (folder && *folder)
        image.save(QString::fromUtf8(folder) + "/" + QString::fromStdString(name) + ".png");
    return image;
}

void ArrangerPagesTest::SetExtreme(const ArrangerExtreme& e)
{
    {
        auto data = m_Arranger.LockData();
        CArrangerControl& c = m_Arranger.m_Control;
        c.m_Tempo = e.tempo;
        c.m_SelectedIndex = e.selectedIndex;
        c.m_SelectedKind = e.selectedKind;
        c.m_PageFirstIndex = e.firstIndex;
        c.m_PageFirstKind = e.firstKind;
    }
    // Called after the data lock's scope has ended, unlike the fields above.
    m_Arranger.m_PerformanceLists.SetListNumber(e.listNumber);
}

void ArrangerPagesTest::ClickAllOver(CMiruvoView* view, int stepX, int stepY, int skipBelow, bool drawEach)
{
    for (int y = 30; y < 800 && y <= skipBelow; y += stepY) {
        for (int x = 20; x < 1200; x += stepX) {
            Click(view, x, y);
            if (QMenu* menu = view->GetOpenMenu())
                menu->close();
            if (drawEach)
                Render(view);
        }
    }
    Render(view);
    m_Frame->CloseAllChildFrames();
    // Closed windows are deleted by a deferred event; sending it now removes them before the next
    // page opens.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Waits in two steps: first for the arranger's jobs, then for a call posted to the output thread,
// which runs after what was queued there before it.
std::vector<Bytes> ArrangerPagesTest::Sent()
{
    EXPECT_TRUE(m_Arranger.WaitForJobs(60000));
    COutputMIDI* output = m_Arranger.GetOutputThread();
    if (output) {
        CEvent done{true, false};
        EXPECT_TRUE(PostThreadCall(output->m_nThreadID, [&done] { done.SetEvent(); }));
        EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(&done, 10000));
    }
    // What went out reaches the peer on the virtual back-end at once; give its thread a moment.
    m_QLPeer->WaitForTrace(m_Seen + 1, PeerDirection::Received, 200);
    const std::vector<Bytes> all = m_QLPeer->Received();
    // Returns the messages from m_Seen on: with 5 seen and 8 received, the last 3. The minimum
    // keeps the start inside the list should the trace have become shorter.
    std::vector<Bytes> fresh(all.begin() + static_cast<std::ptrdiff_t>(std::min(m_Seen, all.size())), all.end());
    m_Seen = all.size();
    return fresh;
}

// A negative subPart means the active sub-part. The result is -1 if the read stores nothing.
int ArrangerPagesTest::Value(int part, int entry, int subPart)
{
    CPanelValue value;
    value.BindPart(&m_Arranger, part, subPart >= 0 ? subPart : PANEL_SUBPART_ACTIVE, entry);
    int v = -1;
    value.Read(&v);
    return v;
}

void ArrangerPagesTest::SetValue(int part, int entry, int value, int subPart)
{
    CPanelValue binding;
    binding.BindPart(&m_Arranger, part, subPart >= 0 ? subPart : PANEL_SUBPART_ACTIVE, entry);
    binding.Write(value);
}
