// The document of a panel window: the page it shows (PANEL_PAGE_TYPE) and the title built from it,
// which labels the window and its tab. It has no file.
#pragma once

#include <cstdint>

#include "app/instruments/ParameterMessage.h"
#include "platform/base/CString.h"
#include "platform/ui/CDocument.h"

class CInstrument;
class CPanelWindows;

class CMiruvoDoc : public CDocument {
public:
    CMiruvoDoc();
    ~CMiruvoDoc() override;

    BOOL OnNewDocument() override { return CDocument::OnNewDocument(); }

    // Stores the page (page set 1, kind, part, sub-part, extra) and builds the title for the page's
    // instrument.
    void SetPage(const PANEL_PAGE_TYPE& page, CPanelWindows* windows);
    // Looks the instrument up (kept, also when no title comes of it) and builds the title; a page
    // that names no title leaves the previous one.
    void UpdateTitle(int instrumentId, CPanelWindows* windows);
    // Null outputs are skipped; the id is left alone when the document has no instrument.
    void GetPage(int* part, int* subPart, int* viewKind, int* instrumentId) const;
    BYTE IsPageSet() const { return m_PageSet; }
    // Part and sub-part only: no new title.
    void SetPart(int part, int subPart);
    CInstrument* GetInstrument() const { return m_pInstrument; }
    std::int64_t GetExtra() const { return m_Extra; }
    const CString& GetPageTitle() const { return m_Title; }

private:
    CInstrument* m_pInstrument = nullptr;
    CString m_Title;
    BYTE m_PageSet = 0;
    std::int32_t m_ViewKind = VIEW_KIND_NONE;
    std::int32_t m_Part = -1;
    std::int32_t m_SubPart = -1;
    std::int64_t m_Extra = 0;
};
