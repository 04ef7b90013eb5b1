// What the panel views and their menus use of a QL arranger's model, in one place: its list
// positions, effect blocks and types, its type names and the members that the menus set. Each
// call does nothing (or answers none) without an arranger.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/instruments/ParameterMessage.h"
#include "app/ui/panel/PanelMenus.h"

class CEffectUnit;
class CInstrumentApplication;
class CInstrumentQL;
class CMiruvoView;

// The part a mixer subpage (1, 2, 5) shows, and choosing another.
int ArrangerStyleListPosition(CInstrumentQL* arranger, int subpage);
void ArrangerSetStyleListPosition(CInstrumentQL* arranger, int subpage, int position);
// The current effect type of the effect block a message names; -1 none.
int ArrangerEffectType(CInstrumentQL* arranger, const PARAMETER_MESSAGE_TYPE* message);
// The effect block a message names, and the block of an effect kind (2, 4, 6, 8, 114 to 122).
CEffectUnit* ArrangerEffectBlock(CInstrumentQL* arranger, const PARAMETER_MESSAGE_TYPE* message);
CEffectUnit* ArrangerEffectBlockByType(CInstrumentQL* arranger, int code);
// The MFX block of an effect kind for a part: when it is off, ask() decides whether it is
// switched on, and the arranger's block is switched on with it; its type number is then positive
// while it is on, negative while off.
void ArrangerEnableMfx(CInstrumentQL* arranger, int code, const std::function<bool()>& ask,
                       CInstrumentApplication* app);
// The MFX units of the model: one for the tone parts (else two), two for song and style parts
// (else three).
bool ArrangerHasOneToneMfx(CInstrumentQL* arranger);
bool ArrangerHasTwoSongMfx(CInstrumentQL* arranger);
// The reverb names of menu 561 and the MFX names of menu 565.
PANEL_MENU_NAMES ArrangerMenuNames(CInstrumentQL* arranger);
// For an MFX type, the name of the last parameter row of each control slot 1 to 5 (empty: none);
// false for a type outside the table.
bool ArrangerMfxSlotNames(CInstrumentQL* arranger, int type, std::string names[5]);

// What the menu codes do on the arranger: true when it was done (the caller sends afterwards
// where the menu asks for it).
void ArrangerSetStyleControlChannels(CInstrumentQL* arranger, int channel, int secondChannel);
void ArrangerSetPerformanceChannels(CInstrumentQL* arranger, int channel, int listChannel);
void ArrangerSelectEffectType(CInstrumentQL* arranger, int effectKind, int subPart, int type, CMiruvoView* view,
                              CInstrumentApplication* app);
void ArrangerUpdatePartEffect(CInstrumentQL* arranger, CInstrumentApplication* app, CMiruvoView* view, int part,
                              int subPart);
// The output of the tone parts' chorus (its parameter 1); false without one.
bool ArrangerSetToneChorusOutput(CInstrumentQL* arranger, int output);
void ArrangerSendPartStatus(CInstrumentQL* arranger, int code, int part, CInstrumentApplication* app);
// The arranger member that a menu code sets (index: the flag, controller or slot); for the effect
// control source and slot codes the control source or destination index (0 to 3) of the effect
// block the message names; for the channel code on the effects page that block's control channel
// (0 to 15). False when nothing was set: some codes have no member.
bool ArrangerSetMenuValue(CInstrumentQL* arranger, int menuCode, int index, int value,
                          const PARAMETER_MESSAGE_TYPE* message);
// The page command of the arranger's pages (action, control index, value).
int ArrangerPageCommand(CInstrumentQL* arranger, CMiruvoView* view, int action, int index, int value,
                        CInstrumentApplication* app);
