#include "platform/profile/ProfileData.h"

#include <climits>

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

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

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && Fold(text.substr(0, prefix.size())) == prefix;
}

// "..." with escapes; Invalid when the closing quote is missing or anything but blanks follows it.
ProfileValue ParseQuoted(std::string_view text)
{
    std::string out;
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
    if (i >= text.size() || !Trim(text.substr(i + 1)).empty())
        return {ProfileType::Invalid, std::string(), 0};
    return ProfileValue::MakeString(out);
}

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
    if (value.Type != ProfileType::None)
        return value;
    int number = 0;
    if (ProfileParseInt(text, &number))
        return ProfileValue::MakeInt(number);
    return ProfileValue::MakeString(text);
}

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

bool CProfileData::IsValidEntry(std::string_view name)
{
    return IsValidSection(name) && name.find('=') == std::string_view::npos && name.front() != '[' &&
           name.front() != ';' && name.front() != '#';
}

void CProfileData::Clear()
{
    m_Sections.clear();
    m_Index.clear();
}

CProfileData::Section* CProfileData::FindOrAddSection(std::string_view name)
{
    std::string key = Fold(name);
    auto it = m_Index.find(key);
    if (it != m_Index.end())
        return &m_Sections[it->second];
    m_Index.emplace(std::move(key), m_Sections.size());
    m_Sections.push_back(Section{std::string(name), {}, {}});
    return &m_Sections.back();
}

const ProfileValue* CProfileData::Find(std::string_view section, std::string_view entry) const
{
    auto s = m_Index.find(Fold(section));
    if (s == m_Index.end())
        return nullptr;
    const Section& sec = m_Sections[s->second];
    auto e = sec.Index.find(Fold(entry));
    return e == sec.Index.end() ? nullptr : &sec.Entries[e->second].Value;
}

bool CProfileData::Set(std::string_view section, std::string_view entry, const ProfileValue& value)
{
    if (!IsValidSection(section) || !IsValidEntry(entry) || value.Type == ProfileType::None ||
        value.Type == ProfileType::Invalid)
        return false;
    Section* sec = FindOrAddSection(section);
    std::string key = Fold(entry);
    auto it = sec->Index.find(key);
    if (it != sec->Index.end()) {
        sec->Entries[it->second].Value = value;
    } else {
        sec->Index.emplace(std::move(key), sec->Entries.size());
        sec->Entries.push_back(Entry{std::string(entry), value});
    }
    return true;
}

void CProfileData::Parse(std::string_view text)
{
    Clear();
    Section* current = nullptr;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        // Blanks and carriage returns around a line do not count ("\r\n" line ends).
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        while (!line.empty() && (IsBlank(line.front()) || line.front() == '\r'))
            line.remove_prefix(1);
        while (!line.empty() && (IsBlank(line.back()) || line.back() == '\r'))
            line.remove_suffix(1);
        if (line.empty() || line.front() == ';' || line.front() == '#')
            continue;
        if (line.front() == '[') {
            size_t close = line.rfind(']');
            std::string_view name = close == std::string_view::npos ? std::string_view() : Trim(line.substr(1, close - 1));
            // A header that does not fit drops the values below it until the next header.
            current = IsValidSection(name) ? FindOrAddSection(name) : nullptr;
            continue;
        }
        size_t equals = line.find('=');
        if (!current || equals == std::string_view::npos)
            continue;
        std::string_view name = Trim(line.substr(0, equals));
        if (!IsValidEntry(name))
            continue;
        ProfileValue value = ParseValue(line.substr(equals + 1));
        std::string key = Fold(name);
        auto it = current->Index.find(key);
        if (it != current->Index.end()) {
            current->Entries[it->second].Value = std::move(value);
        } else {
            current->Index.emplace(std::move(key), current->Entries.size());
            current->Entries.push_back(Entry{std::string(name), std::move(value)});
        }
    }
}

std::string CProfileData::Format() const
{
    std::string out;
    for (const Section& sec : m_Sections) {
        if (!out.empty())
            out += '\n';
        out += '[';
        out += sec.Name;
        out += "]\n";
        for (const Entry& e : sec.Entries) {
            out += e.Name;
            out += '=';
            AppendValue(out, e.Value);
            out += '\n';
        }
    }
    return out;
}
