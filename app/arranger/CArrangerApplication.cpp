#include "app/arranger/CArrangerApplication.h"

#include "app/instruments/CInstrumentApplication.h"

namespace {

// The face of a program without the arrangers' windows: every call answers its default.
class CNoArrangerWindows final : public CArrangerApplication {
public:
    CInstrumentApplication* Instruments() override { return nullptr; }
};

} // namespace

CArrangerApplication& ArrangerApplication(CInstrumentApplication* app)
{
    static CNoArrangerWindows none;
    CArrangerApplication* face = dynamic_cast<CArrangerApplication*>(app);
    return face ? *face : none;
}
