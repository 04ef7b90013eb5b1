// Fills a combo box of the track dialogs with choices and selects the one of a value.
#pragma once

#include <vector>

#include "app/application/TrackDialogs.h"

class CComboBox;

// The entry whose data is value is selected; with firstWhenAbsent the first entry when none is.
// Tells nothing to the combo's handlers. The data of the selected entry, or value when none is.
int FillTrackChoiceCombo(CComboBox* combo, const std::vector<TRACK_CHOICE>& choices, int value,
                         bool firstWhenAbsent = false);
