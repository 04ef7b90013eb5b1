// Tempo, resolution and time signature of a song.
#pragma once

#include "suite/MiruvoApi.h"

constexpr int SONG_TEMPO_MIN = 10;
constexpr int SONG_TEMPO_MAX = 240;

class MIRUVO_API CSongPara {
public:
    CSongPara() = default;
    CSongPara(const CSongPara& other) = default;
    CSongPara& operator=(const CSongPara& other) = default;

    void ParaSet(int numerator, int denominator, int resolution, int tempo);
    // Brings the tempo into 10 to 240 BPM with a warning; always true.
    bool CheckPara();

    int m_Tempo = 60;         // beats per minute
    int m_Resolution = 120;   // ticks per quarter note
    int m_Numerator = 4;
    int m_Denominator = 4;    // as a note value
};
