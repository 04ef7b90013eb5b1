/*
 * Sets a song's time parameters without any check and, as a separate step, moves a tempo outside
 * the limits to the nearer one with a message box.
 */
#include "suite/CSongPara.h"

#include "platform/base/CString.h"
#include "platform/base/MessageBox.h"

void CSongPara::ParaSet(int numerator, int denominator, int resolution, int tempo)
{
    m_Numerator = numerator;
    m_Denominator = denominator;
    m_Resolution = resolution;
    m_Tempo = tempo;
}

bool CSongPara::CheckPara()
{
    // Kept for the message, as m_Tempo is overwritten first: 300 is reported, 240 stays.
    int tempo = m_Tempo;
    if (tempo < SONG_TEMPO_MIN)
        m_Tempo = SONG_TEMPO_MIN;
    else if (tempo > SONG_TEMPO_MAX)
        m_Tempo = SONG_TEMPO_MAX;
    else
        return true;
    CString text;
    text.Format("Selected song/style has a tempo of %d BPM.\nMIRUVO supports only a tempo between %d and %d!\n"
                "The tempo will be set to %d",
                tempo, SONG_TEMPO_MIN, SONG_TEMPO_MAX, m_Tempo);
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    return true;
}
