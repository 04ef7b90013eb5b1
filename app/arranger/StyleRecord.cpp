/*
 * Fills, reads and changes plain style records, and finds a style's category by number or by words
 * in a text. The functions work directly on the caller's record and keep no state of their own;
 * the only shared data is the constant category table. Both text fields are written through
 * CopyText, which keeps them within their buffers. A null record is accepted: setters do nothing
 * and value getters return -1 or 0.
 */
#include "app/arranger/StyleRecord.h"

#include <cstdio>
#include <cstring>

const STYLE_CATEGORY_TYPE STYLE_CATEGORY[STYLE_CATEGORY_COUNT] = {
    {0, "Unknown"},  {1, "Beat"},     {2, "Live"},      {3, "Rock"},      {4, "Disco"},    {5, "Ballroom"},
    {6, "50 & 60"},  {7, "Jazz"},     {8, "Latin"},     {9, "BOSSA"},     {10, "World"},   {11, "Country"},
    {12, "Asia"},    {13, "Piano"},   {14, "User"},     {15, "Ballad"},   {16, "Unplug"},  {17, "SlowRock"},
    {18, "Techno"},  {19, "RockRoll"}, {20, "Big Band"}, {21, "Swing"},    {22, "Soul"},    {23, "Reggae"},
    {24, "Local"},   {25, "Gospel"},  {26, "Africa"},   {27, "No Drums"}, {28, "Classic"},
};

namespace {
// The target must hold STYLE_TEXT_SIZE bytes: up to 255 characters and the closing NUL are
// written. The text must not lie in the target itself, because snprintf does not allow overlapping
// buffers.
void CopyText(char* target, const char* text)
{
    std::snprintf(target, STYLE_TEXT_SIZE, "%s", text ? text : "");
}
} // namespace

void StyleInit(STYLE_TYPE* style)
{
    if (!style)
        return;
    style->Numerator = 4;
    style->Denominator = 4;
    style->BankMSB = 0;
    style->BankLSB = 0;
    style->Program = -1;
    style->Visible = 1;
    style->ListIndex = 0;
    style->Number = 0;
    style->Tempo = 120;
    style->Category = 0;
    CopyText(style->Name, "Unknown");
    CopyText(style->Path, "");
    style->Kind = STYLE_KIND_INTERNAL;
}

void StyleGetName(const STYLE_TYPE* style, CString* name)
{
    if (style && name)
        name->Format("%s", style->Name);
}

void StyleGetPath(const STYLE_TYPE* style, CString* path)
{
    if (style && path)
        path->Format("%s", style->Path);
}

int StyleGetTempo(const STYLE_TYPE* style)
{
    return style ? style->Tempo : -1;
}

void StyleSetTempo(STYLE_TYPE* style, int tempo)
{
    if (style)
        style->Tempo = tempo;
}

void StyleSetName(STYLE_TYPE* style, const char* name)
{
    if (style)
        CopyText(style->Name, name);
}

void StyleSetPath(STYLE_TYPE* style, const char* path)
{
    if (!style)
        return;
    CopyText(style->Path, path);
    for (char* c = style->Path; *c; ++c)
        if (*c == '\\')
            *c = '/';
}

void StyleSetBank(STYLE_TYPE* style, int bankMSB, int bankLSB)
{
    if (!style)
        return;
    style->BankMSB = bankMSB;
    style->BankLSB = bankLSB;
}

void StyleSetProgram(STYLE_TYPE* style, int program)
{
    if (style)
        style->Program = program;
}

int StyleGetSource(const STYLE_TYPE* style)
{
    return style ? style->Kind : -1;
}

void StyleSetSource(STYLE_TYPE* style, int kind)
{
    if (style)
        style->Kind = kind;
}

BYTE StyleGetLocation(const STYLE_TYPE* style)
{
    return style ? style->Visible : 0;
}

void StyleSetLocation(STYLE_TYPE* style, BYTE visible)
{
    if (style)
        style->Visible = visible;
}

// Sets ListIndex and Number only. The Category field, which StyleGetCategoryName reads, keeps its
// value.
void StyleSetCategory(STYLE_TYPE* style, int listIndex, int number)
{
    if (!style)
        return;
    style->ListIndex = listIndex;
    style->Number = number;
}

void StyleGetCategoryName(const STYLE_TYPE* style, CString* name)
{
    if (!name)
        return;
    // Category is a plain number that can be written directly, so both ends are checked before it
    // indexes the table.
    if (style && style->Category >= 0 && style->Category < STYLE_CATEGORY_COUNT)
        name->Format("%s", STYLE_CATEGORY[style->Category].Name);
    else
        *name = "Unknown";
}

int FindStyleCategoryInText(const char* text)
{
    int found = -1;
    if (text) {
        for (int category = 1; category < STYLE_CATEGORY_COUNT; ++category) {
            const char* at = std::strstr(text, STYLE_CATEGORY[category].Name);
            if (!at)
                continue;
            // With "Rock Beat", Beat (1) is found at offset 5 and taken; Rock (3) then matches at
            // the very start and is passed over, giving 1. With "Live Rock", Live (2) is taken
            // first and Rock (3) replaces it, giving 3.
            if (at != text || found < 0)
                found = category;
        }
    }
    return found < 0 ? STYLE_CATEGORY_USER : found;
}
