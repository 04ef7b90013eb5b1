// The public header of platform/gdi.
#pragma once

#include "platform/gdi/CBitmap.h"
#include "platform/gdi/CBitmapData.h"
