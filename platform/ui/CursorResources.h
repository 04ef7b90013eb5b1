// The program's cursor resources: a cursor shape registered by numeric id.
#pragma once

#include <QCursor>

// False when the id is taken.
bool RegisterCursorResource(unsigned id, Qt::CursorShape shape);
// False when no cursor of the id is registered.
bool LoadCursorResource(unsigned id, QCursor* cursor);
// Forgets every registered cursor; the ids are free again.
void ResetCursorResources();
