/*
 * Sorts part numbers into song, style and tone parts by fixed ranges and lists, and translates
 * tone parts to the parts whose channels they play on.
 */
#include "app/instruments/CArrangerModel.h"

bool CArrangerModel::IsSongPart(int part)
{
    return part >= 0 && part < 16;
}

bool CArrangerModel::IsStylePart(int part)
{
    switch (part) {
    case 0:
    case 1:
    case 2:
    case 4:
    case 6:
    case 7:
    case 8:
    case 9:
        return true;
    default:
        return false;
    }
}

bool CArrangerModel::IsTonePart(int part, int partCount, int* channelPart)
{
    if (part < 16 || part >= partCount)
        return false;
    if (channelPart)
        *channelPart = MapTonePartToChannelPart(part);
    return true;
}

int CArrangerModel::MapTonePartToChannelPart(int part)
{
    static constexpr int kChannelParts[8] = {3, 5, 10, 11, 12, 13, 14, 15};
    // Other numbers come back unchanged: 18 gives kChannelParts[2] = 10, 24 stays 24.
    if (part >= 16 && part < 24)
        return kChannelParts[part - 16];
    return part;
}
