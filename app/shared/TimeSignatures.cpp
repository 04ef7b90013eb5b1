/*
 * Translates between a time signature and its index by searching or reading one fixed table.
 */
#include "app/shared/TimeSignatures.h"

namespace {

struct TimeSignature {
    int numerator;
    int denominator;
};

// The position in this table is the index, so reordering the rows changes the meaning of every
// index in use.
constexpr TimeSignature kTimeSignatures[7] = {{4, 4}, {3, 4}, {2, 4}, {12, 8}, {6, 8}, {2, 2}, {5, 4}};

}  // namespace

int TimeSignatureToIndex(int numerator, int denominator)
{
    // Fractions are not reduced: 4/8 does not match 2/4 and gives -1.
    for (int i = 0; i < 7; ++i) {
        if (kTimeSignatures[i].numerator == numerator && kTimeSignatures[i].denominator == denominator)
            return i;
    }
    return -1;
}

int IndexToTimeSignature(int index, int* numerator, int* denominator)
{
    if (index < 0 || index > 6)
        return 1;
    if (numerator)
        *numerator = kTimeSignatures[index].numerator;
    if (denominator)
        *denominator = kTimeSignatures[index].denominator;
    return 0;
}
