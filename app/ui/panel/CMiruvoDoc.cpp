/*
 * Keeps the page a panel window shows and turns it into the window's title. SetPage stores the
 * page's fields first and then calls UpdateTitle, which reads them back together with the
 * instrument's labels and the current operation mode. The text is built in a local string and
 * reaches the document at the end, so a page that fails a check on the way keeps its earlier
 * title. The view later reads the instrument, page and title from here when it binds itself.
 */
#include "app/ui/panel/CMiruvoDoc.h"

#include "app/arranger/ArrangerPages.h"
#include "app/instruments/CInstrument.h"
#include "app/instruments/SoundModule.h"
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
    // The fields must be in place before UpdateTitle runs, since it takes the kind, part and
    // sub-part from them and not from its arguments.
    m_PageSet = 1;
    m_ViewKind = page.ViewKind;
    m_Part = page.Page;
    m_SubPart = page.SubPart;
    m_Extra = page.Extra;
    UpdateTitle(page.InstrumentId, windows);
}

void CMiruvoDoc::UpdateTitle(int instrumentId, CPanelWindows* windows)
{
    // Stored before the checks below, so the document refers to the new instrument even when they
    // end the call. Without windows the pointer becomes null, which also makes the later uses of
    // windows valid.
    m_pInstrument = windows ? windows->FindInstrument(instrumentId) : nullptr;
    CInstrument* instrument = m_pInstrument;
    if (!instrument)
        return;
    // This range applies to the instrument pages too, where m_Part holds a page number and not a
    // part.
    if (m_Part < 0 || m_Part >= instrument->m_PartCount)
        return;
    CWorkspaceSettings* settings = windows->GetSettings();
    if (!settings || !settings->GetInstrumentSettings(instrument->m_TypeId))
        return;
    const int mode = windows->GetOperationMode();
    CString text;
    switch (m_ViewKind) {
    case VIEW_KIND_INSTRUMENT:
        text = instrument->m_ModelName;
        break;
    case VIEW_KIND_PART_MAIN:
    case VIEW_KIND_PART_MISC: {
        // There is no lower limit here: a sub-part of -1 passes and goes on to FormatPartLabel.
        if (m_SubPart >= instrument->GetSubPartCount(m_Part))
            return;
        // Parts count from 0 here and from 1 in the label call, so part 0 is passed as 1.
        instrument->FormatPartLabel(mode, &text, false, m_Part + 1, m_SubPart, settings);
        if (m_ViewKind == VIEW_KIND_PART_MISC)
            text += " Misc";
        else if (instrument->IsArranger())
            text += " Main";
        break;
    }
    case VIEW_KIND_INSTRUMENT_PAGE:
        // Arranger and sound module page numbers share this switch, so their values must stay
        // distinct.
        switch (m_Part) {
        case ARRANGER_PAGE_MIXER:
            text = "Mixer " + instrument->m_GroupLabels[kToneParts];
            break;
        case ARRANGER_PAGE_STYLE_MIXER:
            text = "Mixer " + instrument->m_GroupLabels[kStyleParts];
            break;
        case ARRANGER_PAGE_SONG_MIXER:
            text = "Mixer Song Parts";
            break;
        case SOUND_MODULE_PAGE_EXPANSION:
            text = "Expansion";
            break;
        case ARRANGER_PAGE_STYLES:
            text = "Styles";
            break;
        case ARRANGER_PAGE_SONG_PARTS:
            // The arranger mode is asked first: when it is not active the operation mode has no
            // influence and the title is plain "Mixer".
            if (!instrument->IsArrangerModeActive(settings, windows->GetApplication()))
                text = "Mixer";
            else if (mode == OPERATION_MODE_SONGS_INSTRUMENT || mode == OPERATION_MODE_SONGS_THRU)
                text = "Mixer Song Parts";
            else
                text = "Mixer " + instrument->m_GroupLabels[kStyleParts];
            break;
        case ARRANGER_PAGE_EFFECTS:
            text = "Effects";
            break;
        case ARRANGER_PAGE_PERFORMANCES:
            text = instrument->m_GroupLabels[kPerformances];
            break;
        case ARRANGER_PAGE_SETUP:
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
    // The view kind and parts are written even without an instrument, but the id is not, so a
    // caller should set it beforehand.
    if (instrumentId && m_pInstrument)
        *instrumentId = m_pInstrument->m_TypeId;
}

void CMiruvoDoc::SetPart(int part, int subPart)
{
    m_Part = part;
    m_SubPart = subPart;
}
