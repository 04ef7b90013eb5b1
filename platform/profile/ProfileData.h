// The contents of a profile file: sections of named values (text, integer or binary), read from
// and written as INI-style text.
//
//   [Settings\Zorvan QL-4m]
//   MIDI DEVICE IN NAME="QL-4m MIDI 1"     text: quoted, with \\ \" \n \r \t \xHH escapes
//   Count=12                               integer: decimal
//   Block=hex:00ff10                       binary: hex digits ("," and blanks may separate bytes)
//   Folder=/home/user/Songs                text edited by hand: unquoted, taken as it stands
//
// Lines starting with ';' or '#' are comments; "\r\n", "\n" and a lone "\r" end lines; a UTF-8
// byte-order mark at the start is skipped. Section and value names are matched without regard to
// ASCII case; the later of two equal names wins.
//
// The text is kept line by line, so that a file edited by hand keeps what it holds through a write:
// its byte-order mark, line ends, comments, blank lines and lines that are no values stay as they
// were; a value set replaces only the text after the '=' of its line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

enum class ProfileType { None, String, Int, Binary, Invalid };

struct ProfileValue {
    ProfileType Type = ProfileType::None;
    std::string Data;  // String: the text; Binary: the bytes; Invalid: the text as it stood
    int Number = 0;    // Int

    static ProfileValue MakeString(std::string_view text) { return {ProfileType::String, std::string(text), 0}; }
    static ProfileValue MakeInt(int number) { return {ProfileType::Int, std::string(), number}; }
    static ProfileValue MakeBinary(std::string_view bytes) { return {ProfileType::Binary, std::string(bytes), 0}; }
    bool operator==(const ProfileValue&) const = default;
};

class CProfileData {
public:
    // Replaces the contents with those of the text; lines that do not fit are kept but not read.
    void Parse(std::string_view text);
    // The contents as text: the parsed text byte for byte, with the values set since changed in
    // their lines, new values after the last value of their section and new sections at the end.
    std::string Format() const;

    // Null when the section or the value is not there.
    const ProfileValue* Find(std::string_view section, std::string_view entry) const;
    // False (and nothing stored) when a name cannot be written (see below) or the value has no type.
    bool Set(std::string_view section, std::string_view entry, const ProfileValue& value);
    void Clear();
    bool IsEmpty() const { return m_Sections.empty(); }

    // Names that survive Format and Parse unchanged: not empty, no line ends, no blanks at either
    // end; a value name holds no '=' and does not start with '[', ';' or '#'.
    static bool IsValidSection(std::string_view name);
    static bool IsValidEntry(std::string_view name);

private:
    enum class LineEnd : std::uint8_t { None, Lf, CrLf, Cr };
    struct Line {
        std::string Text;  // without its line end
        LineEnd End = LineEnd::None;
    };
    // The lines from one section header to the next (the header first), or those above the first
    // header.
    struct Block {
        int Section = -1;  // -1: above the first header, or under a header that does not fit
        std::vector<Line> Lines;
    };
    struct Entry {
        std::string Name;
        ProfileValue Value;
        size_t BlockIndex;
        size_t LineIndex;
        size_t ValueStart;  // offset of the value in its line, just after the '='
    };
    struct Section {
        std::string Name;
        std::vector<Entry> Entries;
        std::unordered_map<std::string, size_t> Index;  // folded name -> entry
        size_t LastBlock = 0;                            // new values go into this block
    };

    int FindSection(std::string_view name) const;
    int AddSection(std::string_view name, size_t block);
    void AddEntry(Section& section, std::string_view name, ProfileValue value, size_t block, size_t line, size_t valueStart);
    // Ends the last line and puts a blank line after it, so that a new section can follow.
    void OpenEnd();

    bool m_ByteOrderMark = false;
    LineEnd m_NewLineEnd = LineEnd::Lf;  // the file's first line end: the one new lines get
    std::vector<Block> m_Blocks;
    std::vector<Section> m_Sections;
    std::unordered_map<std::string, size_t> m_Index;  // folded name -> section
};

// Reads a whole decimal number (optional sign, no blanks) that fits an int; false otherwise.
bool ProfileParseInt(std::string_view text, int* number);
