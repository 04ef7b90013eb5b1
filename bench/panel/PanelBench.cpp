// Full redraws of panel windows, offscreen, as the view paints its whole drawing area:
//   - BM_ModulePartPage: the sound module's part page with its 100 or so controls and its sound
//     list;
//   - BM_ArrangerSubpage: the QL-3's main subpage, a background picture of 2400 x 1600 with the
//     model badge, its effects section and its mixer strips;
//   - BM_ArrangerMainPage, BM_ArrangerMiscPage: a part's Main page (its sound list, selectors,
//     faders and knobs) and Misc page (its signal flow, covers and key range);
//   - BM_ArrangerSongMixer, BM_ArrangerEffects: subpages 5 (seventeen strips) and 6;
//   - BM_ArrangerStyles, BM_ArrangerPerformances, BM_ArrangerSetup: subpages 4 (the style grid and
//     its selectors), 7 (the performance grid) and 8 (the setup's 81 controls).
// Each at 100 % and 200 % zoom (the argument, in per cent); the goal is below 16 ms a redraw.
//   - BM_PageSwitch: the arranger's mixer subpage, a part's Main page and the effects subpage in
//     turn, each opened and drawn whole once (after a first round): with the picture caches' bounds (second argument 0)
//     and, as the reference, with their limits lifted (1). Counters: the resident memory the
//     pictures add at their peak and at the end (Peak_MiB, Held_MiB). Goal at 200 %: a switch below
//     100 ms within 40 MiB.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <memory>

#include <QApplication>
#include <QImage>

#include "app/arranger/ArrangerPages.h"
#include "app/arranger/CInstrumentQL.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/Instruments.h"
#include "app/instruments/ParameterMessage.h"
#include "app/instruments/SoundModule.h"
#include "app/midi/AppMidi.h"
#include "app/shared/CWorkspaceSettings.h"
#include "app/shared/ThreadMessages.h"
#include "app/ui/panel/CMiruvoDoc.h"
#include "app/ui/panel/CMiruvoView.h"
#include "app/ui/panel/CPanelWindows.h"
#include "app/ui/panel/PanelDrawing.h"
#include "bench/data/Rss.h"
#include "platform/gdi/CBitmapCache.h"
#include "platform/gdi/CBitmapData.h"
#include "platform/thread/Thread.h"
#include "platform/ui/CMDIFrameWndEx.h"
#include "platform/ui/CWinApp.h"
#include "tests/app/instruments/FakeInstrumentApplication.h"
#include "tests/app/instruments/ThreadHandshake.h"

namespace {

struct World {
    FakeInstrumentApplication app;
    CInstrument module;
    CInstrumentQL arranger;
    std::unique_ptr<CMDIFrameWndEx> frame;
    std::unique_ptr<CPanelWindows> windows;
};
World* g_World = nullptr;

bool StartThreads(CInstrument& instrument, int id)
{
    g_World->app.m_Settings.GetInstrumentSettings(id)->m_Enabled = 1;
    instrument.StartMidiThreads(&g_World->app);
    if (!instrument.GetInputThread())
        return false;
    if (!InitMidiThreads(instrument, id, false))
        return false;
    instrument.BindPortThreads(&g_World->app);
    return true;
}

CMiruvoView* Open(int zoom, int kind, int part, int id)
{
    World& world = *g_World;
    world.frame->CloseAllChildFrames();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    world.windows->SetZoom(zoom / 100.0);
    world.frame->resize(PanelScale(1200, zoom / 100.0) + 60, PanelScale(800, zoom / 100.0) + 120);
    PANEL_PAGE_TYPE page;
    PanelPageInit(&page);
    page.ViewKind = kind;
    page.Page = part;
    page.InstrumentId = id;
    CMiruvoDoc* document = world.windows->OpenInstrumentWindow(page);
    auto* view = document ? dynamic_cast<CMiruvoView*>(document->GetFirstView()) : nullptr;
    if (view)
        view->BindPage();
    QApplication::processEvents();
    return view;
}

// The panel windows' page of a view (the fake application answers the page of each).
bool ViewPage(CMiruvoView* view, PANEL_PAGE_TYPE* page)
{
    return g_World && g_World->windows && g_World->windows->GetViewPage(view, page);
}

void Redraw(benchmark::State& state, int kind, int part, int id)
{
    const int zoom = static_cast<int>(state.range(0));
    CMiruvoView* view = Open(zoom, kind, part, id);
    if (!view) {
        state.SkipWithError("no view");
        return;
    }
    QImage image(view->viewport()->size(), QImage::Format_RGB32);
    view->viewport()->render(&image);  // the scaled pictures are made once, before the measure
    for (auto _ : state) {
        view->viewport()->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["controls"] = view->GetSwitchCount() + view->GetDisplayCount() + view->GetKnobCount() +
                                 view->GetVerticalFaderCount() + view->GetHotSpotCount();
    state.counters["pixels"] = image.width() * image.height();
}

void BM_ModulePartPage(benchmark::State& state)
{
    Redraw(state, 2, 0, INSTRUMENT_SOUND_MODULE);
}

void BM_ArrangerSubpage(benchmark::State& state)
{
    Redraw(state, 4, 0, INSTRUMENT_QL_3);
}

void BM_ArrangerMainPage(benchmark::State& state)
{
    Redraw(state, 2, 1, INSTRUMENT_QL_3);
}

void BM_ArrangerMiscPage(benchmark::State& state)
{
    Redraw(state, 3, 1, INSTRUMENT_QL_3);
}

void BM_ArrangerSongMixer(benchmark::State& state)
{
    Redraw(state, 4, 5, INSTRUMENT_QL_3);
}

void BM_ArrangerEffects(benchmark::State& state)
{
    Redraw(state, 4, 6, INSTRUMENT_QL_3);
}

void BM_ArrangerStyles(benchmark::State& state)
{
    Redraw(state, 4, 4, INSTRUMENT_QL_3);
}

void BM_ArrangerPerformances(benchmark::State& state)
{
    Redraw(state, 4, 7, INSTRUMENT_QL_3);
}

void BM_ArrangerSetup(benchmark::State& state)
{
    Redraw(state, 4, 8, INSTRUMENT_QL_3);
}

// Drops every drawn picture and scaled copy: the last one used goes too, as a tiny picture takes
// its place under a bound of nothing and then goes itself.
void DropPictures()
{
    PanelClearScaledPictures();
    const size_t bound = CBitmapCache::Instance().SetBound(0);
    CBitmapData::FromRecipe(1, 1, 32, [] { return QImage(1, 1, QImage::Format_RGB32); })->Image();
    CBitmapCache::Instance().SetBound(bound);
}

void BM_PageSwitch(benchmark::State& state)
{
    struct Page {
        int kind, part;
    };
    static constexpr Page kPages[] = {{VIEW_KIND_INSTRUMENT_PAGE, ARRANGER_PAGE_MIXER},
                                      {VIEW_KIND_PART_MAIN, 1},
                                      {VIEW_KIND_INSTRUMENT_PAGE, ARRANGER_PAGE_EFFECTS}};
    const int zoom = static_cast<int>(state.range(0));
    const bool lifted = state.range(1) != 0;
    const size_t bound = CBitmapCache::Instance().SetBound(lifted ? SIZE_MAX : CBitmapCache::kDefaultBound);
    const size_t scaledBound = PanelSetScaledPicturesBound(lifted ? SIZE_MAX : kScaledPicturesBound);
    QImage image;
    auto show = [&](const Page& page) {
        CMiruvoView* view = Open(zoom, page.kind, page.part, INSTRUMENT_QL_3);
        if (!view)
            return false;
        if (image.size() != view->viewport()->size())
            image = QImage(view->viewport()->size(), QImage::Format_RGB32);
        view->viewport()->render(&image);
        benchmark::DoNotOptimize(image.constBits());
        return true;
    };
    // The memory before is that of a window at the zoom with no picture drawn. Each page is shown
    // once before the measure: the pictures of all three have been drawn.
    show(kPages[0]);
    DropPictures();
    const double before = ResidentMiB();
    ResetPeakResident();
    for (const Page& page : kPages)
        show(page);
    size_t next = 0;
    for (auto _ : state) {
        if (!show(kPages[next])) {
            state.SkipWithError("no view");
            break;
        }
        next = (next + 1) % std::size(kPages);
    }
    state.counters["Peak_MiB"] = PeakResidentMiB() - before;
    state.counters["Held_MiB"] = ResidentMiB() - before;
    DropPictures();
    CBitmapCache::Instance().SetBound(bound);
    PanelSetScaledPicturesBound(scaledBound);
}

BENCHMARK(BM_ModulePartPage)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArrangerSubpage)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArrangerMainPage)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArrangerMiscPage)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArrangerSongMixer)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArrangerEffects)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArrangerStyles)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArrangerPerformances)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArrangerSetup)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageSwitch)
    ->ArgNames({"zoom", "lifted"})
    ->Args({200, 0})
    ->Args({200, 1})
    ->Args({100, 0})
    ->Args({100, 1})
    ->Iterations(9)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    CWinApp app("VEXA");
    LongMessageRingsReset();
    auto world = std::make_unique<World>();
    g_World = world.get();
    world->app.Install();
    world->app.m_ViewPageOf = ViewPage;
    world->app.m_StartingUp = true;
    world->app.m_MakeInput = [] { return AfxBeginThread<CInputMIDI>(THREAD_PRIORITY_NORMAL); };
    world->app.m_MakeOutput = [] { return AfxBeginThread<COutputMIDI>(THREAD_PRIORITY_NORMAL); };
    world->app.m_Settings.m_OperationMode.store(6);
    world->app.m_Instruments[INSTRUMENT_SOUND_MODULE] = &world->module;
    world->app.m_Instruments[INSTRUMENT_QL_3] = &world->arranger;
    world->app.m_Arrangers[INSTRUMENT_QL_3] = &world->arranger;
    if (SoundModuleInitInstrument(&world->app) != 0)
        return 1;
    world->module.AssignRings();
    world->arranger.m_TypeId = INSTRUMENT_QL_3;
    if (!StartThreads(world->module, INSTRUMENT_SOUND_MODULE) || !StartThreads(world->arranger, INSTRUMENT_QL_3) ||
        world->arranger.InitModel(INSTRUMENT_QL_3, &world->app) != 0)
        return 1;
    for (int i = 0; i < world->arranger.m_PartCount; ++i) {
        CInstrumentPart* part = world->arranger.m_Parts[i];
        PartLutInitDefaults(part->GetPartLut(), 0, 0, part, false, true, &world->app);
        part->SetEnabled(true);
    }
    INSTRUMENT_SETTINGS* record = world->app.m_Settings.GetInstrumentSettings(INSTRUMENT_QL_3);
    int mode = 6;
    if (!record || world->arranger.ConfigureForOperationMode(&mode, true, false, record, &world->app) != 0)
        return 1;
    for (int i = 0; i < world->module.m_PartCount; ++i) {
        CInstrumentPart* part = world->module.m_Parts[i];
        PartLutInitDefaults(part->GetPartLut(), 0, 0, part, false, true, &world->app);
        part->SetEnabled(true);
    }
    world->frame = std::make_unique<CMDIFrameWndEx>();
    world->frame->show();
    world->windows = std::make_unique<CPanelWindows>(&world->app, world->frame.get());

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    world->frame->CloseAllChildFrames();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    world->windows.reset();
    world->frame.reset();
    world->module.StopMidiThreads(true, &world->app);
    world->arranger.StopMidiThreads(true, &world->app);
    g_World = nullptr;
    return 0;
}
