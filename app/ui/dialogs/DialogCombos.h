// Combo boxes whose entries carry an int (which may be negative: "none", "from file"): adding such
// an entry, selecting the entry of a value, reading the value of the selection.
#pragma once

class CComboBox;

void ComboAddItem(CComboBox* box, const char* text, int value);
// Selects the entry of the value; when none has it, the first entry (none in an empty box), false.
bool ComboSelectItem(CComboBox* box, int value);
// The value of the selected entry; fallback when none is selected.
int ComboSelectedItem(const CComboBox* box, int fallback);
