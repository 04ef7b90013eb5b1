// What the style folder scan reads of a style file: tempo and time signature.
#pragma once

#include <cstddef>

struct STYLE_FILE_HEADER {
    int Tempo = -1;
    int Numerator = 4;
    int Denominator = 4;
};

// Reads the header of a style file given as its bytes; name (the path without its extension)
// names it in the style library's own messages. 0 on success.
int ReadStyleFileHeader(const unsigned char* data, size_t size, const char* name, STYLE_FILE_HEADER* header);
