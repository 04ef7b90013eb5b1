/*
 * Supplies the panel's pictures and draws them and the value texts at the current zoom. The
 * picture lookups check their indices and then go through Sets(), which collects the pictures once
 * on first use. PanelStretchBitmap draws an original of the right size directly, takes a scaled
 * copy from a shared cache that drops the least recently used, or lets StretchBlt scale when a
 * copy would exceed the cache's bound. Fonts are made per control and zoom by CPanelFont. The
 * drawing functions put back the DC settings they change.
 */
#include "app/ui/panel/PanelDrawing.h"

#include <list>
#include <map>
#include <mutex>
#include <tuple>

#include <QFont>

#include "app/instruments/CInstrument.h"
#include "app/instruments/SoundRecord.h"
#include "data/panel/Panel.h"
#include "platform/base/Log.h"
#include "platform/gdi/CDC.h"
#include "suite/LogFile.h"

namespace {

// The array sizes are repeated in the loops of Sets() and in the range checks of the lookups, so
// they must change together.
struct PICTURE_SETS {
    const BACKGROUND_BITMAPS_TYPE* Backgrounds[2] = {};
    const CONTROLLER_BITMAPS_TYPE* Controllers[2] = {};
    const MODULES_BITMAPS_TYPE* Modules[47] = {};
};

const PICTURE_SETS& Sets()
{
    // Runs once, and does more than fill the table: it also sets the SOUND_BANK pictures and the
    // font substitution. Whatever depends on those needs a call to Sets() first.
    static const PICTURE_SETS sets = [] {
        PICTURE_SETS made;
        for (int set = 0; set < 2; ++set) {
            made.Backgrounds[set] = &PanelBackgrounds[set];
            made.Controllers[set] = &PanelControllers[set];
        }
        for (int i = 0; i < 47; ++i)
            made.Modules[i] = &PanelModules[i];
        for (int row = 0; row < SOUND_BANK_COUNT; ++row) {
            // A picture without a handle is entered as null, so PanelSoundBank can return the
            // entry without passing it through Existing().
            for (int k = 0; k < 3; ++k)
                SOUND_BANK[row].Bitmaps[k] = PanelSoundBanks[row].Bitmap[k].GetSafeHandle()
                                                 ? &PanelSoundBanks[row].Bitmap[k]
                                                 : nullptr;
        }
        // "Arial" is drawn with its metric twin.
        QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
        LogFileWrite("Bitmaps for support of Zorvan CANTTARA loaded\n");
        return made;
    }();
    return sets;
}

const CBitmap* Existing(const CBitmap& bitmap)
{
    return bitmap.GetSafeHandle() ? &bitmap : nullptr;
}

// Scaled copies, most recently used first; bounded by their pixel bytes.
class ScaledPictures {
public:
    // The returned pointer belongs to the cache and lasts until a later Get, SetBound or Clear
    // drops the entry, so it is for drawing at once and not for keeping.
    const CBitmap* Get(const CBitmap& source, int width, int height)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        // The key is the address of the pixel data with the target size, so one picture at two
        // sizes makes two entries. Were the data freed, another picture could get the same address
        // and find the wrong copy; hence the entry's share in the source.
        Key key{source.GetSafeHandle(), width, height};
        auto found = m_Index.find(key);
        if (found != m_Index.end()) {
            // Relinks the node without copying it, so the iterators in m_Index stay valid.
            m_Entries.splice(m_Entries.begin(), m_Entries, found->second);
            return &found->second->Bitmap;
        }
        QImage scaled = source.GetImage().scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (scaled.isNull())
            return nullptr;
        m_Entries.emplace_front();
        Entry& entry = m_Entries.front();
        entry.KeyOf = key;
        entry.Source = source.GetData();  // keeps the source alive while its key is in use
        // Must be read before the image is moved into the bitmap below.
        entry.Bytes = static_cast<size_t>(scaled.sizeInBytes());
        entry.Bitmap.Attach(CBitmapData::FromImage(std::move(scaled)));
        m_Index[key] = m_Entries.begin();
        m_Bytes += entry.Bytes;
        ++m_Made;
        // Trim leaves at least one entry and drops from the back, so the front is still the copy
        // just made.
        Trim();
        return &m_Entries.front().Bitmap;
    }

    // Whether a copy of this size is kept (at most the bound, at 32 bits a pixel).
    bool Fits(int width, int height)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        // Widened before multiplying so that large sizes do not overflow int. With the default
        // bound of 16777216 bytes, 2048 by 2048 just fits and one more column does not.
        return static_cast<size_t>(width) * static_cast<size_t>(height) * 4 <= m_Bound;
    }

    size_t SetBound(size_t bytes)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        const size_t previous = m_Bound;
        m_Bound = bytes;
        // Even a bound of 0 leaves the newest copy in place; only Clear() empties the cache.
        Trim();
        return previous;
    }

    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Index.clear();
        m_Entries.clear();
        // The byte sum must follow the entries, or Trim would later drop copies too early. m_Made
        // is left alone and goes on counting.
        m_Bytes = 0;
    }

    int Count()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return static_cast<int>(m_Entries.size());
    }

    int Made()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Made;
    }

private:
    using Key = std::tuple<const CBitmapData*, int, int>;
    struct Entry {
        Key KeyOf;
        std::shared_ptr<CBitmapData> Source;
        size_t Bytes = 0;
        CBitmap Bitmap;
    };
    // Under the lock: drops the least recently used copies beyond the bound.
    void Trim()
    {
        // With a bound of 100 and copies of 60, 30 and 40 bytes, newest first, the sum of 130
        // drops the 40 and stops at 90.
        while (m_Bytes > m_Bound && m_Entries.size() > 1) {
            Entry& last = m_Entries.back();
            m_Bytes -= last.Bytes;
            // The index entry goes first, as its key is read from the list entry that pop_back
            // destroys.
            m_Index.erase(last.KeyOf);
            m_Entries.pop_back();
        }
    }

    std::mutex m_Lock;
    std::list<Entry> m_Entries;
    std::map<Key, std::list<Entry>::iterator> m_Index;
    size_t m_Bytes = 0;
    size_t m_Bound = kScaledPicturesBound;
    int m_Made = 0;
};

ScaledPictures& Scaled()
{
    static ScaledPictures pictures;
    return pictures;
}

} // namespace

int PanelSetOf(const CInstrument* instrument)
{
    if (!instrument)
        return PANEL_SET_NONE;
    if (instrument->m_TypeId == INSTRUMENT_SOUND_MODULE)
        return 0;
    if (instrument->IsArrangerQL())
        return 1;
    return PANEL_SET_NONE;
}

void PanelPicturesInit()
{
    Sets();
}

const CBitmap* PanelBackground(int set, int index)
{
    // Checked before Sets(), so a wrong index does not trigger the loading.
    if (set < 0 || set > 1 || index < 0 || index >= 16)
        return nullptr;
    return Existing(Sets().Backgrounds[set]->Bitmap[index]);
}

const CBitmap* PanelController(int set, int index)
{
    if (set < 0 || set > 1 || index < 0 || index >= 8)
        return nullptr;
    return Existing(Sets().Controllers[set]->Bitmap[index]);
}

const CBitmap* PanelModule(int index)
{
    if (index < 0 || index >= 47)
        return nullptr;
    return Existing(Sets().Modules[index]->Bitmap);
}

const CBitmap* PanelSoundBank(int row, int index)
{
    if (row < 0 || row >= SOUND_BANK_COUNT || index < 0 || index >= 3)
        return nullptr;
    // Called for its side effect: on first use it fills the rows that the next line reads.
    Sets();
    return SOUND_BANK[row].Bitmaps[index];
}

void PanelStretchBitmap(CDC* dc, const CBitmap* bitmap, int x, int y, int width, int height)
{
    if (!dc || !bitmap || !bitmap->GetSafeHandle() || width <= 0 || height <= 0)
        return;
    BITMAP info;
    bitmap->GetBitmap(&info);
    const CBitmap* drawn = bitmap;
    // The source size equals the target for an original of the right size and for a scaled copy;
    // only the branch without a copy changes it.
    int sourceWidth = width;
    int sourceHeight = height;
    if (info.bmWidth != width || info.bmHeight != height) {
        if (Scaled().Fits(width, height)) {
            drawn = Scaled().Get(*bitmap, width, height);
        } else {
            // Too large to keep scaled (a background at 200 %): scaled as it is drawn, only where
            // the window is painted.
            sourceWidth = info.bmWidth;
            sourceHeight = info.bmHeight;
        }
    }
    // Reached with null when the smooth scaling failed; nothing is drawn then.
    if (!drawn)
        return;
    CDC memory;
    memory.CreateCompatibleDC(dc);
    CBitmap* previous = memory.SelectObject(const_cast<CBitmap*>(drawn));
    int mode = dc->SetStretchBltMode(HALFTONE);
    dc->StretchBlt(x, y, width, height, &memory, 0, 0, sourceWidth, sourceHeight, SRCCOPY);
    dc->SetStretchBltMode(mode);
    // The bitmap must leave the memory DC before that DC is destroyed at the end of the function.
    memory.SelectObject(previous);
}

size_t PanelSetScaledPicturesBound(size_t bytes)
{
    return Scaled().SetBound(bytes);
}

void PanelClearScaledPictures()
{
    Scaled().Clear();
}

int PanelScaledPictureCount()
{
    return Scaled().Count();
}

int PanelScaledPicturesMade()
{
    return Scaled().Made();
}

void PanelCreateFont(CFont* font, int cellHeight, int weight)
{
    if (!font)
        return;
    // Frees the earlier font, so the same CFont object can be made again for another zoom.
    font->DeleteObject();
    font->CreateFont(cellHeight, 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                     ANTIALIASED_QUALITY, VARIABLE_PITCH | FF_SWISS, "Arial");
}

bool CPanelFont::SetHeight(int height)
{
    if (m_pFont && height == m_Height)
        return false;
    m_Height = height;
    // No longer matches the zoom of the last font, so Get() makes the new one. Pointers to the old
    // CFont end here.
    m_Zoom = 0.0;
    m_pFont = std::make_unique<CFont>();
    return true;
}

CFont* CPanelFont::Get(double zoom)
{
    if (!m_pFont)
        SetHeight(m_Height);
    if (zoom != m_Zoom || !m_pFont->IsCreated()) {
        // Height 14 at zoom 1.5 gives 21. A height that truncates to 0 is raised to 1, because GDI
        // takes 0 as a request for its default height; an unset height passes that 0 on purpose.
        PanelCreateFont(m_pFont.get(), m_Height > 0 ? std::max(1, PanelScale(m_Height, zoom)) : 0);
        m_Zoom = zoom;
    }
    return m_pFont.get();
}

COLORREF PanelTextColour(COLORREF normal, COLORREF highlight, bool highlighted, bool active)
{
    // Highlighting wins over the inactive state. Otherwise an inactive 255, 128, 1 becomes 127,
    // 64, 0 by integer division.
    if (highlighted)
        return highlight;
    if (active)
        return normal;
    return RGB(GetRValue(normal) / 2, GetGValue(normal) / 2, GetBValue(normal) / 2);
}

void PanelDrawText(CDC* dc, CFont* font, COLORREF colour, int x, int y, double zoom, const CString& text)
{
    if (!dc || text.IsEmpty())
        return;
    // Without a font the one already selected in the DC is used, and there is nothing to put back.
    CFont* previous = font ? dc->SelectObject(font) : nullptr;
    int mode = dc->SetBkMode(TRANSPARENT);
    COLORREF old = dc->SetTextColor(colour);
    // The zoom moves only the position; the size of the text comes from the font, which should be
    // made for the same zoom.
    dc->TextOut(PanelScale(x, zoom), PanelScale(y, zoom), text);
    dc->SetTextColor(old);
    dc->SetBkMode(mode);
    if (font)
        dc->SelectObject(previous);
}
