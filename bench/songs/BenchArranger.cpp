#include "bench/songs/BenchArranger.h"

#include "app/arranger/CInstrumentQL.h"
#include "app/instruments/Instruments.h"
#include "app/instruments/PartLut.h"
#include "app/midi/AppMidi.h"
#include "app/shared/ThreadMessages.h"
#include "tests/app/instruments/StandInThreads.h"
#include "tests/app/songs/FakeSongApplication.h"

// The header repeats the number, as it cannot include the arranger's headers; this stops the build
// if the two drift apart.
static_assert(BENCH_ARRANGER_ID == INSTRUMENT_QL_4M);

struct BenchWorkspaceApp::Parts {
    FakeSongApplication app;
    StandInPair threads;
    CInstrumentQL ql;
};

BenchWorkspaceApp::BenchWorkspaceApp() : m_Parts(std::make_unique<Parts>())
{
    LongMessageRingsReset();
    Parts& p = *m_Parts;
    FakeSongApplication& app = p.app;
    app.Install();
    p.threads.inBehaviour->inputAck = &app.m_InputAck;
    app.m_MakeOutput = [&p] { return p.threads.MakeOutput(); };
    app.m_MakeInput = [&p] { return p.threads.MakeInput(); };
    CInstrumentQL& ql = p.ql;
    ql.m_TypeId = INSTRUMENT_QL_4M;
    ql.m_MakerName = "Zorvan";
    ql.m_ModelName = "QL-4m";
    ql.AllocateParts(24, &app);
    ql.AssignRings();
    app.m_Instruments[INSTRUMENT_QL_4M] = &ql;
    app.m_Arrangers[INSTRUMENT_QL_4M] = &ql;
    app.m_Settings.GetInstrumentSettings(INSTRUMENT_QL_4M)->m_Enabled = 1;
    ql.StartMidiThreads(&app);
    ql.BindPortThreads(&app);
    // Parts 0 to 15 become song parts, 16 to 23 tone parts.
    for (int i = 0; i < 24; ++i) {
        CInstrumentPart* part = ql.m_Parts[i];
        part->m_Kind = i < 16 ? PART_KIND_SONG : PART_KIND_TONE;
        PartLutInitDefaults(part->GetPartLut(), 0, 0, part, false, true, &app);
        part->SetEnabled(true);
    }
}

BenchWorkspaceApp::~BenchWorkspaceApp()
{
    // The threads stop while application and arranger both still exist.
    Parts& p = *m_Parts;
    p.ql.StopMidiThreads(true, &p.app);
    p.app.m_Instruments.erase(INSTRUMENT_QL_4M);
    p.app.m_Arrangers.erase(INSTRUMENT_QL_4M);
}

CSongApplication* BenchWorkspaceApp::App()
{
    return &m_Parts->app;
}
