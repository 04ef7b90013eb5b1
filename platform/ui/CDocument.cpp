/*
 * Keeps documents and their views linked both ways: AddView and RemoveView change the list and the
 * view's m_pDocument together, and the destructor clears the links still left.
 */
#include "platform/ui/CDocument.h"

#include <algorithm>

#include "platform/gdi/Text1252.h"
#include "platform/ui/CDocTemplate.h"
#include "platform/ui/CMDIChildWndEx.h"
#include "platform/ui/CView.h"

CDocument::CDocument() = default;

CDocument::~CDocument()
{
    for (CView* view : m_Views)
        view->m_pDocument = nullptr;
    if (m_pTemplate)
        m_pTemplate->RemoveDocument(this);
}

void CDocument::SetTitle(const char* title)
{
    m_Title = title ? title : "";
    for (CView* view : m_Views) {
        if (CMDIChildWndEx* frame = view->GetParentFrame())
            frame->setWindowTitle(FromWindows1252(m_Title.GetString()));
    }
}

void CDocument::AddView(CView* view)
{
    if (!view || std::find(m_Views.begin(), m_Views.end(), view) != m_Views.end())
        return;
    // A view has one document at a time; leaving the old one may delete it, if this was its last
    // view.
    if (view->m_pDocument && view->m_pDocument != this)
        view->m_pDocument->RemoveView(view);
    m_Views.push_back(view);
    view->m_pDocument = this;
}

void CDocument::RemoveView(CView* view)
{
    auto it = std::find(m_Views.begin(), m_Views.end(), view);
    if (it == m_Views.end())
        return;
    m_Views.erase(it);
    view->m_pDocument = nullptr;
    // Comes last, as no member may be touched afterwards; callers must not use the document
    // either.
    if (m_Views.empty() && m_bAutoDelete)
        delete this;
}
