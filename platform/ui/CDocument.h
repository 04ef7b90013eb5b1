// A document: the data one or more views show, with a title that labels the frames of its views.
// Its document template makes it with its first view and frame; it goes when its last view goes.
#pragma once

#include <vector>

#include "platform/base/CString.h"
#include "platform/ui/CCmdTarget.h"

class CDocTemplate;
class CView;

class CDocument : public CCmdTarget {
public:
    CDocument();
    ~CDocument() override;

    // A new document's own set-up; FALSE drops it. The base does nothing.
    virtual BOOL OnNewDocument() { return TRUE; }
    // The title (8-bit) becomes the text of the frames of the document's views.
    virtual void SetTitle(const char* title);
    const CString& GetTitle() const { return m_Title; }

    void AddView(CView* view);
    void RemoveView(CView* view);
    const std::vector<CView*>& GetViews() const { return m_Views; }
    CView* GetFirstView() const { return m_Views.empty() ? nullptr : m_Views.front(); }
    CDocTemplate* GetDocTemplate() const { return m_pTemplate; }

    // Deleted with its last view (TRUE by default).
    BOOL m_bAutoDelete = TRUE;

private:
    friend class CDocTemplate;
    CString m_Title;
    std::vector<CView*> m_Views;
    CDocTemplate* m_pTemplate = nullptr;
};
