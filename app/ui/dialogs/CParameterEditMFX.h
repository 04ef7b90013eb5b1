// The MFX parameter editor: a property sheet over one effect unit of a QL arranger (an MFX, or the
// tone or song reverb or chorus), twelve parameters per page on up to three pages
// (CDlgParameterPageMFX). It edits a copy of the unit's 40 values; in live mode (no Apply button)
// every slider movement is sent to the arranger at once.
//
// The unit's type is valid only inside the type table of its block (0 to the table's count - 1); a
// unit switched off carries its type negated, and such a unit, or one whose type lies beyond the
// table, gets one page that shows nothing.
#pragma once

#include <cstdint>

#include "app/instruments/CEffectUnit.h"
#include "app/ui/dialogs/CDlgParameterPageMFX.h"
#include "platform/ui/CPropertySheet.h"

class CInstrumentApplication;
class CInstrumentQL;
class CMiruvoView;
struct EFFECT_TYPE_RECORD;

class CParameterEditMFX : public CPropertySheet {
public:
    // types / typeCount: the block's type table; blockKey: the unit's effect code, passed to the
    // arranger's sender.
    CParameterEditMFX(const EFFECT_TYPE_RECORD* types, int typeCount, int blockKey, CInstrumentQL* arranger,
                      CEffectUnit* unit, bool live, CMiruvoView* view, CInstrumentApplication* app, const char* caption,
                      CWnd* parent = nullptr, UINT firstPage = 0);

    // The record of the unit's type, null when the type is not one of the table's.
    const EFFECT_TYPE_RECORD* GetTypeRecord() const;
    bool IsLive() const { return m_Live; }
    // Sends parameter n of the values to the arranger.
    void SendParameter(int n);

    int m_Values[EFFECT_PARAMETERS] = {};
    // The first parameter with a name (0 when none).
    int m_First = 0;

private:
    const EFFECT_TYPE_RECORD* m_Types;
    int m_TypeCount;
    int m_BlockKey;
    CInstrumentQL* m_pArranger;
    CEffectUnit* m_pUnit;
    bool m_Live;
    CMiruvoView* m_pView;
    CInstrumentApplication* m_pApp;
    int m_Type = -1;
    CDlgParameterPageMFX m_Pages[MFX_PAGES];
};

// The editor of the arranger's effect block of the key, modal in live mode with the title, over a
// copy of values (the block's 40 parameters): true after OK with the editor's values in values;
// false when cancelled or without an arranger, its block or the block's type table. What was sent
// while it was open stays sent; the caller restores the block on false.
bool RunMfxParameterSheet(CInstrumentQL* arranger, int effectKey, CMiruvoView* view, CInstrumentApplication* app,
                          const char* title, std::int32_t values[EFFECT_PARAMETERS], CWnd* parent = nullptr);
