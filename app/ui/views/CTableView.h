// The Table View pane: the parts with their look-up tables. The pane exists with the main window;
// its tree comes with the table tree.
#pragma once

#include "platform/ui/CDockablePane.h"

class CTableView : public CDockablePane {
public:
    CTableView();

    // Update type 19 forgets the data and the expanded rows, 69 redraws keeping them.
    void UpdateView(int updateType);
};
