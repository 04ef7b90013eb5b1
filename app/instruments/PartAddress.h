// The address bytes of a part in the instrument maker's part-parameter messages.
#pragma once

// 0x40 for song parts (kind 0), 0x50 for style and tone parts (kinds 1 and 2), 0 otherwise.
int PartAddressBase(int partKind);
// The second address byte of the part in block 0x40 or 0x50, or -1.
int PartToAddressByte(int part, int block);
// The performance-part address byte (block 0x18 only), or -1.
int PartToSystemAddressByte(int part, int block);
