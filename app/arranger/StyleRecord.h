// One style of an arranger's style lists, its small operations, and the table of style categories.
#pragma once

#include <cstdint>

#include "platform/base/CString.h"
#include "platform/base/Types.h"

constexpr int STYLE_TEXT_SIZE = 256;  // name and path, NUL included

// Kinds (sources) of a style.
constexpr int STYLE_KIND_INTERNAL = 0;
constexpr int STYLE_KIND_EXTERNAL = 1;
constexpr int STYLE_KIND_PERFORMANCE = 2;
constexpr int STYLE_KINDS = 3;

struct STYLE_TYPE {
    std::int32_t Numerator;    // time signature
    std::int32_t Denominator;
    std::int32_t BankMSB;      // CC 0; external styles 127
    std::int32_t BankLSB;      // CC 32; external styles 127
    std::int32_t Program;      // -1 none
    BYTE Visible;              // 1 while the style passes the style-list filter
    std::int32_t ListIndex;    // index in its own list (first value of the index pair)
    std::int32_t Number;       // second value of the index pair: the arranger's style number
    std::int32_t Tempo;        // BPM; -1 when not known
    std::int32_t Category;     // row of STYLE_CATEGORY
    char Name[STYLE_TEXT_SIZE];
    char Path[STYLE_TEXT_SIZE];  // folder below the external-styles root, "/" separated
    std::int32_t Kind;           // STYLE_KIND_*
};

// 4/4, bank 0/0, program -1, visible, index pair 0/0, tempo 120, category 0, name "Unknown", no
// path, internal.
void StyleInit(STYLE_TYPE* style);
void StyleGetName(const STYLE_TYPE* style, CString* name);
void StyleGetPath(const STYLE_TYPE* style, CString* path);
int StyleGetTempo(const STYLE_TYPE* style);
void StyleSetTempo(STYLE_TYPE* style, int tempo);
// Texts are cut to 255 characters; a path keeps "/" in place of every backslash.
void StyleSetName(STYLE_TYPE* style, const char* name);
void StyleSetPath(STYLE_TYPE* style, const char* path);
void StyleSetBank(STYLE_TYPE* style, int bankMSB, int bankLSB);
void StyleSetProgram(STYLE_TYPE* style, int program);
int StyleGetSource(const STYLE_TYPE* style);
void StyleSetSource(STYLE_TYPE* style, int kind);
BYTE StyleGetLocation(const STYLE_TYPE* style);
void StyleSetLocation(STYLE_TYPE* style, BYTE visible);
// The index pair: the position in its list and the arranger's number.
void StyleSetCategory(STYLE_TYPE* style, int listIndex, int number);
// The category's name, "Unknown" for a category outside the table.
void StyleGetCategoryName(const STYLE_TYPE* style, CString* name);

struct STYLE_CATEGORY_TYPE {
    std::int32_t Code;  // equal to the row
    char Name[32];
};

constexpr int STYLE_CATEGORY_COUNT = 29;
constexpr int STYLE_CATEGORY_USER = 14;

extern const STYLE_CATEGORY_TYPE STYLE_CATEGORY[STYLE_CATEGORY_COUNT];

// The category whose name occurs in the text: categories 1 to 28 in order, one found after the
// first character always taking the place of an earlier find, one found at the very start only
// when nothing was found yet; 14 (User) without any.
int FindStyleCategoryInText(const char* text);
