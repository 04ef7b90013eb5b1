/*
 * Maps numeric ids to cursor shapes in one table, with one mutex held around each access to it.
 */
#include "platform/ui/CursorResources.h"

#include <map>
#include <mutex>

namespace {
std::mutex g_Lock;
std::map<unsigned, Qt::CursorShape> g_Cursors;
}

bool RegisterCursorResource(unsigned id, Qt::CursorShape shape)
{
    std::lock_guard<std::mutex> lock(g_Lock);
    // An id already present keeps its first shape, and emplace reports false.
    return g_Cursors.emplace(id, shape).second;
}

bool LoadCursorResource(unsigned id, QCursor* cursor)
{
    std::lock_guard<std::mutex> lock(g_Lock);
    auto found = g_Cursors.find(id);
    if (found == g_Cursors.end())
        return false;
    // A null cursor only asks whether the id is registered.
    if (cursor)
        *cursor = QCursor(found->second);
    return true;
}

void ResetCursorResources()
{
    std::lock_guard<std::mutex> lock(g_Lock);
    g_Cursors.clear();
}
