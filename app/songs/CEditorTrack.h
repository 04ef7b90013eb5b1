// A track of the song and style workspace, split into sub-tracks by sound. This holds what the
// instruments use of it (their IN and OUT recording tracks); the songs issue fills in the track.
#pragma once

class CEditorTrack {
public:
    CEditorTrack() = default;
    ~CEditorTrack() = default;

    // Deletes the track's events and patches.
    void Clear();  // the songs issue fills it in
};

// The one-character text of a sub-track index ("%c" of 'A' + index) for 0 to 25; buffer holds at
// least 2 characters. Another index leaves the buffer empty.
void SubTrackLetter(int index, char* buffer);
