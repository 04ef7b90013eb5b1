// The program's bitmap resources: pictures registered by numeric id, each drawn from a recipe the
// first time it is shown and shared by every bitmap that loads it (CBitmap::LoadBitmap).
#pragma once

#include <memory>

#include "platform/gdi/CBitmapData.h"

// Registers the picture of an id; false when the id is taken or the size or depth is invalid.
bool RegisterBitmapResource(unsigned id, int width, int height, int bitsPixel, CBitmapData::Recipe recipe);
// The picture of the id; null when none is registered.
std::shared_ptr<CBitmapData> FindBitmapResource(unsigned id);
// Forgets every registered picture (bitmaps that loaded one keep it); the ids are free again.
void ResetBitmapResources();
