#include "app/ui/dialogs/TrackChoiceCombo.h"

#include "platform/ui/CComboBox.h"

int FillTrackChoiceCombo(CComboBox* combo, const std::vector<TRACK_CHOICE>& choices, int value, bool firstWhenAbsent)
{
    if (!combo)
        return value;
    const QSignalBlocker quiet(combo);
    combo->ResetContent();
    int selected = -1;
    for (const TRACK_CHOICE& choice : choices) {
        const int index = combo->AddString(choice.Text);
        combo->SetItemData(index, static_cast<DWORD_PTR>(choice.Data));
        if (choice.Data == value && selected < 0)
            selected = index;
    }
    if (selected < 0 && firstWhenAbsent && combo->GetCount() > 0)
        selected = 0;
    combo->SetCurSel(selected);
    return selected >= 0 ? static_cast<int>(combo->GetItemData(selected)) : value;
}
