/*
 * Parses a style from memory with a temporary style object and copies tempo and time signature out
 * only when the parse returned 0, so a failure leaves the caller's header untouched.
 */
#include "app/arranger/StyleFileHeader.h"

#include "platform/base/CString.h"
#include "stylelib/Zorvan.h"

int ReadStyleFileHeader(const unsigned char* data, size_t size, const char* name, STYLE_FILE_HEADER* header)
{
    CStyleZorvan style;
    CString path(name ? name : "");
    const int result = style.ReadMemory(data, size, &path, false, nullptr, nullptr, true);
    if (result == 0 && header) {
        header->Tempo = style.m_Tempo;
        header->Numerator = style.m_Numerator;
        header->Denominator = style.m_Denominator;
    }
    style.Free();
    return result;
}
