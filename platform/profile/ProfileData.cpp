/*
 * Turns profile text into lines grouped in blocks, one per header, and keeps beside them an index
 * of the typed values found there. Parse fills both, and each value remembers its block, its line
 * and the offset just after the '='. Set uses that place to rewrite the value's text and the
 * stored value together, or inserts a new line. Format then joins the lines again without looking
 * at the values, so lines and index must change together. Section and value names are looked up in
 * folded form.
 */
#include "platform/profile/ProfileData.h"

#include <climits>

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The result is a view into the caller's text, valid only as long as that text is.
std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Changes ASCII letters only, whatever the locale; the bytes of UTF-8 characters pass through as
// they are.
std::string Fold(std::string_view name)
{
    std::string folded(name);
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

const char HexDigits[] = "0123456789abcdef";

// Only the text is folded, so the prefix must be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && Fold(text.substr(0, prefix.size())) == prefix;
}

// "..." with escapes; Invalid when the closing quote is missing or anything but blanks follows it.
ProfileValue ParseQuoted(std::string_view text)
{
    std::string out;
    // Starts after the opening quote, which ParseValue has already seen.
    size_t i = 1;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c == '"')
            break;
        if (c != '\\' || i + 1 >= text.size()) {
            out += c;
            continue;
        }
        char e = text[++i];
        switch (e) {
        case '\\': out += '\\'; break;
        case '"': out += '"'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'x':
            // Both digits must be there: \x1f gives 1 * 16 + 15 = 31. Otherwise the backslash and
            // the x are kept, and what follows is read as ordinary text.
            if (i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
                out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
                i += 2;
            } else {
                out += "\\x";
            }
            break;
        default:  // not an escape: kept as typed (a path such as "C:\Data")
            out += '\\';
            out += e;
            break;
        }
    }
    // The loop stops on the closing quote, or at the end of the text when there is none. "a"
    // followed by blanks is a string; "a" followed by b is Invalid.
    if (i >= text.size() || !Trim(text.substr(i + 1)).empty())
        return {ProfileType::Invalid, std::string(), 0};
    return ProfileValue::MakeString(out);
}

// high holds the first digit of a pair and is -1 between bytes. Separators may stand only between
// whole bytes: "00,ff" gives two bytes, "0 0" is Invalid. No digits at all give an empty binary
// value.
ProfileValue ParseBinary(std::string_view digits)
{
    std::string bytes;
    int high = -1;
    for (char c : digits) {
        if (c == ',' || IsBlank(c)) {
            if (high >= 0)
                return {ProfileType::Invalid, std::string(), 0};
            continue;
        }
        int d = HexDigit(c);
        if (d < 0)
            return {ProfileType::Invalid, std::string(), 0};
        if (high < 0) {
            high = d;
        } else {
            bytes += static_cast<char>(high * 16 + d);
            high = -1;
        }
    }
    // A first digit is left without its second, as in "00f".
    if (high >= 0)
        return {ProfileType::Invalid, std::string(), 0};
    return ProfileValue::MakeBinary(bytes);
}

ProfileValue ParseValue(std::string_view text)
{
    text = Trim(text);
    ProfileValue value;
    if (!text.empty() && text.front() == '"')
        value = ParseQuoted(text);
    else if (StartsWithNoCase(text, "hex:"))
        value = ParseBinary(text.substr(4));
    if (value.Type == ProfileType::Invalid)
        value.Data = text;  // kept as typed, so that a rewrite of the file does not lose it
    // None here means that neither the quoted nor the hex form applied. What remains is an integer
    // if it parses as one, else plain text: 12 is an Int, while 3000000000 does not fit an int and
    // becomes a String.
    if (value.Type != ProfileType::None)
        return value;
    int number = 0;
    if (ProfileParseInt(text, &number))
        return ProfileValue::MakeInt(number);
    return ProfileValue::MakeString(text);
}

// Writes what ParseQuoted reads back. Line ends have to be escaped, because Parse would otherwise
// split the value into two lines.
void AppendQuoted(std::string& out, const std::string& text)
{
    out += '"';
    for (char c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            // The test uses the unsigned byte: as a signed char, bytes from 0x80 up would be
            // negative and count as control characters. They are written unchanged, so UTF-8 text
            // stays readable.
            if (u < 0x20 || u == 0x7F) {
                out += "\\x";
                out += HexDigits[u >> 4];
                out += HexDigits[u & 15];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

void AppendValue(std::string& out, const ProfileValue& value)
{
    switch (value.Type) {
    case ProfileType::Int:
        out += std::to_string(value.Number);
        break;
    case ProfileType::Binary:
        out += "hex:";
        for (char c : value.Data) {
            unsigned char u = static_cast<unsigned char>(c);
            out += HexDigits[u >> 4];
            out += HexDigits[u & 15];
        }
        break;
    case ProfileType::String:
        AppendQuoted(out, value.Data);
        break;
    case ProfileType::Invalid:
        out += value.Data;
        break;
    case ProfileType::None:
        out += "\"\"";
        break;
    }
}

bool HasLineEnd(std::string_view name)
{
    return name.find_first_of("\r\n") != std::string_view::npos;
}

} // namespace

// On failure *number is left as it was; with a null number the text is only checked.
bool ProfileParseInt(std::string_view text, int* number)
{
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    if (i >= text.size())
        return false;
    long long value = 0;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
        // One more than INT_MAX is let through because the sign is applied later: "-2147483648" is
        // valid, while "2147483648" fails the range check below. Testing after each digit also
        // keeps value from overflowing, however long the text is.
        if (value > static_cast<long long>(INT_MAX) + 1)
            return false;
    }
    if (negative)
        value = -value;
    if (value < INT_MIN || value > INT_MAX)
        return false;
    if (number)
        *number = static_cast<int>(value);
    return true;
}

bool CProfileData::IsValidSection(std::string_view name)
{
    return !name.empty() && !HasLineEnd(name) && Trim(name).size() == name.size();
}

// A leading '[', ';' or '#' would make Parse take the line for a header or a comment, and an '='
// in the name would end the name too early. IsValidSection comes first, since front() needs a name
// that is not empty.
bool CProfileData::IsValidEntry(std::string_view name)
{
    return IsValidSection(name) && name.find('=') == std::string_view::npos && name.front() != '[' &&
           name.front() != ';' && name.front() != '#';
}

void CProfileData::Clear()
{
    m_ByteOrderMark = false;
    m_NewLineEnd = LineEnd::Lf;
    m_Blocks.clear();
    m_Sections.clear();
    m_Index.clear();
}

int CProfileData::FindSection(std::string_view name) const
{
    auto it = m_Index.find(Fold(name));
    return it == m_Index.end() ? -1 : static_cast<int>(it->second);
}

// The caller must have found the section missing, as emplace would leave an existing index entry
// alone. The block need not exist yet: Parse passes the index of the block it is about to add.
int CProfileData::AddSection(std::string_view name, size_t block)
{
    m_Index.emplace(Fold(name), m_Sections.size());
    m_Sections.push_back(Section{std::string(name), {}, {}, block});
    return static_cast<int>(m_Sections.size() - 1);
}

// For a repeated name the place is replaced along with the value. After "Count=1" and "count=2",
// Find gives 2 and Set changes the second line; the first stays in the text.
void CProfileData::AddEntry(Section& section, std::string_view name, ProfileValue value, size_t block, size_t line,
                            size_t valueStart)
{
    Entry entry{std::string(name), std::move(value), block, line, valueStart};
    std::string key = Fold(name);
    auto it = section.Index.find(key);
    if (it != section.Index.end()) {
        section.Entries[it->second] = std::move(entry);  // the later line wins
    } else {
        section.Index.emplace(std::move(key), section.Entries.size());
        section.Entries.push_back(std::move(entry));
    }
}

// The pointer goes into the stored entries, so it must not be used after a later Set, Parse or
// Clear.
const ProfileValue* CProfileData::Find(std::string_view section, std::string_view entry) const
{
    int s = FindSection(section);
    if (s < 0)
        return nullptr;
    const Section& sec = m_Sections[s];
    auto e = sec.Index.find(Fold(entry));
    return e == sec.Index.end() ? nullptr : &sec.Entries[e->second].Value;
}

void CProfileData::OpenEnd()
{
    // Goes backwards past blocks without lines, such as the first one when the text starts with a
    // header. With no lines at all nothing is added, and the new header becomes the first line.
    for (auto block = m_Blocks.rbegin(); block != m_Blocks.rend(); ++block) {
        if (block->Lines.empty())
            continue;
        Line& last = block->Lines.back();
        if (last.End == LineEnd::None)
            last.End = m_NewLineEnd;
        if (!Trim(last.Text).empty())
            block->Lines.push_back(Line{std::string(), m_NewLineEnd});
        return;
    }
}

bool CProfileData::Set(std::string_view section, std::string_view entry, const ProfileValue& value)
{
    if (!IsValidSection(section) || !IsValidEntry(entry) || value.Type == ProfileType::None ||
        value.Type == ProfileType::Invalid)
        return false;
    std::string text;
    AppendValue(text, value);

    int s = FindSection(section);
    if (s < 0) {
        OpenEnd();
        // The block takes the number that AddSection gives the section on the next line, so no
        // section may be added in between.
        m_Blocks.push_back(Block{static_cast<int>(m_Sections.size()), {Line{"[" + std::string(section) + "]", m_NewLineEnd}}});
        s = AddSection(section, m_Blocks.size() - 1);
    }
    // Taken only after AddSection, which may move the sections in memory.
    Section& sec = m_Sections[s];
    auto it = sec.Index.find(Fold(entry));
    if (it != sec.Index.end()) {
        Entry& e = sec.Entries[it->second];
        Line& line = m_Blocks[e.BlockIndex].Lines[e.LineIndex];
        // Everything after the '=' goes, blanks included: setting 7 in "Count = 12" gives "Count
        // =7". The text before it is untouched, so ValueStart still holds.
        line.Text.replace(e.ValueStart, std::string::npos, text);
        e.Value = value;
        return true;
    }

    // After the last line of the section's last block that is neither blank nor a comment, so that
    // comments and blank lines before the next header stay with it. No value line comes later, so
    // the places of the values already there do not move.
    Block& block = m_Blocks[sec.LastBlock];
    // The header is the block's first line and stops the walk, so at is at least 1. For "[S]",
    // "A=1", a blank line and a comment, at ends as 2, just below "A=1".
    size_t at = block.Lines.size();
    while (at > 0) {
        std::string_view t = Trim(block.Lines[at - 1].Text);
        if (!t.empty() && t.front() != ';' && t.front() != '#')
            break;
        --at;
    }
    // Without this, a new value after an unfinished last line would run on in the same line.
    if (at > 0 && block.Lines[at - 1].End == LineEnd::None)
        block.Lines[at - 1].End = m_NewLineEnd;
    std::string lineText = std::string(entry) + "=" + text;
    block.Lines.insert(block.Lines.begin() + static_cast<std::ptrdiff_t>(at), Line{lineText, m_NewLineEnd});
    AddEntry(sec, entry, value, sec.LastBlock, at, entry.size() + 1);
    return true;
}

void CProfileData::Parse(std::string_view text)
{
    Clear();
    static constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
    if (text.substr(0, ByteOrderMark.size()) == ByteOrderMark) {
        m_ByteOrderMark = true;
        text.remove_prefix(ByteOrderMark.size());
    }
    // The block for lines above the first header. Its Section stays -1, so values there are kept
    // as text but not read.
    m_Blocks.push_back(Block{});
    bool endSeen = false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        Line line;
        line.Text = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (end == std::string_view::npos) {
            start = text.size();
        } else if (text[end] == '\n') {
            line.End = LineEnd::Lf;
            start = end + 1;
        } else if (end + 1 < text.size() && text[end + 1] == '\n') {
            line.End = LineEnd::CrLf;
            start = end + 2;
        } else {
            line.End = LineEnd::Cr;
            start = end + 1;
        }
        // The first line end found decides the one for added lines; a text without any keeps the
        // Lf set by Clear.
        if (!endSeen && line.End != LineEnd::None) {
            m_NewLineEnd = line.End;
            endSeen = true;
        }

        std::string_view content = Trim(line.Text);
        if (!content.empty() && content.front() == '[') {
            // The last ']' closes the name, so a name may itself hold one: "[a]b]" is section
            // "a]b".
            size_t close = content.rfind(']');
            std::string_view name = close == std::string_view::npos ? std::string_view() : Trim(content.substr(1, close - 1));
            // A header that does not fit drops the values below it until the next header.
            int section = -1;
            if (IsValidSection(name)) {
                section = FindSection(name);
                if (section < 0)
                    section = AddSection(name, m_Blocks.size());
                // A section may have several headers. Its values are gathered in one Section, and
                // new ones go under the latest header, whose block is added just below.
                m_Sections[section].LastBlock = m_Blocks.size();
            }
            m_Blocks.push_back(Block{section, {}});
        } else if (!content.empty() && content.front() != ';' && content.front() != '#' && m_Blocks.back().Section >= 0) {
            // The first '=' splits the line, so a value may contain more of them. A line without
            // one gets an empty name, which IsValidEntry refuses, and is only kept as text.
            size_t equals = line.Text.find('=');
            std::string_view raw = line.Text;
            std::string_view name = equals == std::string::npos ? std::string_view() : Trim(raw.substr(0, equals));
            if (IsValidEntry(name)) {
                Block& block = m_Blocks.back();
                AddEntry(m_Sections[block.Section], name, ParseValue(raw.substr(equals + 1)), m_Blocks.size() - 1,
                         block.Lines.size(), equals + 1);
            }
        }
        // Moved last, because content, raw and name are views into line.Text. AddEntry was given
        // the block's line count as the line index, which is the place this line takes now.
        m_Blocks.back().Lines.push_back(std::move(line));
    }
}

std::string CProfileData::Format() const
{
    std::string out;
    if (m_ByteOrderMark)
        out += "\xEF\xBB\xBF";
    for (const Block& block : m_Blocks) {
        for (const Line& line : block.Lines) {
            out += line.Text;
            switch (line.End) {
            // Only a last line can lack its end: Set and OpenEnd supply one before they put
            // another line after it.
            case LineEnd::None: break;
            case LineEnd::Lf: out += '\n'; break;
            case LineEnd::CrLf: out += "\r\n"; break;
            case LineEnd::Cr: out += '\r'; break;
            }
        }
    }
    return out;
}
