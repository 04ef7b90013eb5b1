// The seven time signatures that style filters and songs choose from, by index: 0 4/4, 1 3/4,
// 2 2/4, 3 12/8, 4 6/8, 5 2/2, 6 5/4.
#pragma once

// The index of the time signature, -1 when it is not one of the seven.
int TimeSignatureToIndex(int numerator, int denominator);
// Writes the time signature of index 0 to 6 and returns 0; another index returns 1 and writes
// nothing.
int IndexToTimeSignature(int index, int* numerator, int* denominator);
