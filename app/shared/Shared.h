// The public header of app/shared: the records and tables every folder of the program's model uses
// (the settings record and the kinds of its last folders, task states, operation modes, time
// signatures, the text file reader, colour records, the ids of the UI and thread messages, the
// command ids).
#pragma once

#include "app/shared/CWorkspaceSettings.h"
#include "app/shared/ColourRecords.h"
#include "app/shared/CommandIds.h"
#include "app/shared/FolderKinds.h"
#include "app/shared/InstrumentIds.h"
#include "app/shared/OperationMode.h"
#include "app/shared/SongPosition.h"
#include "app/shared/TaskState.h"
#include "app/shared/TextFile.h"
#include "app/shared/ThreadMessages.h"
#include "app/shared/TimeSignatures.h"
#include "app/shared/UiMessages.h"
