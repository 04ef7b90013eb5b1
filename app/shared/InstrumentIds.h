// The ids of the instruments: the type id of an instrument object, and "no instrument".
#pragma once

constexpr int INSTRUMENT_SOUND_MODULE = 0;
constexpr int INSTRUMENT_QL_4M = 1;
constexpr int INSTRUMENT_QL_3 = 2;
constexpr int INSTRUMENT_QL_6 = 3;
constexpr int INSTRUMENT_GM = -1;
constexpr int INSTRUMENT_GM2 = -2;
constexpr int INSTRUMENT_UNKNOWN_MODEL = -80;
constexpr int INSTRUMENT_CONTROLLER_1 = -101;
constexpr int INSTRUMENT_CONTROLLER_2 = -102;
constexpr int INSTRUMENT_CONTROLLER_3 = -103;
constexpr int INSTRUMENT_NONE = -120;
