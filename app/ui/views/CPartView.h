// The Part View pane: the instruments with their parts. The pane exists with the main window; its
// tree comes with the part tree.
#pragma once

#include "platform/ui/CDockablePane.h"

class CPartView : public CDockablePane {
public:
    CPartView();

    // Rebuilds the tree of instruments and parts.
    void FillPartView();
    // While 1 the pane follows the selection of its tree.
    void SetSelectionTracking(BYTE on) { m_SelectionTracking = on; }
    BYTE GetSelectionTracking() const { return m_SelectionTracking; }

private:
    BYTE m_SelectionTracking = 0;
};
