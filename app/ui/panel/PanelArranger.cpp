#include "app/ui/panel/PanelArranger.h"

#include "app/arranger/CInstrumentQL.h"
#include "app/instruments/CEffectUnit.h"

int ArrangerStyleListPosition(CInstrumentQL*, int)
{
    return -1;
}

void ArrangerSetStyleListPosition(CInstrumentQL*, int, int) {}

int ArrangerEffectType(CInstrumentQL*, const PARAMETER_MESSAGE_TYPE*)
{
    return -1;
}

CEffectUnit* ArrangerEffectBlock(CInstrumentQL*, const PARAMETER_MESSAGE_TYPE*)
{
    return nullptr;
}

CEffectUnit* ArrangerEffectBlockByType(CInstrumentQL*, int)
{
    return nullptr;
}

void ArrangerEnableMfx(CInstrumentQL*, int, const std::function<bool()>&) {}

bool ArrangerHasOneToneMfx(CInstrumentQL*)
{
    return false;
}

bool ArrangerHasTwoSongMfx(CInstrumentQL*)
{
    return false;
}

PANEL_MENU_NAMES ArrangerMenuNames(CInstrumentQL*)
{
    return {};
}

bool ArrangerMfxSlotNames(CInstrumentQL*, int, std::string[5])
{
    return false;
}

void ArrangerSetStyleControlChannels(CInstrumentQL*, int, int) {}

void ArrangerSetPerformanceChannels(CInstrumentQL*, int, int) {}

void ArrangerSelectEffectType(CInstrumentQL*, int, int, int, CMiruvoView*, CInstrumentApplication*) {}

void ArrangerUpdatePartEffect(CInstrumentQL*, CInstrumentApplication*, CMiruvoView*, int, int) {}

void ArrangerSendPartStatus(CInstrumentQL*, int, int, CInstrumentApplication*) {}

bool ArrangerSetMenuValue(CInstrumentQL*, int, int, int, const PARAMETER_MESSAGE_TYPE*)
{
    return false;
}

int ArrangerPageCommand(CInstrumentQL*, CMiruvoView*, int, int, int, CInstrumentApplication*)
{
    return 0;
}
