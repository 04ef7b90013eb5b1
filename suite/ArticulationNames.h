// Names of controllers 80 and 81, the staccato and fall articulations of the maker's own sound
// engine. The controller names and the part parameter table both use them.
#pragma once

#define ARTICULATION_STACCATO "ZE: Staccacto"
#define ARTICULATION_FALL "ZE: Fall"
