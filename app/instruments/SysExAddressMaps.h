// The small maps between part numbers, GS address bytes and controller numbers that the
// part-parameter messages use.
#pragma once

// The controller number of a GS part-parameter byte (0x19 volume -> 7, 0x1C pan -> 10, ...); -1
// for a byte without controller.
int GsAddressToController(int gsByte);
// The GS part-parameter byte of a controller number; -1 for a controller without one.
int ControllerToGsAddress(int controller);
// The GS block of a part kind: 0x40 for song parts (0), 0x50 for style and tone parts (1, 2), 0
// otherwise.
int PartAddressBase(int partKind);
// The second address byte of a part in block 0x40 or 0x50; -1 for a part the block does not hold
// or another block.
int PartToAddressByte(int part, int block);
// The first address byte of the parts' own blocks (18 00 2p).
constexpr int OWN_PART_BLOCK = 0x18;
// The performance-part address byte of a part in block 0x18 (a tone part shares the byte of the
// channel part it plays on); -1 for anything else.
int PartToSystemAddressByte(int part, int block);
