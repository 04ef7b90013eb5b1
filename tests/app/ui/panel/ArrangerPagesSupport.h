// The world of the arranger page tests: the panel tests' world with a QL arranger of one model on
// the virtual back-end against the simulated arranger (tests/peers), its ports open and its
// operation mode configured, and the panel windows answering the page of each view.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/app/ui/panel/PanelTestSupport.h"
#include "tests/peers/CQLArrangerPeer.h"

// Values of the style control and the performance list at and past their ends.
struct ArrangerExtreme {
    int tempo;
    int selectedIndex, selectedKind;
    int firstIndex, firstKind;  // the styles page's first style
    int listNumber;
};

class ArrangerPagesTest : public PanelTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The arranger of the model (1 QL-4m, 2 QL-3, 3 QL-6) with its peer, in the operation mode.
    void Start(QLModel model, int mode);
    int Id() const { return m_Arranger.m_TypeId; }
    // Opens the page and paints it once (as the first paint does).
    CMiruvoView* Page(int kind, int part, int subPart = -1);
    // Paints the view; with VEXA_SHOTS_DIR set the picture is saved as <name>.png.
    QImage Shot(CMiruvoView* view, const std::string& name);
    // The messages the peer got since the last call (each whole, F0 ... F7 or a short message).
    std::vector<Bytes> Sent();
    // Sets the extreme values (under the arranger's data lock).
    void SetExtreme(const ArrangerExtreme& extreme);
    // Clicks the view at the points (x, y) from (20, 30) in steps of stepX and stepY across the
    // panel, except at y > skipBelow, closing a menu a click opened; drawEach draws the view after
    // each click. Then closes the page's window.
    void ClickAllOver(CMiruvoView* view, int stepX, int stepY, int skipBelow, bool drawEach);
    // A value of the part's chosen table.
    int Value(int part, int entry, int subPart = -1);
    void SetValue(int part, int entry, int value, int subPart = -1);

    std::shared_ptr<CQLArrangerPeer> m_QLPeer;
    size_t m_Seen = 0;
};

// "F0 41 10 ..." as bytes.
Bytes Hex(const std::string& text);
std::string HexOf(const Bytes& bytes);
