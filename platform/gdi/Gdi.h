// The public header of platform/gdi.
#pragma once

#include "platform/gdi/BitmapResources.h"
#include "platform/gdi/CBitmap.h"
#include "platform/gdi/CBitmapData.h"
#include "platform/gdi/CBrush.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CFont.h"
#include "platform/gdi/CImageList.h"
#include "platform/gdi/CPen.h"
#include "platform/gdi/CPoint.h"
#include "platform/gdi/CRect.h"
#include "platform/gdi/CSize.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/gdi/Text1252.h"
