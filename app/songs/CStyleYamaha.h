// The Yamaha style library's style object, as far as the style workspace uses it: constructed,
// asked to read "<path>.sty" and destroyed. That library lies outside this program and nothing of a
// *.sty file reaches the style's grid; this stand-in only opens the file.
#pragma once

class CStyleYamaha {
public:
    CStyleYamaha() = default;
    ~CStyleYamaha() = default;
    CStyleYamaha(const CStyleYamaha&) = delete;
    CStyleYamaha& operator=(const CStyleYamaha&) = delete;

    // Reads "<path>.sty" (path without extension): 0 when the file could be opened and read, 1
    // otherwise.
    int ReadFile(const char* path);
};
