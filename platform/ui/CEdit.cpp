#include "platform/ui/CEdit.h"

#include <algorithm>

CEdit::CEdit(QWidget* parent) : CWndT<QLineEdit>(parent)
{
}

void CEdit::SetLimitText(UINT limit)
{
    setMaxLength(limit == 0 ? 32767 : static_cast<int>(std::min<UINT>(limit, 0x7FFFFFFF)));
}

void CEdit::SetSel(int start, int end)
{
    if (start == 0 && end == -1)
        selectAll();
    else if (start < 0)
        deselect();
    else
        setSelection(start, std::max(0, end - start));
}
