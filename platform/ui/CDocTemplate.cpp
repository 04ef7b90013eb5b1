/*
 * Makes a document, its frame and its view through three maker functions and lists the documents
 * made. OpenDocumentFile lets the document accept in OnNewDocument before it makes the windows,
 * and deletes what it has made when a step fails. Documents point back to their template, so the
 * two sides must be unlinked when either goes.
 */
#include "platform/ui/CDocTemplate.h"

#include <algorithm>

#include <QVBoxLayout>

#include "platform/gdi/Text1252.h"
#include "platform/ui/CDocument.h"
#include "platform/ui/CMDIChildWndEx.h"
#include "platform/ui/CMDIFrameWndEx.h"
#include "platform/ui/CView.h"

CDocTemplate::CDocTemplate(UINT resourceId, DocumentMaker document, FrameMaker frame, ViewMaker view)
    : m_ResourceId(resourceId), m_MakeDocument(std::move(document)), m_MakeFrame(std::move(frame)),
      m_MakeView(std::move(view))
{
}

CDocTemplate::~CDocTemplate()
{
    // The documents are not deleted here; they only lose the pointer to the template that is going
    // away.
    for (CDocument* document : m_Documents)
        document->m_pTemplate = nullptr;
}

CDocument* CDocTemplate::OpenDocumentFile(CMDIFrameWndEx* mainFrame)
{
    if (!mainFrame || !m_MakeDocument || !m_MakeFrame || !m_MakeView)
        return nullptr;
    CDocument* document = m_MakeDocument();
    if (!document)
        return nullptr;
    // Linked and listed before OnNewDocument, so that the document can already reach its template
    // there.
    document->m_pTemplate = this;
    m_Documents.push_back(document);
    if (!document->OnNewDocument()) {
        delete document;
        return nullptr;
    }
    CMDIChildWndEx* frame = m_MakeFrame();
    // Without a frame no view is made; deleting a null pointer does nothing, so one cleanup serves
    // both failures.
    CView* view = frame ? m_MakeView() : nullptr;
    if (!frame || !view) {
        delete view;
        delete frame;
        delete document;
        return nullptr;
    }
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    view->MarkCreated(true);
    document->AddView(view);
    frame->setWindowTitle(FromWindows1252(document->GetTitle().GetString()));
    mainFrame->AddChildFrame(frame);
    view->OnInitialUpdate();
    return document;
}

void CDocTemplate::CloseAllDocuments(CMDIFrameWndEx* mainFrame)
{
    if (mainFrame)
        mainFrame->CloseAllChildFrames();
}

void CDocTemplate::RemoveDocument(CDocument* document)
{
    // Keeps the order of the other documents; one that is not listed changes nothing.
    m_Documents.erase(std::remove(m_Documents.begin(), m_Documents.end(), document), m_Documents.end());
}
