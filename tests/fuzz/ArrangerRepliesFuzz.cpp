// Evaluates any bytes as a reply of the QL arranger (the bytes after F0) on a QL-4m model with its
// part tables, the processing thread running; the application's windows and dialogs answer at
// once and keep no records.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "app/arranger/CArrangerApplication.h"
#include "app/arranger/CInstrumentQL.h"
#include "app/arranger/CProcessZorvanQL.h"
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
    void AddTransferLogLine(const char*) override {}
    bool SaveSettings() override { return true; }
    int ShowExternalStyleNotice(int, bool* dontShowAgain) override
    {
        *dontShowAgain = false;
        return IDOK;
    }
    int ShowExternalStyleReminder(int, const char*, const char*, bool* remember) override
    {
        *remember = false;
        return 2;
    }
};

// Lives as long as the process: the thread and the model are never torn down.
struct World {
    QuietApplication app;
    CInstrumentQL arranger;
    PART_LUT tables[24];

    World()
    {
        app.Install();
        app.m_Settings.m_OperationMode.store(1);
        app.m_Settings.GetInstrumentSettings(INSTRUMENT_QL_4M)->m_Enabled = 1;
        app.m_Arrangers[INSTRUMENT_QL_4M] = &arranger;
        app.m_Instruments[INSTRUMENT_QL_4M] = &arranger;
        if (arranger.InitModel(INSTRUMENT_QL_4M, &app) != 0)
            std::abort();
        for (int p = 0; p < arranger.m_PartCount; ++p) {
            arranger.m_Parts[p]->SetPartLut(&tables[p]);
            PartLutInitDefaults(&tables[p], 0, 0, arranger.m_Parts[p], false, true, &app);
        }
        // Two parts with sub-tables, whose values go through the (absent) input thread.
        PartLutAllocSubParts(&tables[16], 2);
        PartLutAllocSubParts(&tables[3], 1);
        arranger.StartProcessThread(&app);
        if (!arranger.GetProcessingThread())
            std::abort();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    QuietLog();
    static World* world = new World();
    if (size > 512)
        return 0;
    // An exact-size copy, so that a read behind the reply is caught.
    std::unique_ptr<BYTE[]> reply(new BYTE[size ? size : 1]);
    std::memcpy(reply.get(), data, size);
    CProcessZorvanQL* thread = world->arranger.GetProcessingThread();
    thread->m_CountPerformances.store(size % 2 == 0);
    thread->EvaluateSysExReply(reply.get(), static_cast<int>(size));
    CPerformanceLists& lists = world->arranger.m_PerformanceLists;
    if (lists.Names().GetCount() > PERFORMANCE_NAME_ROWS)
        std::abort();
    lists.ApplyLetterFilter();
    return 0;
}
