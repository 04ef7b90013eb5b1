/*
 * Implements a byte string over std::string with int positions and counts. Positions out of range
 * are mostly clamped or answered with -1 instead of throwing, and the searches turn npos into -1.
 * Case changes and blank trimming know ASCII only, so the bytes of multi-byte characters pass
 * through unchanged. GetBuffer and GetBufferSetLength open the text to direct writing, and
 * ReleaseBuffer then sets its final length.
 */
#include "platform/base/CString.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

unsigned char Fold(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

} // namespace

// Tries a stack buffer first and formats a second time only if the result is longer. The text is
// replaced after formatting is finished, so an argument may point into this string. A null format
// or a formatting error leaves it empty.
void CString::FormatV(const char* format, va_list args)
{
    if (!format) {
        m_Text.clear();
        return;
    }
    char small[256];
    va_list copy;
    // vsnprintf uses up its argument list, so the first pass works on a copy and args stays fresh
    // for the second.
    va_copy(copy, args);
    int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0) {
        m_Text.clear();
        return;
    }
    // n excludes the closing zero: 255 characters still fit, 256 need the second pass.
    if (static_cast<size_t>(n) < sizeof small) {
        m_Text.assign(small, static_cast<size_t>(n));
        return;
    }
    std::string text(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<size_t>(n));
    m_Text = std::move(text);
}

void CString::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void CString::AppendFormat(const char* format, ...)
{
    // Formatted apart, so arguments that point into the present text stay valid until the append.
    CString tail;
    va_list args;
    va_start(args, format);
    tail.FormatV(format, args);
    va_end(args);
    m_Text += tail.m_Text;
}

int CString::Compare(const char* other) const
{
    int r = std::strcmp(m_Text.c_str(), other ? other : "");
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

// Compares bytes as unsigned after folding to lower case. This affects order as well: "_" (95)
// sorts before "A" (folded to 97), whereas Compare puts it after "A" (65).
int CString::CompareNoCase(const char* other) const
{
    const unsigned char* a = reinterpret_cast<const unsigned char*>(m_Text.c_str());
    const unsigned char* b = reinterpret_cast<const unsigned char*>(other ? other : "");
    for (;; ++a, ++b) {
        unsigned char ca = Fold(*a), cb = Fold(*b);
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (ca == 0)
            return 0;
    }
}

CString CString::Left(int count) const
{
    count = std::clamp(count, 0, GetLength());
    return CString(m_Text.substr(0, static_cast<size_t>(count)));
}

CString CString::Right(int count) const
{
    count = std::clamp(count, 0, GetLength());
    return CString(m_Text.substr(m_Text.size() - static_cast<size_t>(count)));
}

CString CString::Mid(int first) const
{
    return Mid(first, GetLength());
}

// first is clamped before count, as count's limit depends on it: on "abcdef", Mid(4, 10) takes 2
// characters and gives "ef".
CString CString::Mid(int first, int count) const
{
    first = std::clamp(first, 0, GetLength());
    count = std::clamp(count, 0, GetLength() - first);
    return CString(m_Text.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

int CString::Find(char ch, int start) const
{
    if (start < 0 || start >= GetLength())
        return -1;
    size_t at = m_Text.find(ch, static_cast<size_t>(start));
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::Find(const char* sub, int start) const
{
    // Unlike the character search, start may equal the length, so an empty sub is found at the
    // very end.
    if (!sub || start < 0 || start > GetLength())
        return -1;
    size_t at = m_Text.find(sub, static_cast<size_t>(start));
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::ReverseFind(char ch) const
{
    size_t at = m_Text.rfind(ch);
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::FindOneOf(const char* chars) const
{
    if (!chars)
        return -1;
    size_t at = m_Text.find_first_of(chars);
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

CString& CString::MakeUpper()
{
    for (char& c : m_Text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - ('a' - 'A'));
    return *this;
}

CString& CString::MakeLower()
{
    for (char& c : m_Text)
        c = static_cast<char>(Fold(static_cast<unsigned char>(c)));
    return *this;
}

CString& CString::MakeReverse()
{
    std::reverse(m_Text.begin(), m_Text.end());
    return *this;
}

CString& CString::Trim()
{
    return TrimRight().TrimLeft();
}

CString& CString::TrimLeft()
{
    size_t n = 0;
    while (n < m_Text.size() && IsSpace(m_Text[n]))
        ++n;
    m_Text.erase(0, n);
    return *this;
}

CString& CString::TrimRight()
{
    while (!m_Text.empty() && IsSpace(m_Text.back()))
        m_Text.pop_back();
    return *this;
}

CString& CString::Trim(char ch)
{
    return TrimRight(ch).TrimLeft(ch);
}

CString& CString::TrimLeft(char ch)
{
    size_t n = 0;
    while (n < m_Text.size() && m_Text[n] == ch)
        ++n;
    m_Text.erase(0, n);
    return *this;
}

CString& CString::TrimRight(char ch)
{
    while (!m_Text.empty() && m_Text.back() == ch)
        m_Text.pop_back();
    return *this;
}

CString& CString::TrimLeft(const char* chars)
{
    // When all characters belong to the set, the search gives npos, and min turns that into the
    // whole length.
    if (chars)
        m_Text.erase(0, std::min(m_Text.size(), m_Text.find_first_not_of(chars)));
    return *this;
}

CString& CString::TrimRight(const char* chars)
{
    if (chars) {
        size_t last = m_Text.find_last_not_of(chars);
        // Cuts behind the last character to keep: "ab--" trimmed of "-" has last = 1 and is erased
        // from 2.
        m_Text.erase(last == std::string::npos ? 0 : last + 1);
    }
    return *this;
}

int CString::Replace(char oldCh, char newCh)
{
    int n = 0;
    for (char& c : m_Text)
        if (c == oldCh) {
            c = newCh;
            ++n;
        }
    return n;
}

// Counts the replacements made from left to right. A null newText deletes the matches; an empty
// oldText changes nothing.
int CString::Replace(const char* oldText, const char* newText)
{
    if (!oldText || !*oldText)
        return 0;
    // Copies, because either pointer may lead into the text that is changed below.
    std::string from(oldText), to(newText ? newText : "");
    int n = 0;
    size_t at = 0;
    while ((at = m_Text.find(from, at)) != std::string::npos) {
        m_Text.replace(at, from.size(), to);
        // Skips the inserted text, so replacing "a" with "aa" comes to an end.
        at += to.size();
        ++n;
    }
    return n;
}

int CString::Remove(char ch)
{
    size_t before = m_Text.size();
    m_Text.erase(std::remove(m_Text.begin(), m_Text.end(), ch), m_Text.end());
    return static_cast<int>(before - m_Text.size());
}

int CString::Insert(int index, char ch)
{
    index = std::clamp(index, 0, GetLength());
    m_Text.insert(m_Text.begin() + index, ch);
    return GetLength();
}

int CString::Insert(int index, const char* text)
{
    index = std::clamp(index, 0, GetLength());
    if (text)
        m_Text.insert(static_cast<size_t>(index), text);
    return GetLength();
}

int CString::Delete(int index, int count)
{
    // A count beyond the end erases just the rest; a bad index or count leaves the text as it is.
    if (index >= 0 && index < GetLength() && count > 0)
        m_Text.erase(static_cast<size_t>(index), static_cast<size_t>(count));
    return GetLength();
}

// Grows the text with zeros if needed but never shortens it. The length stays grown until
// ReleaseBuffer: "abc" with minLength 10 has length 10 meanwhile.
char* CString::GetBuffer(int minLength)
{
    if (minLength > GetLength())
        m_Text.resize(static_cast<size_t>(minLength), '\0');
    return m_Text.data();
}

char* CString::GetBufferSetLength(int length)
{
    m_Text.resize(static_cast<size_t>(std::max(length, 0)), '\0');
    return m_Text.data();
}

// A negative length means up to the first zero byte. The text can only get shorter here, as larger
// values are limited to the present length.
void CString::ReleaseBuffer(int newLength)
{
    if (newLength < 0)
        newLength = static_cast<int>(std::strlen(m_Text.c_str()));
    m_Text.resize(static_cast<size_t>(std::min(newLength, GetLength())));
}
