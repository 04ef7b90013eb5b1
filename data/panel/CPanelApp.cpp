/*
 * Walks the four id tables in step with the four bitmap tables and attaches to each slot a picture
 * that is looked up by id and not yet drawn.
 */
#include "data/panel/CPanelApp.h"

#include <map>

#include "data/panel/Panel.h"
#include "data/panel/PanelResources.h"

namespace {

// The picture of a resource, kept as its recipe until it is first drawn; null when the library
// holds no such resource.
std::shared_ptr<CBitmapData> LoadBitmap(int id)
{
    const PANEL_RESOURCE* resource = PanelFindResource(id);
    if (!resource)
        return nullptr;
    // The recipe captures the bare pointer, so the resource record must outlive any later drawing.
    return CBitmapData::FromRecipe(resource->Width, resource->Height, resource->BitsPixel,
                                   [resource] { return PanelDrawPicture(*resource); });
}

class SlotLoader {
public:
    void Fill(CBitmap& bitmap, int id)
    {
        // Ids of zero or below mark a slot without a picture and are never looked up.
        if (id <= 0)
            return;
        auto found = m_Loaded.find(id);
        // A null result is stored too, so a missing id is searched for once only.
        if (found == m_Loaded.end())
            found = m_Loaded.emplace(id, LoadBitmap(id)).first;
        if (found->second)
            bitmap.Attach(found->second);
    }

private:
    std::map<int, std::shared_ptr<CBitmapData>> m_Loaded;
};

}  // namespace

BOOL CPanelApp::InitInstance()
{
    // One loader serves all four tables, so an id repeated across tables also shares its picture.
    SlotLoader loader;
    // The loop bounds here and below repeat the array sizes in Panel.h and must change with them.
    for (int r = 0; r < 2; ++r)
        for (int s = 0; s < 16; ++s)
            loader.Fill(PanelBackgrounds[r].Bitmap[s], PanelBackgroundIds[r][s]);
    for (int r = 0; r < 2; ++r)
        for (int s = 0; s < 8; ++s)
            loader.Fill(PanelControllers[r].Bitmap[s], PanelControllerIds[r][s]);
    for (int r = 0; r < 47; ++r)
        loader.Fill(PanelModules[r].Bitmap, PanelModuleIds[r]);
    for (int r = 0; r < 33; ++r)
        for (int s = 0; s < 3; ++s)
            loader.Fill(PanelSoundBanks[r].Bitmap[s], PanelSoundBankIds[r][s]);
    return TRUE;
}
