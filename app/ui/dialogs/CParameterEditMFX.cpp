/*
 * Opens a property sheet on a snapshot of an effect unit and passes edits on to the arranger. The
 * constructor copies the unit's type and values, looks the type up in the table, and uses its
 * first named parameter and its count to decide how many pages to add. RunMfxParameterSheet wraps
 * this in a modal call that puts the caller's values in before the sheet opens and hands the
 * edited ones back after OK.
 */
#include "app/ui/dialogs/CParameterEditMFX.h"

#include "app/arranger/CInstrumentQL.h"
#include "app/arranger/QLModelTables.h"

CParameterEditMFX::CParameterEditMFX(const EFFECT_TYPE_RECORD* types, int typeCount, int blockKey,
                                     CInstrumentQL* arranger, CEffectUnit* unit, bool live, CMiruvoView* view,
                                     CInstrumentApplication* app, const char* caption, CWnd* parent, UINT firstPage)
    : CPropertySheet(caption, parent, firstPage), m_Types(types), m_TypeCount(typeCount), m_BlockKey(blockKey),
      m_pArranger(arranger), m_pUnit(unit), m_Live(live), m_pView(view), m_pApp(app)
{
    if (live)
        m_psh.dwFlags |= PSH_NOAPPLYNOW;
    if (unit) {
        // The unit is the arranger's: its processing thread writes it under the data lock.
        std::unique_lock<std::recursive_mutex> data;
        // The lock object starts empty and takes hold only when there is an arranger. It is
        // released at the end of this block, so it is not held while the pages are set up.
        if (arranger)
            data = arranger->LockData();
        m_Type = unit->m_Type;
        for (int n = 0; n < EFFECT_PARAMETERS; ++n)
            m_Values[n] = unit->GetParameter(n);
    }
    int count = 0;
    if (const EFFECT_TYPE_RECORD* type = GetTypeRecord()) {
        count = type->ParameterCount;
        for (int n = 0; n < count && n < EFFECT_PARAMETERS; ++n) {
            if (type->Parameters[n].Name && *type->Parameters[n].Name) {
                m_First = n;
                break;
            }
        }
    }
    for (int p = 0; p < MFX_PAGES; ++p)
        m_Pages[p].Attach(this, p, m_First, count);
    AddPage(&m_Pages[0]);
    // Pages cover twelve parameters each, counted from m_First: with m_First 2, a count of 14 fits
    // on one page (2 + 12 is not below 14), while 15 adds the second.
    if (m_First + 12 < count)
        AddPage(&m_Pages[1]);
    if (m_First + 24 < count)
        AddPage(&m_Pages[2]);
}

const EFFECT_TYPE_RECORD* CParameterEditMFX::GetTypeRecord() const
{
    if (!m_Types || m_Type < 0 || m_Type >= m_TypeCount)
        return nullptr;
    return &m_Types[m_Type];
}

void CParameterEditMFX::SendParameter(int n)
{
    if (m_pArranger && n >= 0 && n < EFFECT_PARAMETERS)
        m_pArranger->SendEffectParameter(m_pUnit, m_BlockKey, m_Values, n, m_pView, m_pApp, 1);
}

bool RunMfxParameterSheet(CInstrumentQL* arranger, int effectKey, CMiruvoView* view, CInstrumentApplication* app,
                          const char* title, std::int32_t values[EFFECT_PARAMETERS], CWnd* parent)
{
    int count = 0;
    const EFFECT_TYPE_RECORD* types = arranger ? arranger->GetEffectTypeTable(effectKey, &count) : nullptr;
    CEffectUnit* unit = arranger ? arranger->GetEffectBlockByType(effectKey) : nullptr;
    if (!types || !unit || !values)
        return false;
    CParameterEditMFX editor(types, count, effectKey, arranger, unit, true, view, app, title, parent);
    // The constructor has read the unit's own values; the caller's replace them before the sheet
    // is shown. The type, and with it the pages, still comes from the unit.
    for (int n = 0; n < EFFECT_PARAMETERS; ++n)
        editor.m_Values[n] = values[n];
    if (editor.DoModal() != IDOK)
        return false;
    for (int n = 0; n < EFFECT_PARAMETERS; ++n)
        values[n] = editor.m_Values[n];
    return true;
}
