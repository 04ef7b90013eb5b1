/*
 * Keeps a filtered and sorted list of style elements in step with the filter combo boxes and with
 * the selected flags held in the style. A changed filter, track display or sort column leads to
 * BuildList, which makes the rows anew, sorts them and restores the selection from the flags in
 * their data words. A selection made in the list goes the other way, through OnRowSelection into
 * the style and the row's own word. The controls made by AddFilters and AddElementList have to
 * exist before OnInitDialog fills them.
 */
#include "app/ui/dialogs/CStyleElementDialog.h"

#include <algorithm>

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

#include "app/songs/CEditorStyle.h"
#include "app/ui/dialogs/DialogCombos.h"
#include "app/ui/dialogs/EditorDialogIds.h"
#include "app/ui/dialogs/PlayPanelBitmaps.h"
#include "platform/ui/CColumnList.h"
#include "platform/ui/CComboBox.h"

// ---- Rows -----------------------------------------------------------------------------------------

CString CStyleElementRows::CellText(int row, int column) const
{
    if (row < 0 || row >= RowCount() || column < 0)
        return CString();
    const std::vector<CString>& cells = m_Rows[static_cast<size_t>(row)].Cells;
    // A row may have fewer cells than the list has columns; the columns beyond its last cell stay
    // blank.
    return column < static_cast<int>(cells.size()) ? cells[static_cast<size_t>(column)] : CString();
}

bool CStyleElementRows::RowColour(int row, DWORD* colour) const
{
    if (row < 0 || row >= RowCount())
        return false;
    DWORD text = 0;
    StyleRowColours(m_Rows[static_cast<size_t>(row)].Data, &text, nullptr);
    if (colour)
        *colour = text;
    return true;
}

// The background is preset to 0xFFFFFFFF as a mark for "none". If StyleRowColours leaves the mark
// in place, the result is false and colour stays untouched, so the row has no background of its
// own.
bool CStyleElementRows::RowBackground(int row, DWORD* colour) const
{
    if (row < 0 || row >= RowCount())
        return false;
    DWORD text = 0;
    DWORD background = 0xFFFFFFFF;
    StyleRowColours(m_Rows[static_cast<size_t>(row)].Data, &text, &background);
    if (background == 0xFFFFFFFF)
        return false;
    if (colour)
        *colour = background;
    return true;
}

int CStyleElementRows::RowIcon(int row) const
{
    if (row < 0 || row >= RowCount())
        return -1;
    // Bit 14 (0x4000) of the data word marks a track with events. The result is an index into the
    // images set in OnInitDialog, so both orders have to change together.
    return (m_Rows[static_cast<size_t>(row)].Data & (1u << 14)) ? 0 : 1;
}

DWORD_PTR CStyleElementRows::RowData(int row) const
{
    return row >= 0 && row < RowCount() ? m_Rows[static_cast<size_t>(row)].Data : 0;
}

// ---- Dialog ---------------------------------------------------------------------------------------

CStyleElementDialog::CStyleElementDialog(UINT templateId, CSongApplication* app, CEditorStyle* style, CWnd* parent)
    : CDialog(templateId, parent), m_pApp(app), m_pStyle(style)
{
    RegisterPlayPanelBitmaps();
}

CColumnList* CStyleElementDialog::GetList() const
{
    return GetDlgItemAs<CColumnList>(IDC_ELEMENT_LIST);
}

void CStyleElementDialog::AddFilters(QBoxLayout* layout, bool withTrackFilter)
{
    auto* grid = new QGridLayout;
    struct Filter {
        int id;
        const char* label;
    };
    const Filter filters[4] = {{IDC_FILTER_DIVISION, "Division "},
                               {IDC_FILTER_VARIATION, "Variation"},
                               {IDC_FILTER_CHORD, "Chord"},
                               {IDC_FILTER_TRACK, "Track "}};
    // The track filter stands last in the table, so a count of 3 leaves it out. FillStyleCombo and
    // OnFilterChanged both cope with the combo box that is then absent.
    for (int i = 0; i < (withTrackFilter ? 4 : 3); ++i) {
        // Only the track label needs an id of its own, because BuildList hides and shows it
        // together with its combo box.
        QLabel* label = AddControl<QLabel>(filters[i].id == IDC_FILTER_TRACK ? IDC_FILTER_TRACK_LABEL : 0,
                                           filters[i].label);
        CComboBox* combo = AddControl<CComboBox>(filters[i].id);
        combo->setMinimumWidth(110);
        const int id = filters[i].id;
        // This signal also comes when code changes the index, so refilling a combo box has to
        // block it. The id is copied into the handler, as the filters table is gone by the time it
        // runs.
        connect(combo, &QComboBox::currentIndexChanged, this, [this, id](int) { OnFilterChanged(id); });
        grid->addWidget(label, 0, i);
        grid->addWidget(combo, 1, i);
    }
    layout->addLayout(grid);
}

CColumnList* CStyleElementDialog::AddElementList(const std::vector<std::pair<const char*, int>>& columns)
{
    CColumnList* list = AddControl<CColumnList>(IDC_ELEMENT_LIST);
    std::vector<COLUMN_LIST_COLUMN> titles;
    for (const auto& [title, width] : columns) {
        COLUMN_LIST_COLUMN column;
        column.title = title;
        column.width = width;
        titles.push_back(column);
    }
    list->SetColumns(titles);
    list->SetMultipleSelection(true);
    list->OnColumnClick = [this](int column) { OnColumnClick(column); };
    list->OnRowSelection = [this](int row, bool selected) { OnRowSelection(row, selected); };
    // The minimum width is the sum of the column widths plus 24: columns of 100 and 60 give 184.
    int width = 24;
    for (const auto& column : columns)
        width += column.second;
    list->setMinimumSize(width, 320);
    return list;
}

BOOL CStyleElementDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    for (int id : {IDC_FILTER_DIVISION, IDC_FILTER_VARIATION, IDC_FILTER_CHORD, IDC_FILTER_TRACK})
        FillCombo(id);
    if (CColumnList* list = GetList()) {
        list->SetImages({IDB_ELEMENT_WITH_EVENTS, IDB_ELEMENT_EMPTY});
        // The list works on the address of m_Rows. BuildList therefore replaces the vector inside
        // that object and never the object itself.
        list->SetRows(&m_Rows);
    }
    BuildList();
    return TRUE;
}

void CStyleElementDialog::FillStyleCombo(CComboBox* combo, const char* first, int firstValue, int kind, int division,
                                         int value)
{
    if (!combo)
        return;
    // Emptying a combo box and adding its first entry both change the current index. Unblocked,
    // each change would run OnFilterChanged on a half-filled list and could overwrite the filter
    // being shown.
    const QSignalBlocker quiet(combo);
    combo->ResetContent();
    ComboAddItem(combo, first, firstValue);
    for (const STYLE_CHOICE& choice : StyleChoices(kind, division))
        ComboAddItem(combo, choice.Text, choice.Value);
    ComboSelectItem(combo, value);
}

void CStyleElementDialog::FillCombo(int comboId)
{
    CComboBox* combo = GetDlgItemAs<CComboBox>(comboId);
    switch (comboId) {
    case IDC_FILTER_DIVISION:
        FillStyleCombo(combo, " All", STYLE_FILTER_ALL, STYLE_CHOICE_DIVISION, 0, m_Filter.Division);
        break;
    // The only filter whose choices depend on another one. A variation index of 3 is lowered to 2
    // before filling, so that the value to select exists in a list of three.
    case IDC_FILTER_VARIATION:
        // A fourth variation of the fills is their third.
        if (StyleVariationCount(m_Filter.Division) == 3 && m_Filter.Variation == 3)
            m_Filter.Variation = 2;
        FillStyleCombo(combo, " All", STYLE_FILTER_ALL, STYLE_CHOICE_VARIATION, m_Filter.Division, m_Filter.Variation);
        break;
    case IDC_FILTER_CHORD:
        FillStyleCombo(combo, " All", STYLE_FILTER_ALL, STYLE_CHOICE_CHORD, 0, m_Filter.ChordType);
        break;
    case IDC_FILTER_TRACK:
        FillStyleCombo(combo, " All", STYLE_FILTER_ALL, STYLE_CHOICE_TRACK, 0, m_Filter.Track);
        break;
    default:
        break;
    }
}

void CStyleElementDialog::OnFilterChanged(int comboId)
{
    CComboBox* combo = GetDlgItemAs<CComboBox>(comboId);
    const int index = combo ? combo->GetCurSel() : -1;
    // Covers a missing combo box as well as one without a selection; the filter then keeps its
    // value.
    if (index < 0)
        return;
    const int value = ComboSelectedItem(combo, STYLE_FILTER_ALL);
    int* filter = comboId == IDC_FILTER_DIVISION    ? &m_Filter.Division
                  : comboId == IDC_FILTER_VARIATION ? &m_Filter.Variation
                  : comboId == IDC_FILTER_CHORD     ? &m_Filter.ChordType
                                                    : &m_Filter.Track;
    // Choosing the same entry again costs no rebuild.
    if (*filter == value)
        return;
    *filter = value;
    // The fills have three variations: their list offers no fourth.
    if (comboId == IDC_FILTER_DIVISION && (value == STYLE_DIVISION_FILL_UP || value == STYLE_DIVISION_FILL_DOWN))
        FillCombo(IDC_FILTER_VARIATION);
    // Comes after the variation list is refilled, since that step may lower m_Filter.Variation and
    // the rows have to be built from the final value.
    BuildList();
}

// Flips the flag in m_Filter and makes the check box follow, whatever state the box had. The
// blocked signal keeps setChecked from calling back into a handler.
void CStyleElementDialog::OnDisplayTracks()
{
    m_Filter.DisplayTracks = !m_Filter.DisplayTracks;
    if (QCheckBox* box = GetDlgItemAs<QCheckBox>(IDC_DISPLAY_TRACKS)) {
        const QSignalBlocker quiet(box);
        box->setChecked(m_Filter.DisplayTracks);
    }
    BuildList();
}

void CStyleElementDialog::BuildList()
{
    for (int id : {IDC_FILTER_TRACK, IDC_FILTER_TRACK_LABEL})
        if (QWidget* control = GetDlgItem(id))
            control->setVisible(m_Filter.DisplayTracks);
    m_Rows.m_Rows = BuildStyleElementRows(m_pStyle, m_Filter, Markers());
    // The rows need their final order before the selection is restored below, because that goes by
    // row number.
    SortRows();
    CColumnList* list = GetList();
    if (!list)
        return;
    list->Reset();
    // The rows whose tracks carry the selected flag show selected.
    for (int row = 0; row < m_Rows.RowCount(); ++row) {
        int state = 0;
        SplitStyleRowData(m_Rows.m_Rows[static_cast<size_t>(row)].Data, nullptr, nullptr, nullptr, nullptr, nullptr,
                          &state);
        if (state & STYLE_STATE_SELECTED)
            list->SetRowSelected(row, true);
    }
}

void CStyleElementDialog::SortRows()
{
    const int column = m_SortColumn;
    const int sign = m_SortSign;
    // The stable sort keeps rows that compare equal in the order in which they were built, in both
    // directions, as the sign goes into the comparison and the result is not reversed afterwards.
    std::stable_sort(m_Rows.m_Rows.begin(), m_Rows.m_Rows.end(),
                     [column, sign](const STYLE_ELEMENT_ROW& a, const STYLE_ELEMENT_ROW& b) {
                         return CompareStyleRows(a.Data, b.Data, column, sign) < 0;
                     });
}

// A second click on the same column turns the direction round; another column takes over the
// current direction. From column 0 with sign 1, a click on 0 gives -1, a click on 2 sorts column 2
// with -1, and one more click on 2 gives 1.
void CStyleElementDialog::OnColumnClick(int column)
{
    if (column == m_SortColumn)
        m_SortSign = -m_SortSign;
    else
        m_SortColumn = column;
    BuildList();
}

void CStyleElementDialog::OnRowSelection(int row, bool selected)
{
    if (row < 0 || row >= m_Rows.RowCount())
        return;
    STYLE_ELEMENT_ROW& entry = m_Rows.m_Rows[static_cast<size_t>(row)];
    // The flag goes into the style because the rows are thrown away at the next rebuild; BuildList
    // then finds the selection there again.
    MarkStyleRowSelected(m_pStyle, entry.Data, m_Filter.DisplayTracks, selected);
    // The row's own word follows, so that its colours do.
    const DWORD flag = static_cast<DWORD>(STYLE_STATE_SELECTED) << 24;
    // The state sits in the data word from bit 24 upwards, so the flag is shifted there. This has
    // to agree with the way SplitStyleRowData takes the word apart.
    entry.Data = selected ? entry.Data | flag : entry.Data & ~flag;
    // A repaint is enough, since neither the set of rows nor their order is rebuilt for a
    // selection.
    if (CColumnList* list = GetList())
        list->viewport()->update();
}
