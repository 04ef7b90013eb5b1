/*
 * Rebuilds a combo box from a list of choices and reports which data value ends up selected.
 */
#include "app/ui/dialogs/TrackChoiceCombo.h"

#include "app/ui/dialogs/DialogCombos.h"
#include "platform/ui/CComboBox.h"

int FillTrackChoiceCombo(CComboBox* combo, const std::vector<TRACK_CHOICE>& choices, int value, bool firstWhenAbsent)
{
    if (!combo)
        return value;
    // Holds back the combo's signals until the return, so a refill does not look like a user's
    // choice.
    const QSignalBlocker quiet(combo);
    combo->ResetContent();
    for (const TRACK_CHOICE& choice : choices)
        ComboAddItem(combo, choice.Text, choice.Data);
    if (!ComboSelectItem(combo, value) && !firstWhenAbsent)
        combo->SetCurSel(-1);
    return ComboSelectedItem(combo, value);
}
