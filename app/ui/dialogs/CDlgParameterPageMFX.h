// One page of the MFX parameter editor (CParameterEditMFX, dialog 587): twelve rows of label,
// slider and value box; row r of page p shows parameter first + 12 p + r of the unit's type. Rows
// beyond the type's parameters, or of parameters without a name, are hidden; a type without
// parameters shows three texts in their place.
#pragma once

#include "app/ui/dialogs/SoundDialogIds.h"
#include "platform/ui/CPropertyPage.h"

class CParameterEditMFX;
class CSliderCtrl;
struct EFFECT_TYPE_RECORD;

class CDlgParameterPageMFX : public CPropertyPage {
public:
    CDlgParameterPageMFX();

    // The page number in the sheet; its tab names the parameters it shows of the type's count.
    void Attach(CParameterEditMFX* sheet, int number, int first, int count);
    int GetNumber() const { return m_Number; }
    // The parameter row r shows, -1 when the row is hidden.
    int ParameterOfRow(int row) const;

    // The shown rows' slider positions into the sheet's values, the value boxes' texts; fromSlider:
    // a slider moved (in live mode the changed rows are sent, otherwise Apply becomes available).
    void UpdateValues(bool fromSlider);
    // A slider of the page moved (the system's horizontal scroll).
    void OnHScroll();

protected:
    void BuildDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    const EFFECT_TYPE_RECORD* Type() const;

    CParameterEditMFX* m_pSheet = nullptr;
    int m_Number = 0;
    CSliderCtrl* m_Sliders[MFX_PAGE_ROWS] = {};
};
