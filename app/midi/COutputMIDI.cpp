/*
 * Defines the output thread's constructor, destructor and empty message map.
 */
#include "app/midi/COutputMIDI.h"

BEGIN_THREAD_MESSAGE_MAP(COutputMIDI, CWinThread)
END_THREAD_MESSAGE_MAP()

COutputMIDI::COutputMIDI() = default;

COutputMIDI::~COutputMIDI() = default;
