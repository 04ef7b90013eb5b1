#include "app/ui/panel/CMiruvoDoc.h"

#include "app/instruments/CInstrument.h"
#include "app/shared/CWorkspaceSettings.h"
#include "app/shared/OperationMode.h"
#include "app/ui/panel/CPanelWindows.h"

namespace {

// Group labels of an instrument.
constexpr int kToneParts = 1;
constexpr int kStyleParts = 3;
constexpr int kPerformances = 10;

} // namespace

CMiruvoDoc::CMiruvoDoc() = default;

CMiruvoDoc::~CMiruvoDoc() = default;

void CMiruvoDoc::SetPage(const PANEL_PAGE_TYPE& page, CPanelWindows* windows)
{
    m_PageSet = 1;
    m_ViewKind = page.ViewKind;
    m_Part = page.Page;
    m_SubPart = page.SubPart;
    m_Extra = page.Extra;
    UpdateTitle(page.InstrumentId, windows);
}

void CMiruvoDoc::UpdateTitle(int instrumentId, CPanelWindows* windows)
{
    m_pInstrument = windows ? windows->FindInstrument(instrumentId) : nullptr;
    CInstrument* instrument = m_pInstrument;
    if (!instrument)
        return;
    if (m_Part < 0 || m_Part >= instrument->m_PartCount)
        return;
    CWorkspaceSettings* settings = windows->GetSettings();
    if (!settings || !settings->GetInstrumentSettings(instrument->m_TypeId))
        return;
    const int mode = windows->GetOperationMode();
    CString text;
    switch (m_ViewKind) {
    case 1:
        text = instrument->m_ModelName;
        break;
    case 2:
    case 3: {
        if (m_SubPart >= instrument->GetSubPartCount(m_Part))
            return;
        instrument->FormatPartLabel(mode, &text, false, m_Part + 1, m_SubPart, settings);
        if (m_ViewKind == 3)
            text += " Misc";
        else if (instrument->IsArranger())
            text += " Main";
        break;
    }
    case 4:
        switch (m_Part) {
        case 0:
            text = "Mixer " + instrument->m_GroupLabels[kToneParts];
            break;
        case 1:
            text = "Mixer " + instrument->m_GroupLabels[kStyleParts];
            break;
        case 2:
            text = "Mixer Song Parts";
            break;
        case 3:
            text = "Expansion";
            break;
        case 4:
            text = "Styles";
            break;
        case 5:
            if (!instrument->IsArrangerModeActive(settings, windows->GetApplication()))
                text = "Mixer";
            else if (mode == OPERATION_MODE_SONGS_INSTRUMENT || mode == OPERATION_MODE_SONGS_THRU)
                text = "Mixer Song Parts";
            else
                text = "Mixer " + instrument->m_GroupLabels[kStyleParts];
            break;
        case 6:
            text = "Effects";
            break;
        case 7:
            text = instrument->m_GroupLabels[kPerformances];
            break;
        case 8:
            text = "Setup";
            break;
        default:
            return;
        }
        break;
    default:
        return;
    }
    m_Title = text;
    SetTitle(m_Title);
}

void CMiruvoDoc::GetPage(int* part, int* subPart, int* viewKind, int* instrumentId) const
{
    if (part)
        *part = m_Part;
    if (subPart)
        *subPart = m_SubPart;
    if (viewKind)
        *viewKind = m_ViewKind;
    if (instrumentId && m_pInstrument)
        *instrumentId = m_pInstrument->m_TypeId;
}

void CMiruvoDoc::SetPart(int part, int subPart)
{
    m_Part = part;
    m_SubPart = subPart;
}
