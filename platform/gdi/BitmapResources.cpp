/*
 * Keeps one map from id to shared picture data for the whole process, guarded by its mutex.
 * LoadBitmap attaches the registered data itself, so bitmaps of one id share it.
 */
#include "platform/gdi/BitmapResources.h"

#include <map>
#include <mutex>

#include "platform/gdi/CBitmap.h"

namespace {

struct Registry {
    std::mutex lock;
    std::map<unsigned, std::shared_ptr<CBitmapData>> pictures;
};

Registry& TheRegistry()
{
    // Made on first use, so static initialisers may register pictures in any order.
    static Registry registry;
    return registry;
}

}  // namespace

bool RegisterBitmapResource(unsigned id, int width, int height, int bitsPixel, CBitmapData::Recipe recipe)
{
    auto data = CBitmapData::FromRecipe(width, height, bitsPixel, std::move(recipe));
    if (!data)
        return false;
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.lock);
    // emplace leaves the earlier picture in place when the id is taken and reports that as false.
    return registry.pictures.emplace(id, std::move(data)).second;
}

std::shared_ptr<CBitmapData> FindBitmapResource(unsigned id)
{
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.lock);
    auto found = registry.pictures.find(id);
    return found == registry.pictures.end() ? nullptr : found->second;
}

void ResetBitmapResources()
{
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.lock);
    registry.pictures.clear();
}

BOOL CBitmap::LoadBitmap(UINT id)
{
    // Attach would refuse as well; this saves the lookup.
    if (m_Data)
        return FALSE;
    return Attach(FindBitmapResource(id));
}
