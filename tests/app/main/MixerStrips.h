// The arranger's mixer pages in the started program as the user opens and reads them: a page
// opened from the Part View's "Mixers" node, the channel each strip shows beside the channel the
// Part View gives its part.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <QTreeWidgetItem>

#include "app/arranger/CInstrumentQL.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/ui/frame/CMainFrame.h"
#include "app/ui/panel/CMiruvoView.h"
#include "app/ui/panel/CPanelWindows.h"
#include "app/ui/views/CPartView.h"
#include "app/ui/views/CViewTree.h"
#include "app/ui/views/ViewWords.h"
#include "tests/app/main/PanelPage.h"

// The mixer subpage chosen in the Part View (its page node under "Mixers" selected, as a click
// does), laid out and drawn; null when the tree has no such node or no page opened.
inline CMiruvoView* OpenMixerFromPartView(CMainFrame* frame, CPanelWindows* panels, int instrumentId, int subpage)
{
    CPartView* pane = frame->GetPartView();
    pane->FillPartView();
    CViewTree* tree = pane->GetTree();
    QTreeWidgetItem* node =
        tree->FindItem(CPartView::MakeItemData(subpage, -1, instrumentId, PART_NODE_PAGE, nullptr));
    if (!node)
        return nullptr;
    tree->SelectItem(node);
    return OpenPanelPage(panels, instrumentId, VIEW_KIND_INSTRUMENT_PAGE, subpage);
}

// The channel of a part as its row in the Part View gives it ("(Ch 2)" gives "02"); empty when
// the row is missing or shows no channel.
inline std::string PartViewChannel(CMainFrame* frame, int instrumentId, int part)
{
    const DWORD word = CPartView::MakeItemData(part, -1, instrumentId, PART_NODE_PART, nullptr);
    QTreeWidgetItem* row = frame->GetPartView()->GetTree()->FindItem(word);
    if (!row)
        return "";
    const std::string text = row->text(0).toStdString();
    const size_t at = text.find("(Ch ");
    const size_t end = text.find(')', at);
    if (at == std::string::npos || end == std::string::npos)
        return "";
    const int channel = std::atoi(text.substr(at + 4, end - at - 4).c_str());
    if (channel < 1 || channel > 16)
        return "";
    char digits[4];
    std::snprintf(digits, sizeof digits, "%02d", channel);
    return digits;
}

// The channel text of the strip that shows the part (its channel display), empty when none shows.
inline std::string StripChannel(CMiruvoView* mixer, CInstrumentQL* arranger, int part)
{
    CPanelDisplay* display = mixer->GetDisplay(part);
    if (!display || !display->IsVisible() || !display->IsValueTextShown())
        return "";
    return display->GetText(arranger).GetString();
}

// A part and the channel (0 to 15) it receives on.
struct PART_CHANNEL {
    int Part;
    int Channel;
};

// Each part of the list receives on its channel, and the Part View and the part's strip on the
// mixer both show that channel.
inline void ExpectStripChannels(CMainFrame* frame, CMiruvoView* mixer, CInstrumentQL* arranger,
                                const std::vector<PART_CHANNEL>& parts)
{
    frame->GetPartView()->FillPartView();
    for (const PART_CHANNEL& p : parts) {
        SCOPED_TRACE("part " + std::to_string(p.Part + 1));
        char expected[4];
        std::snprintf(expected, sizeof expected, "%02d", p.Channel + 1);
        EXPECT_EQ(p.Channel, arranger->m_Parts[p.Part]->GetRxChannel());
        EXPECT_EQ(expected, PartViewChannel(frame, arranger->m_TypeId, p.Part));
        EXPECT_EQ(expected, StripChannel(mixer, arranger, p.Part));
    }
}
