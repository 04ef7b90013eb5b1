// CSoundBox: loading an instrument definition file (*.ins).
//
// The reader takes two passes over the file. The first reads the section ".Instrument
// Definitions": "Patch <bank> <name>" defines a bank (bank number = MSB * 128 + LSB), "Key <bank>
// <program> <name>" a drum kit. The second reads the sections ".Patch Names": a line of one word
// names a bank defined before, and each "<program> <name>" line below it is a patch of that bank.
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "app/instruments/CSoundBox.h"
#include "app/shared/TextFile.h"
#include "platform/base/Files.h"
#include "platform/base/Log.h"
#include "platform/base/MessageBox.h"

namespace {

constexpr int kLineBuffer = 250;  // lines of at most 247 characters
// 127 * 128 + 127, the largest number whose MSB and LSB both fit in 7 bits.
constexpr long long kBankMax = 16383;

struct InsBank {
    std::string name;
    int msb;
    int lsb;
};

// The field as a decimal number (digits up to the first other character; 0 for none). Values far
// outside any range stay outside it.
long long Decimal(const char* field)
{
    return std::strtoll(field, nullptr, 10);
}

// The fields from first on, each followed by one blank.
std::string JoinFields(char** fields, int first, int count)
{
    // Every name made here ends in a blank: "Grand" and "Piano" give "Grand Piano ". With no field
    // left the name is empty.
    std::string text;
    for (int i = first; i < count; ++i) {
        text += fields[i];
        text += ' ';
    }
    return text;
}

// The format must take the line number first and the path second.
void ShowLineError(FILE* file, const char* format, int line, const char* path)
{
    CString text;
    text.Format(format, line, path);
    ReportTextFileError(file, text, MB_OK | MB_ICONERROR);
}

void ShowProgramError(FILE* file, int line, const char* path)
{
    ShowLineError(file, "Error in line %d of\n%s.\nProgram Change is not in\nthe range between 0 and 127!\n"
                  "Not possible to read file!",
                  line, path);
}

void ShowBankError(FILE* file, int line, const char* path)
{
    ShowLineError(file, "Error in line %d of\n%s.\nBank number is not in\nthe range between 0 and 16383!\n"
                  "Not possible to read file!",
                  line, path);
}

// The casts drop nothing, because the callers have already checked program and bank against their
// ranges.
CPatchINS MakePatch(const std::string& name, long long program, long long msb, long long lsb)
{
    CPatchINS patch;
    patch.m_Name = CString(name);
    PatchSetValues(&patch.m_Patch, static_cast<unsigned char>(program), static_cast<unsigned char>(msb),
                   static_cast<unsigned char>(lsb));
    return patch;
}

} // namespace

int CSoundBox::LoadInsFile(const char* path, bool keepId)
{
    // Saved before Clear, which sets the id to the empty one.
    const int id = m_Id;
    Clear();
    SetId(keepId ? id : UserInstrumentNextId());
    const CString file = path ? path : "";
    m_Path = file;
    // Ends as the index after the last separator, or 0 for a bare file name.
    int start = 0;
    for (int i = 0; i < file.GetLength(); ++i)
        if (IsPathSeparator(file[i]))
            start = i + 1;
    const CString base = file.Mid(start);
    // The last four characters are cut by count: "Piano.ins" gives "Piano". A name of four
    // characters or fewer stays whole.
    m_Name = base.GetLength() > 4 ? base.Left(base.GetLength() - 4) : base;

    // Compares the last three letters without regard to case; with another ending the file is not
    // opened.
    if (file.GetLength() >= 3 && file.Right(3).CompareNoCase("ins") == 0 && ReadInsFile(file) == 0)
        return 0;
    CString text;
    text.Format("Was not possible to read file\n\"%s\".", file.GetString());
    AfxMessageBox(text, MB_OK | MB_ICONERROR);
    // Drops what the reader had stored before it stopped, and gives back the id taken above.
    Clear();
    return 1;
}

int CSoundBox::ReadInsFile(const char* path)
{
    if (!path)
        return 1;
    m_Path = path;
    // Filled in pass 1 and only read in pass 2, so the pointer current into it stays valid while
    // it is used.
    std::vector<InsBank> banks;
    FILE* file = OpenTextFile(path, 0);
    if (!file)
        return 1;
    // Banks are collected first because a patch section may stand above the definitions it refers
    // to.
    for (int pass = 1; pass <= 2; ++pass) {
        std::rewind(file);
        char buffer[kLineBuffer];
        char* fields[TEXT_FILE_FIELDS];
        // Starts anew in each pass so that error messages count from the top of the file; -1 after
        // a read means the end was reached.
        int line = 0;
        int error = 0;
        bool inSection = false;
        const InsBank* current = nullptr;
        int result = 0;
        // An exception must not leave the function before the file is closed.
        try {
            while (result == 0) {
                int count = 0;
                const int got = ReadTextFileLine(file, path, &count, &line, fields, buffer, 0, 1, 1, 0, 1, 1,
                                                 kLineBuffer, &error);
                if (error) {
                    result = 1;
                    break;
                }
                if (line == -1)
                    break;
                if (!got)
                    continue;
                // Any line of two or more words that starts with a dot is a heading, so an unknown
                // section ends the one before it. A lone word with a dot is not a heading.
                if (count >= 2 && fields[0][0] == '.') {
                    inSection = pass == 1 ? std::strcmp(fields[0], ".Instrument") == 0 &&
                                                std::strcmp(fields[1], "Definitions") == 0
                                          : std::strcmp(fields[0], ".Patch") == 0 &&
                                                std::strcmp(fields[1], "Names") == 0;
                    // A bank chosen in one section does not carry over into the next.
                    current = nullptr;
                    continue;
                }
                if (!inSection)
                    continue;
                if (pass == 1) {
                    if (count < 3)
                        continue;
                    if (std::strcmp(fields[0], "Patch") == 0) {
                        const long long bank = Decimal(fields[1]);
                        if (bank < 0 || bank > kBankMax) {
                            ShowBankError(file, line, path);
                            result = 1;
                            break;
                        }
                        // Joined without the trailing blank of JoinFields, because pass 2 compares
                        // this name as a whole.
                        std::string name = fields[2];
                        for (int i = 3; i < count; ++i)
                            name += std::string(" ") + fields[i];
                        // Bank 15489 becomes MSB 121 and LSB 1, as 121 * 128 + 1 = 15489.
                        banks.push_back({name, static_cast<int>(bank / 128), static_cast<int>(bank % 128)});
                    } else if (std::strcmp(fields[0], "Key") == 0) {
                        const long long bank = Decimal(fields[1]);
                        const long long program = Decimal(fields[2]);
                        if (program < 0 || program > 127) {
                            ShowProgramError(file, line, path);
                            result = 1;
                            break;
                        }
                        if (bank < 0 || bank > kBankMax) {
                            ShowBankError(file, line, path);
                            result = 1;
                            break;
                        }
                        // All kits share one list, so the program is kept in the patch itself.
                        // "Key 15360 0 Standard" gives MSB 120, LSB 0, program 0; a line without a
                        // name gives an empty one.
                        PatchListAppend(&m_Lists[SOUND_BOX_DRUM_LIST],
                                        MakePatch(JoinFields(fields, 3, count), program, bank / 128, bank % 128));
                    }
                } else {
                    // Unsigned, so that characters from 0x80 on do not compare as negative.
                    const auto first = static_cast<unsigned char>(fields[0][0]);
                    // The word must start with a character from 0x41 to 0x7F, which takes in the
                    // letters but not the digits. A lone number is therefore neither a bank nor a
                    // patch and is passed over.
                    if (count == 1 && first > 0x40 && first < 0x80) {
                        current = nullptr;
                        // Of several banks with the same name the first one defined is taken.
                        for (const InsBank& bank : banks) {
                            if (bank.name == fields[0]) {
                                current = &bank;
                                break;
                            }
                        }
                        if (!current) {
                            CString text;
                            text.Format("Error in line %d of\n%s.\nSound bank \"%s\"\n is not defined in file.\n"
                                        "Not possible to read file!",
                                        line, path, fields[0]);
                            ReportTextFileError(file, text, MB_OK | MB_ICONERROR);
                            result = 1;
                            break;
                        }
                    } else if (count >= 2 && current) {
                        const long long program = Decimal(fields[0]);
                        if (program < 0 || program > 127) {
                            ShowProgramError(file, line, path);
                            result = 1;
                            break;
                        }
                        // "0 Grand Piano" goes to list 0 with the bytes of the current bank.
                        PatchListAppend(&m_Lists[program],
                                        MakePatch(JoinFields(fields, 1, count), program, current->msb, current->lsb));
                    }
                }
            }
        } catch (const std::bad_alloc&) {
            result = 1;
        }
        // Patches stored so far stay in the lists; LoadInsFile clears them after a failure.
        if (result != 0) {
            CloseTextFile(file);
            return result;
        }
    }
    CloseTextFile(file);
    // An empty or cut file defines no sound: no instrument comes of it.
    for (const CPatchListINS& list : m_Lists)
        if (!list.IsEmpty())
            return 0;
    // No box is shown here; LoadInsFile shows its own message for the 1 returned.
    LogWrite(LogCategory::Files, "Instrument file \"%s\" defines no sounds", path);
    return 1;
}
