/*
 * Routes a command id to a handler by searching a chain of message maps, from the object's own map
 * through its bases. The first match wins, so a derived entry hides a base one.
 */
#include "platform/ui/CCmdTarget.h"

#include "platform/ui/CCmdUI.h"

const AFX_MSGMAP* CCmdTarget::GetThisCommandMap()
{
    // The row with both handlers null ends the table; FindEntry reads on until it meets one.
    static const AFX_MSGMAP_ENTRY entries[] = {{0, nullptr, nullptr}};
    static const AFX_MSGMAP map = {nullptr, entries};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetCommandMap() const
{
    return GetThisCommandMap();
}

const AFX_MSGMAP_ENTRY* CCmdTarget::FindEntry(UINT id, bool update) const
{
    for (const AFX_MSGMAP* map = GetCommandMap(); map;
         map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* entry = map->lpEntries; entry->pfn || entry->pfnUI; ++entry) {
            // An entry lacking the wanted kind is passed over, so a command handler and its update
            // handler may come from different maps.
            if (entry->nID == id && (update ? entry->pfnUI != nullptr : entry->pfn != nullptr))
                return entry;
        }
    }
    return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT id)
{
    const AFX_MSGMAP_ENTRY* entry = FindEntry(id, false);
    if (!entry)
        return FALSE;
    entry->pfn(this);
    return TRUE;
}

BOOL CCmdTarget::OnUpdateCmdUI(CCmdUI* ui)
{
    if (!ui)
        return FALSE;
    const AFX_MSGMAP_ENTRY* entry = FindEntry(ui->m_nID, true);
    if (!entry)
        return FALSE;
    entry->pfnUI(this, ui);
    return TRUE;
}

BOOL CCmdTarget::HasCommandHandler(UINT id) const
{
    return FindEntry(id, false) != nullptr;
}
