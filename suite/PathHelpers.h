// Splitting a path at its last separator ('/' or '\\', the later wins).
#pragma once

#include "platform/base/CString.h"
#include "suite/MiruvoApi.h"

// The part behind the last separator; the whole path when it holds none.
MIRUVO_API CString RemovePath(CString* path);
// The part before the last separator, without it; empty when the path holds none.
MIRUVO_API CString ExtractPath(CString* path);
