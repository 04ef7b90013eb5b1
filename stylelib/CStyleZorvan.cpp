/*
 * Manages the memory of one style: a three-level grid of song slots, the one-touch data and the
 * make-up records. Init builds the grid completely or leaves none, Free releases everything, and
 * Renew empties the style while reusing the grid's memory where it can. The three size fields
 * describe the grid that m_Songs points to, and both the release loops and the index checks depend
 * on them, so pointer and sizes must change together.
 */
#include "stylelib/CStyleZorvan.h"

#include <cstring>
#include <new>

#include "suite/Miruvo.h"
#include "stylelib/StyleInternal.h"

CStyleZorvan::CStyleZorvan()
    : m_Kinds(0), m_Variations(0), m_ChordTypes(0), m_Songs(nullptr), m_Header{}, m_OtsSetSize(0),
      m_OtsTotalSize(0), m_OtsData(nullptr), m_Resolution(0), m_Tempo(0), m_Numerator(0), m_Denominator(0),
      m_CommonSize(0), m_Common{}, m_MakeUp{}, m_Errors{}, m_Carry{}
{
}

CStyleZorvan::~CStyleZorvan()
{
    Free();
}

// Also releases a partly built grid: null rows are skipped, and deleting a null song does nothing.
void CStyleZorvan::FreeGrid()
{
    if (m_Songs) {
        for (int k = 0; k < m_Kinds; ++k) {
            if (!m_Songs[k])
                continue;
            for (int v = 0; v < m_Variations; ++v) {
                if (!m_Songs[k][v])
                    continue;
                for (int c = 0; c < m_ChordTypes; ++c)
                    delete m_Songs[k][v][c].song;
                delete[] m_Songs[k][v];
            }
            delete[] m_Songs[k];
        }
        delete[] m_Songs;
    }
    // Cleared pointer and sizes make a second call harmless and let GetSongData reject all
    // indexes.
    m_Songs = nullptr;
    m_Kinds = m_Variations = m_ChordTypes = 0;
}

// Only forgets the data. Callers holding any must release it first, or the pointers are lost.
void CStyleZorvan::ClearOtsAndMakeUp()
{
    m_OtsData = nullptr;
    m_OtsSetSize = 0;
    m_OtsTotalSize = 0;
    std::memset(m_MakeUp, 0, sizeof(m_MakeUp));
}

void CStyleZorvan::Free()
{
    // The header, tempo and time signature are left as they are; Init and Renew clear the header
    // themselves.
    FreeGrid();
    if (m_OtsTotalSize != 0 || m_OtsData)
        delete[] m_OtsData;
    for (MAKEUP_PART_TYPE& part : m_MakeUp)
        MakeUpPartRelease(&part);
    ClearOtsAndMakeUp();
}

void CStyleZorvan::Renew()
{
    // Reuse needs the full sizes and a song in each of the 5 x 4 x 3 = 60 slots; one gap makes
    // Renew rebuild from nothing.
    bool whole = m_Songs && m_Kinds == STYLE_KINDS && m_Variations == STYLE_VARIATIONS &&
                 m_ChordTypes == STYLE_CHORD_TYPES;
    for (int k = 0; whole && k < m_Kinds; ++k) {
        whole = m_Songs[k] != nullptr;
        for (int v = 0; whole && v < m_Variations; ++v) {
            whole = m_Songs[k][v] != nullptr;
            for (int c = 0; whole && c < m_ChordTypes; ++c)
                whole = m_Songs[k][v][c].song != nullptr;
        }
    }
    if (!whole) {
        Free();
        Init(true);
        return;
    }
    for (int k = 0; k < m_Kinds; ++k)
        for (int v = 0; v < m_Variations; ++v)
            for (int c = 0; c < m_ChordTypes; ++c) {
                CSongMIDI* song = m_Songs[k][v][c].song;
                // The old song is destroyed and a new one constructed at the same address, so
                // pointers from GetSong keep their value but then refer to an empty song.
                song->~CSongMIDI();
                try {
                    new (song) CSongMIDI;
                } catch (const std::bad_alloc&) {
                    ::operator delete(song);
                    // The constructor failed, so no song lives here: the raw memory was returned
                    // without running a destructor, and the null slot keeps Free from deleting it
                    // again.
                    m_Songs[k][v][c].song = nullptr;
                    Free();
                    Init(true);
                    return;
                }
            }
    std::memset(m_Header, 0, sizeof(m_Header));
    if (m_OtsTotalSize != 0 || m_OtsData)
        delete[] m_OtsData;
    for (MAKEUP_PART_TYPE& part : m_MakeUp)
        MakeUpPartRelease(&part);
    ClearOtsAndMakeUp();
}

void CStyleZorvan::Init(bool allocate)
{
    m_Kinds = m_Variations = m_ChordTypes = 0;
    // Overwrites the pointer without releasing it, so a grid still held here would leak.
    m_Songs = nullptr;
    std::memset(m_Header, 0, sizeof(m_Header));
    if (allocate) {
        bool failed = false;
        // The trailing parentheses zero the array. FreeGrid relies on this to tell rows not yet
        // made from real ones.
        m_Songs = new (std::nothrow) STYLE_SONG**[STYLE_KINDS]();
        if (m_Songs) {
            // Sizes first, so that a failure part way is released by FreeGrid.
            m_Kinds = STYLE_KINDS;
            m_Variations = STYLE_VARIATIONS;
            m_ChordTypes = STYLE_CHORD_TYPES;
            for (int k = 0; k < STYLE_KINDS && !failed; ++k) {
                m_Songs[k] = new (std::nothrow) STYLE_SONG*[STYLE_VARIATIONS]();
                if (!m_Songs[k]) {
                    failed = true;
                    break;
                }
                for (int v = 0; v < STYLE_VARIATIONS && !failed; ++v) {
                    m_Songs[k][v] = new (std::nothrow) STYLE_SONG[STYLE_CHORD_TYPES]();
                    if (!m_Songs[k][v]) {
                        failed = true;
                        break;
                    }
                    for (int c = 0; c < STYLE_CHORD_TYPES; ++c) {
                        // Catches both a failed allocation of the song and a bad_alloc from its
                        // constructor; the slot stays null in either case.
                        try {
                            m_Songs[k][v][c].song = new CSongMIDI;
                        } catch (const std::bad_alloc&) {
                            failed = true;
                            // Leaves just the innermost loop; the failed flag in the outer
                            // conditions stops the others.
                            break;
                        }
                    }
                }
            }
        } else {
            failed = true;
        }
        // A partial grid is never kept: after a failure the sizes are 0 and GetSong returns null.
        if (failed)
            FreeGrid();
    }
    ClearOtsAndMakeUp();
}

STYLE_SONG* CStyleZorvan::GetSongData(int kind, int variation, int chord)
{
    // Without a grid the sizes are 0, so any index fails here. With one, (1, 2, 0) is main,
    // variation 3, major.
    if (kind < 0 || variation < 0 || chord < 0 || kind >= m_Kinds || variation >= m_Variations || chord >= m_ChordTypes)
        return nullptr;
    if (!m_Songs || !m_Songs[kind] || !m_Songs[kind][variation])
        return nullptr;
    // Points into the grid itself, so it is valid only until the grid is released.
    return &m_Songs[kind][variation][chord];
}

CSongMIDI* CStyleZorvan::GetSong(int kind, int variation, int chord)
{
    STYLE_SONG* slot = GetSongData(kind, variation, chord);
    return slot ? slot->song : nullptr;
}
