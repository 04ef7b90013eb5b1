// 8-bit text (Windows-1252 bytes), the string class of VEXA and its libraries.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

#include "platform/base/Types.h"

// Wraps a std::string in an interface of int lengths and indexes, where a char is one byte. The
// inline members that take a const char* treat null as empty text, and counts of zero or less add
// nothing. The in-place editing members return a reference to the object so that calls can be
// chained, while Left, Right and Mid return new strings. Direct writing goes through GetBuffer or
// GetBufferSetLength and ends with ReleaseBuffer, which settles the length.
class CString {
public:
    CString() = default;
    CString(const char* text) : m_Text(text ? text : "") {}
    // Copies exactly length bytes, zero bytes included, so text must have that many readable
    // bytes; the copy does not stop at a terminator. A null text or a length of zero or less gives
    // an empty string.
    CString(const char* text, int length) : m_Text(text ? text : "", text && length > 0 ? static_cast<size_t>(length) : 0) {}
    CString(char ch, int repeat = 1) : m_Text(repeat > 0 ? static_cast<size_t>(repeat) : 0, ch) {}
    CString(std::string text) : m_Text(std::move(text)) {}
    CString(std::string_view text) : m_Text(text) {}

    CString& operator=(const char* text) { m_Text = text ? text : ""; return *this; }
    CString& operator=(char ch) { m_Text.assign(1, ch); return *this; }

    // The pointer belongs to m_Text: changing or destroying this object can invalidate it, so copy
    // the text if it must last longer.
    operator const char*() const { return m_Text.c_str(); }
    const char* GetString() const { return m_Text.c_str(); }
    const std::string& Str() const { return m_Text; }
    std::string_view View() const { return m_Text; }

    int GetLength() const { return static_cast<int>(m_Text.size()); }
    bool IsEmpty() const { return m_Text.empty(); }
    void Empty() { m_Text.clear(); }
    // Throws std::out_of_range for a bad index. A negative one turns into a huge size_t and is
    // caught by the same check, and the index equal to the length is refused too.
    char GetAt(int index) const { return m_Text.at(static_cast<size_t>(index)); }
    void SetAt(int index, char ch) { m_Text.at(static_cast<size_t>(index)) = ch; }
    char operator[](int index) const { return GetAt(index); }

    // printf-style formatting; the previous text is replaced.
    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void FormatV(const char* format, va_list args);
    void AppendFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));

    CString& operator+=(const CString& other) { m_Text += other.m_Text; return *this; }
    CString& operator+=(const char* text) { if (text) m_Text += text; return *this; }
    CString& operator+=(char ch) { m_Text += ch; return *this; }
    void Append(const char* text, int length) { if (text && length > 0) m_Text.append(text, static_cast<size_t>(length)); }
    void AppendChar(char ch) { m_Text += ch; }

    // <0, 0, >0 as strcmp; the NoCase form folds ASCII letters only.
    int Compare(const char* other) const;
    int CompareNoCase(const char* other) const;

    CString Left(int count) const;
    CString Right(int count) const;
    CString Mid(int first) const;
    CString Mid(int first, int count) const;

    // Index of the first match at or after start, -1 when none.
    int Find(char ch, int start = 0) const;
    int Find(const char* sub, int start = 0) const;
    int ReverseFind(char ch) const;
    int FindOneOf(const char* chars) const;

    CString& MakeUpper();
    CString& MakeLower();
    CString& MakeReverse();
    CString& Trim();
    CString& TrimLeft();
    CString& TrimRight();
    CString& Trim(char ch);
    CString& TrimLeft(char ch);
    CString& TrimRight(char ch);
    CString& TrimLeft(const char* chars);
    CString& TrimRight(const char* chars);

    int Replace(char oldCh, char newCh);
    int Replace(const char* oldText, const char* newText);
    int Remove(char ch);
    int Insert(int index, char ch);
    int Insert(int index, const char* text);
    int Delete(int index, int count = 1);

    // Direct access to a buffer of at least minLength characters; ReleaseBuffer sets the length
    // (to the first zero byte when -1).
    char* GetBuffer(int minLength = 0);
    char* GetBufferSetLength(int length);
    void ReleaseBuffer(int newLength = -1);

    friend CString operator+(const CString& a, const CString& b) { return CString(a.m_Text + b.m_Text); }
    friend CString operator+(const CString& a, const char* b) { return CString(a.m_Text + (b ? b : "")); }
    friend CString operator+(const char* a, const CString& b) { return CString((a ? a : "") + b.m_Text); }
    friend CString operator+(const CString& a, char b) { return CString(a.m_Text + b); }
    friend bool operator==(const CString& a, const CString& b) { return a.m_Text == b.m_Text; }
    // This overload is an exact match for a C string. Without it, converting the right side to
    // CString and converting the left side to const char* would compete, and the call would be
    // ambiguous.
    friend bool operator==(const CString& a, const char* b) { return a.Compare(b) == 0; }
    friend bool operator!=(const CString& a, const CString& b) { return a.m_Text != b.m_Text; }
    friend bool operator!=(const CString& a, const char* b) { return a.Compare(b) != 0; }
    // Orders by unsigned byte value, not by alphabet: "Z" (0x5A) comes before "a" (0x61), and
    // bytes from 0x80 up come after all ASCII.
    friend bool operator<(const CString& a, const CString& b) { return a.m_Text < b.m_Text; }

private:
    std::string m_Text;
};
