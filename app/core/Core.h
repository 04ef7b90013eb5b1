// The public header of VEXA's application core.
#pragma once

#include "app/core/CMiruvoApp.h"
#include "app/core/CWorkspaceSettings.h"
#include "app/core/ColourRecords.h"
#include "app/core/OperationMode.h"
#include "app/core/TaskState.h"
#include "app/core/TextFile.h"
#include "app/core/TimeSignatures.h"
