// The images of the panes' trees (bitmaps 175, 176 and 825), drawn from recipes the first time a
// pane asks for them and registered as bitmap resources.
#pragma once

#include <vector>

#include <QIcon>

#include "platform/base/Types.h"

// The images of a list, one per index; the list's mask colour is transparent.
std::vector<QIcon> LoadViewImages(UINT bitmapId);

// The pictures of the Track View's transport buttons.
enum class TransportPicture { Play, Stop, Pause, Record, Rewind, Forward };
QIcon LoadTransportIcon(TransportPicture picture);
