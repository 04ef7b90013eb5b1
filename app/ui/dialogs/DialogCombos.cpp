/*
 * Stores an int in the item data of each combo entry, so that callers select and read by value
 * instead of by index.
 */
#include "app/ui/dialogs/DialogCombos.h"

#include <cstdint>

#include "platform/ui/CComboBox.h"

namespace {

int ValueAt(const CComboBox* box, int index)
{
    // Storing and reading both pass through intptr_t, so the sign survives the unsigned item data:
    // -1 comes back as -1.
    return static_cast<int>(static_cast<std::intptr_t>(box->GetItemData(index)));
}

} // namespace

void ComboAddItem(CComboBox* box, const char* text, int value)
{
    if (box)
        box->SetItemData(box->AddString(text), static_cast<DWORD_PTR>(static_cast<std::intptr_t>(value)));
}

bool ComboSelectItem(CComboBox* box, int value)
{
    if (!box)
        return false;
    // With duplicate values the first match wins.
    for (int i = 0; i < box->GetCount(); ++i)
        if (ValueAt(box, i) == value) {
            box->SetCurSel(i);
            return true;
        }
    box->SetCurSel(box->GetCount() > 0 ? 0 : -1);
    return false;
}

int ComboSelectedItem(const CComboBox* box, int fallback)
{
    return box && box->GetCurSel() >= 0 ? ValueAt(box, box->GetCurSel()) : fallback;
}
