// A document template: makes a document with its frame window and view in the document area of
// the main window, and keeps the documents it made (in the order they were made).
#pragma once

#include <functional>
#include <vector>

#include "platform/base/Types.h"

class CDocument;
class CMDIChildWndEx;
class CMDIFrameWndEx;
class CView;

class CDocTemplate {
public:
    using DocumentMaker = std::function<CDocument*()>;
    using FrameMaker = std::function<CMDIChildWndEx*()>;
    using ViewMaker = std::function<CView*()>;

    CDocTemplate(UINT resourceId, DocumentMaker document, FrameMaker frame, ViewMaker view);
    ~CDocTemplate();
    CDocTemplate(const CDocTemplate&) = delete;
    CDocTemplate& operator=(const CDocTemplate&) = delete;

    UINT GetResourceId() const { return m_ResourceId; }
    // A new document (OnNewDocument), its frame as a tab of the main window and its view in the
    // frame; the view's OnInitialUpdate runs last. Null when the document refused or there is no
    // main window.
    CDocument* OpenDocumentFile(CMDIFrameWndEx* mainFrame);
    const std::vector<CDocument*>& GetDocuments() const { return m_Documents; }
    // Closes the frames of every document (their documents go with their views).
    void CloseAllDocuments(CMDIFrameWndEx* mainFrame);

private:
    friend class CDocument;
    void RemoveDocument(CDocument* document);

    UINT m_ResourceId;
    DocumentMaker m_MakeDocument;
    FrameMaker m_MakeFrame;
    ViewMaker m_MakeView;
    std::vector<CDocument*> m_Documents;
};
