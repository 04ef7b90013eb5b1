/*
 * Passes the style, the current filter and an export mode to SaveStyleExport. The base class
 * supplies the filters and the element list, and each of the three export buttons reaches Export
 * through OnCommand with its own mode. No export handler closes the dialog, so several exports can
 * follow one another with different filters or selections.
 */
#include "app/ui/dialogs/CExportStyleInSong.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/instruments/CInstrumentApplication.h"
#include "app/songs/CSongApplication.h"
#include "app/songs/StyleExport.h"
#include "app/ui/dialogs/EditorDialogIds.h"
#include "platform/ui/CColumnList.h"

CExportStyleInSong::CExportStyleInSong(CSongApplication* app, CEditorStyle* style, CWnd* parent)
    : CStyleElementDialog(IDD_STYLE_EXPORT, app, style, parent)
{
}

void CExportStyleInSong::BuildDialog()
{
    SetWindowText("Style Export");
    auto* layout = new QVBoxLayout(this);
    AddFilters(layout, true);
    auto* display = AddControl<QCheckBox>(IDC_DISPLAY_TRACKS, "Display tracks");
    connect(display, &QCheckBox::toggled, this, [this](bool) { OnDisplayTracks(); });
    layout->addWidget(display);
    layout->addWidget(AddElementList({{"Division", 100}, {"Var.", 50}, {"Chord", 80}, {"Track", 60}, {"Bars", 45}}), 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(AddButton(IDC_EXPORT_ALL, "Export all"));
    buttons->addWidget(AddButton(IDC_EXPORT_VISIBLE, "Export Visible"));
    buttons->addWidget(AddButton(IDC_EXPORT_SELECTED, "Export Selected"));
    buttons->addStretch(1);
    buttons->addWidget(AddButton(IDOK, "Close", true));
    layout->addLayout(buttons);
}

BOOL CExportStyleInSong::OnCommand(UINT id)
{
    switch (static_cast<int>(id)) {
    case IDC_EXPORT_ALL:
        Export(STYLE_EXPORT_ALL);
        return TRUE;
    case IDC_EXPORT_VISIBLE:
        Export(STYLE_EXPORT_VISIBLE);
        return TRUE;
    case IDC_EXPORT_SELECTED:
        Export(STYLE_EXPORT_SELECTED);
        return TRUE;
    default:
        // Everything but the three export buttons, including the Close button's IDOK, is left to
        // the base class.
        return CStyleElementDialog::OnCommand(id);
    }
}

// OnCommand drops the return value, so the result is also kept in m_LastResult for GetLastResult,
// which gives -1 until the first export.
int CExportStyleInSong::Export(int mode)
{
    m_LastResult = SaveStyleExport(m_pStyle, mode, m_Filter, m_pApp);
    return m_LastResult;
}
