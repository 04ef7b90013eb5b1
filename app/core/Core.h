// The public header of VEXA's application core.
#pragma once

#include "app/core/CMiruvoApp.h"
#include "app/core/CWorkspaceSettings.h"
#include "app/core/OperationMode.h"
#include "app/core/TaskState.h"
