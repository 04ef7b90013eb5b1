// The song workspace. This holds what the instruments read of it (its substitutes); the songs issue
// fills in the workspace.
#pragma once

#include <vector>

#include "app/songs/CSubstitute.h"

class CEditorSong {
public:
    CEditorSong() = default;

    std::vector<CSubstitute> m_Substitutes;  // one per sub-track; the songs issue fills it in
};
