#include "app/songs/CEditorTrack.h"

#include <cstdio>

void CEditorTrack::Clear() {}

void SubTrackLetter(int index, char* buffer)
{
    if (!buffer)
        return;
    buffer[0] = 0;
    if (index >= 0 && index <= 25)
        std::snprintf(buffer, 2, "%c", 'A' + index);
}
