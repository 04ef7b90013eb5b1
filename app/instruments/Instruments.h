// The public header of app/instruments: instruments, parts, look-up tables, sounds, user-defined
// instruments, the substitution table, substitutes and the messages they send, and the MIDI threads
// that serve them (input, output, controllers, the message thread and its SysEx jobs, traffic logs).
#pragma once

#include "app/instruments/CController.h"
#include "app/instruments/CEffectUnit.h"
#include "app/instruments/CInputMIDI.h"
#include "app/instruments/CInstrument.h"
#include "app/instruments/CInstrumentApplication.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/CMessageThread.h"
#include "app/instruments/COutputMIDI.h"
#include "app/instruments/CPatchINS.h"
#include "app/instruments/CProcessController.h"
#include "app/instruments/CSoundBox.h"
#include "app/instruments/CSubstitute.h"
#include "app/instruments/InstrumentTypes.h"
#include "app/instruments/KeyAssignment.h"
#include "app/instruments/MessageTables.h"
#include "app/instruments/ParameterMessage.h"
#include "app/instruments/ParameterValueText.h"
#include "app/instruments/PartLut.h"
#include "app/instruments/SoundModule.h"
#include "app/instruments/SoundRecord.h"
#include "app/instruments/SubstitutionTable.h"
#include "app/instruments/SysExAddressMaps.h"
#include "app/instruments/SysExJob.h"
#include "app/instruments/TrafficLog.h"
