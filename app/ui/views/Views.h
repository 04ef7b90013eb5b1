// The public header of app/ui/views: the Part, Track and Table View panes and what they need of
// the application object.
#pragma once

#include "app/ui/views/CPartView.h"
#include "app/ui/views/CTableView.h"
#include "app/ui/views/CTrackView.h"
#include "app/ui/views/CViewApplication.h"
