// Message files of any size in the form of the program's exports, for tests and benchmarks: before
// each message an empty line and a comment line, then a blank, the quoted description and the
// bytes, each followed by ';'. Notes, controllers, program changes, pitch bends, GS data sets (their
// checksums written out, or now and then as CS) and now and then a SysEx of 200 bytes; every 64th
// line of a message is a tempo meta event, which the reader leaves out.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/base/Types.h"

struct MESSAGE_FILE_TEXT {
    std::string text;
    // The messages the reader takes, in order (kept only when asked for).
    std::vector<std::vector<BYTE>> messages;
    size_t count = 0;
};

// A file of at least the given size.
inline MESSAGE_FILE_TEXT MakeMessageFileText(size_t bytes, bool hexadecimal, bool keepMessages = true)
{
    MESSAGE_FILE_TEXT file;
    file.text.reserve(bytes + 1024);
    std::vector<BYTE> m;
    char number[16];
    for (size_t i = 0; file.text.size() < bytes; ++i) {
        const BYTE channel = static_cast<BYTE>(i % 16);
        const BYTE value = static_cast<BYTE>((i * 7) % 128);
        const char* description = "";
        bool checksumToken = false;
        m.clear();
        if (i % 64 == 63) {
            // Left out by the reader.
            file.text += hexadecimal ? "\n# META Tempo    \n \"META Tempo\" FF;;51;07;A1;20;\n"
                                     : "\n# META Tempo    \n \"META Tempo\" 255;;81;7;161;32;\n";
            continue;
        }
        switch (i % 8) {
        case 0: description = "NOTE ON"; m = {static_cast<BYTE>(0x90 | channel), static_cast<BYTE>(36 + i % 48), 100}; break;
        case 1: description = "NOTE OFF"; m = {static_cast<BYTE>(0x80 | channel), static_cast<BYTE>(36 + i % 48), 0}; break;
        case 2: description = "CONTROL Volume"; m = {static_cast<BYTE>(0xB0 | channel), 7, value}; break;
        case 3: description = "PROGRAM"; m = {static_cast<BYTE>(0xC0 | channel), value}; break;
        case 4: description = "PITCH BEND"; m = {static_cast<BYTE>(0xE0 | channel), 0, value}; break;
        case 5:
        case 6: {
            description = "SYS EX (GS Mode) Part Level";
            m = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, static_cast<BYTE>(0x10 | channel), 0x19, value, 0, 0xF7};
            int sum = 0;
            for (size_t b = 5; b + 2 < m.size(); ++b)
                sum += m[b];
            m[m.size() - 2] = static_cast<BYTE>((128 - sum % 128) % 128);
            checksumToken = i % 16 == 6;
            break;
        }
        default:
            if (i % 512 == 7) {
                description = "SYS-EX Universal";
                m = {0xF0, 0x7E, 0x7F};
                while (m.size() < 199)
                    m.push_back(static_cast<BYTE>(m.size() % 128));
                m.push_back(0xF7);
            } else {
                description = "CONTROL Expression";
                m = {static_cast<BYTE>(0xB0 | channel), 11, value};
            }
            break;
        }
        file.text += "\n# ";
        file.text += description;
        file.text += "    \n \"";
        file.text += description;
        file.text += "\" ";
        for (size_t b = 0; b < m.size(); ++b) {
            if (checksumToken && b + 2 == m.size())
                file.text += "CS";
            else {
                std::snprintf(number, sizeof number, hexadecimal ? "%02X" : "%d", m[b]);
                file.text += number;
            }
            file.text += ';';
        }
        file.text += '\n';
        ++file.count;
        if (keepMessages)
            file.messages.push_back(m);
    }
    return file;
}
