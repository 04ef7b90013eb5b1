// The public header of MIRUVO, the suite library: song model, names, exporters, the part parameter
// table, log file, callbacks, path helpers and name packing.
#pragma once

#include "suite/CDataMIDI.h"
#include "suite/CEventMIDI.h"
#include "suite/CPatchMIDI.h"
#include "suite/CSongMIDI.h"
#include "suite/CSongPara.h"
#include "suite/CTrackMIDI.h"
#include "suite/Callbacks.h"
#include "suite/Exporter.h"
#include "suite/LogFile.h"
#include "suite/MidiFile.h"
#include "suite/MidiNames.h"
#include "suite/MiruvoApi.h"
#include "suite/NamePacking.h"
#include "suite/PartParameters.h"
#include "suite/Patch.h"
#include "suite/PathHelpers.h"
#include "suite/SongTime.h"
