#include "app/instruments/SoundModule.h"

#include <atomic>

#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/SoundRecord.h"

namespace {
std::atomic<bool> g_Changed{false};

// The part's filters the module uses (CInstrumentPart::AllocateFilters order).
constexpr int kCategoryFilter = 2;
constexpr int kBankFilter = 3;

// Categories that the module's category filter shows together with a related one.
int FoldCategory(int category)
{
    switch (category) {
    case 15:
        return 14;
    case 29:
    case 30:
    case 32:
    case 36:
        return 28;
    case 35:
        return 34;
    case 37:
        return 24;
    default:
        return category;
    }
}
} // namespace

int SoundModuleInitInstrument(CInstrumentApplication*)
{
    return 1;  // no set-up yet: the instrument is not usable
}

void SoundModuleInitPart(CInstrumentPart*, int, CInstrumentApplication*) {}

bool SoundModuleIsParameterAvailable(const SOUND_TYPE* sound, const CInstrumentPart* part)
{
    if (!sound || !part)
        return true;
    const int banks = part->m_FilterCounts[kBankFilter];
    if (part->IsBankFilterActive() && sound->Board < banks && part->m_Filters[kBankFilter] &&
        part->m_Filters[kBankFilter][sound->Board] == 0)
        return false;
    if (part->IsCategoryFilterActive() && part->m_Filters[kCategoryFilter]) {
        const int category = FoldCategory(sound->Category);
        if (category < part->m_FilterCounts[kCategoryFilter] && part->m_Filters[kCategoryFilter][category] == 0)
            return false;
    }
    return true;
}

bool SoundModuleFormatValue(int type, int value, bool unit, CString* text)
{
    static const char* const kFilter16[] = {"200", "400"};
    static const char* const kFilter18[] = {"2000", "4000", "8000"};
    static const char* const kSwitch56[] = {"Off", "On", " T"};
    if (!text)
        return false;
    const char* made = nullptr;
    bool hertz = false;
    switch (type) {
    case 16:
        made = value >= 0 && value < 2 ? kFilter16[value] : nullptr;
        hertz = true;
        break;
    case 18:
        made = value >= 0 && value < 3 ? kFilter18[value] : nullptr;
        hertz = true;
        break;
    case 38:
        made = value == 0 ? "MFX" : value == 1 || value == 3 ? "Dry" : "---";
        break;
    case 56:
        made = value >= 0 && value < 3 ? kSwitch56[value] : nullptr;
        break;
    default:
        break;
    }
    if (!made)
        return false;
    *text = made;
    if (hertz && unit)
        *text += " Hz";
    return true;
}

void SoundModuleGetPartName(int, CString* text, bool, int number, int, const CWorkspaceSettings*)
{
    if (text)
        text->Format("%02d", number);
}

bool SoundModuleCheckModePage(const PANEL_PAGE_TYPE*)
{
    return false;
}

void SoundModuleSendParameter(CInstrumentPart*, int, int, int, PARAMETER_MESSAGE_TYPE*) {}

void SoundModuleMarkChanged()
{
    g_Changed.store(true);
}

bool SoundModuleIsChanged()
{
    return g_Changed.load();
}

int ReturnFalse()
{
    return 0;
}
