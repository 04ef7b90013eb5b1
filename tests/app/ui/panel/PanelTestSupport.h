// The world of the panel tests: the instrument tests' fake application with the real MIDI threads,
// the sound module set up as start-up leaves it (sounds, sixteen parts on their channels, ports
// open) with a simulated Cantara-2 on the virtual back-end, a main window for the panel windows,
// and the mouse on a view in panel units.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/arranger/CInstrumentQL.h"
#include "app/instruments/Instruments.h"
#include "app/instruments/SoundModule.h"
#include "app/ui/panel/CMiruvoDoc.h"
#include "app/ui/panel/CMiruvoView.h"
#include "app/ui/panel/CPanelWindows.h"
#include "platform/ui/CColourTabWidget.h"
#include "platform/ui/CMDIChildWndEx.h"
#include "platform/ui/CMDIFrameWndEx.h"
#include "tests/app/arranger/FakeArrangerApplication.h"
#include "tests/peers/CCantaraPeer.h"
#include "tests/support/UiTestWorld.h"

using Bytes = std::vector<BYTE>;

class QAction;
class QMenu;

class PanelTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The sound module (id 0) with its Cantara-2 peer on "Cantara", threads and ports as start-up
    // leaves them.
    void PrepareModule();
    // A QL arranger of the id with 24 parts and threads (no ports), for pages that need one.
    void PrepareArranger(CInstrumentQL& arranger, int id);
    // Opens the window of a page and binds its view (the first paint's work).
    CMiruvoView* Open(int viewKind, int part, int subPart = -1, int id = INSTRUMENT_SOUND_MODULE);

    // The mouse at a panel point of the view (converted with its zoom and scroll position).
    QPoint WindowPoint(CMiruvoView* view, int x, int y) const;
    void Press(CMiruvoView* view, int x, int y);
    void Release(CMiruvoView* view, int x, int y);
    void Move(CMiruvoView* view, int x, int y);
    void Click(CMiruvoView* view, int x, int y);
    void PressAt(CMiruvoView* view, QPoint window);
    void ReleaseAt(CMiruvoView* view, QPoint window);

    // The action of an item of the menu (submenus searched), or null.
    static QAction* FindItem(QMenu* menu, const QString& text);
    // Waits until the module's output thread sent what was posted to it before, and the peer has
    // at least count received messages.
    void SyncOutput();
    bool WaitForPeer(size_t count);
    // The view drawn into an image of its drawing area.
    static QImage Render(CMiruvoView* view);
    // The part's table in the module's input thread.
    PART_LUT* Lut(int part);

    UiTestWorld m_World;
    FakeArrangerApplication m_App;
    CInstrument m_Module;
    CInstrumentQL m_Arranger;
    std::shared_ptr<CCantaraPeer> m_Peer;
    std::unique_ptr<CMDIFrameWndEx> m_Frame;
    std::unique_ptr<CPanelWindows> m_Windows;
    std::vector<CInstrument*> m_Prepared;
};
