#include "app/instruments/SoundModule.h"

#include <atomic>

namespace {
std::atomic<bool> g_Changed{false};
}

int SoundModuleInitInstrument(CInstrumentApplication*)
{
    return 1;  // no set-up yet: the instrument is not usable
}

void SoundModuleInitPart(CInstrumentPart*, int, CInstrumentApplication*) {}

bool SoundModuleIsParameterAvailable(const SOUND_TYPE*, const CInstrumentPart*)
{
    return true;
}

bool SoundModuleFormatValue(int, int, bool, CString*)
{
    return false;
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
