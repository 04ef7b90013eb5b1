/*
 * Reads the file to its end in 4096-byte blocks and drops the data; a short block ends the loop,
 * and ferror tells failure from end of file.
 */
#include "app/songs/CStyleYamaha.h"

#include <cstdio>
#include <string>

#include "platform/base/Files.h"

int CStyleYamaha::ReadFile(const char* path)
{
    const std::string name = std::string(path ? path : "") + ".sty";
    FILE* file = FOpenForReading(name.c_str());
    if (!file)
        return 1;
    unsigned char block[4096];
    while (std::fread(block, 1, sizeof block, file) == sizeof block) {
    }
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    return failed ? 1 : 0;
}
