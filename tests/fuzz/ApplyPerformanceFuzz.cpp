// Applies any 1,800 bytes as a performance record (as *.ups files bring them) to a QL-4m model whose
// part tables live in an input-thread object that is never started; the application answers at
// once and keeps no records.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "app/arranger/CArrangerApplication.h"
#include "app/arranger/CInstrumentQL.h"
#include "app/arranger/CPerformanceList.h"
#include "app/instruments/CInputMIDI.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/PartLut.h"
#include "app/shared/CWorkspaceSettings.h"
#include "platform/base/Log.h"
#include "platform/base/MessageBox.h"
#include "tests/app/instruments/FakeInstrumentApplication.h"
#include "tests/fuzz/QuietLog.h"

namespace {

class QuietApplication : public FakeInstrumentApplication, public CArrangerApplication {
public:
    CInstrumentApplication* Instruments() override { return this; }
    int ShowMessageBox(const char*, UINT style) override { return MessageBoxDefaultAnswer(style); }
    void RefreshViews(int, int, int) override {}
    void NotifyPartChanged(int, int) override {}
    void InvalidateArrangerElements(int, int, int) override {}
    bool SaveSettings() override { return true; }
};

// Lives as long as the process.
struct World {
    QuietApplication app;
    CInstrumentQL arranger;
    CInputMIDI input;
    CPerformanceList list;

    World()
    {
        app.Install();
        app.m_Settings.m_OperationMode.store(1);
        app.m_Settings.GetInstrumentSettings(INSTRUMENT_QL_4M)->m_Enabled = 1;
        app.m_Arrangers[INSTRUMENT_QL_4M] = &arranger;
        app.m_Instruments[INSTRUMENT_QL_4M] = &arranger;
        if (arranger.InitModel(INSTRUMENT_QL_4M, &app) != 0)
            std::abort();
        input.BindInstrument(&arranger);
        arranger.SetInputThread(&input);
        for (int p = 0; p < arranger.m_PartCount; ++p) {
            PART_LUT* lut = input.GetPartLut(p);
            arranger.m_Parts[p]->SetPartLut(lut);
            PartLutInitDefaults(lut, 0, 0, arranger.m_Parts[p], false, true, &app);
        }
        arranger.InitPerformanceRecordFormat(&list, &app);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    QuietLog();
    static World* world = new World();
    QL_PERFORMANCE record{};
    std::memcpy(record.Bytes, data, size < sizeof(record.Bytes) ? size : sizeof(record.Bytes));
    CPerformanceList& list = world->list;
    list.Clear(&world->arranger);
    world->arranger.InitPerformanceRecordFormat(&list, &world->app);
    if (list.InsertPerformance("Fuzz", &record, nullptr, nullptr, INSERT_AT_TAIL, 0, &world->app) < 0)
        return 0;
    world->arranger.ApplyPerformance(&list, 0, &world->app, size % 2 == 0);
    // The model stays within its ranges where the views index with it.
    auto lock = world->arranger.LockData();
    const CArrangerControl& control = world->arranger.m_Control;
    if (control.m_ArrangerMode < -1 || control.m_ArrangerMode >= ARRANGER_MODE_NAMES)
        std::abort();
    return 0;
}
