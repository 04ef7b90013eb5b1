// The line reader of the program's text files (MIRUVO.cfg, instrument definition files): one line
// at a time, comment and empty lines dropped, the line cut in place into fields at separators
// outside quotes.
//
// Callers open the file with OpenTextFile, call ReadTextFileLine while the line number is not -1
// and the error flag is 0 (a line that gives 0 without the error flag is passed over), and close
// it with CloseTextFile. Both callers use: tab-only off, comments on, '=' on, ':' off, ',' on,
// braces on, a buffer of 250 bytes and a table of TEXT_FILE_FIELDS fields.
#pragma once

#include <cstdio>

#include "platform/base/Types.h"

// The size of the field table; a line holds at most TEXT_FILE_FIELDS - 1 fields.
constexpr int TEXT_FILE_FIELDS = 30;

// The file, or null; unless quiet, a failure shows "Cannot open file \"%s\" to read data!".
FILE* OpenTextFile(const char* path, BYTE quiet);

// Reads the next line into buffer (bufferSize bytes) and points fields[0 ...] at its fields, each
// ended by a string end. Returns 1 when the line holds data, 0 otherwise: at the end of the file
// (lineNumber becomes -1), for comment and empty lines, for a line too long for the buffer (reported
// as "Error while reading file \"%s\"!\n    " through ReportTextFileError; the whole physical
// line is passed over) and after too many fields (the same report, *error = 1,
// *fieldCount = TEXT_FILE_FIELDS). lineNumber counts
// every physical line read. "\r\n" is read as "\n".
//
// tabOnly: only tabs (and the line's end) separate; two tabs give an empty field. comments: a line or first field
// beginning with '#' is a comment. equalSeparates, colonSeparates, commaSeparates,
// bracesSeparate: '=', ':', ',' and '{', '}', '[', ']' separate outside quotes. Double quotes
// enclose text with separators; a '[' that begins the line opens a bracketed name that ']' closes.
int ReadTextFileLine(FILE* file, const char* path, int* fieldCount, int* lineNumber, char** fields, char* buffer,
                     BYTE tabOnly, BYTE comments, BYTE equalSeparates, BYTE colonSeparates, BYTE commaSeparates,
                     BYTE bracesSeparate, int bufferSize, int* error);

// Closes the file and forgets whether it reported an error.
void CloseTextFile(FILE* file);

// Tells the user about an error in the open text file: the first report of the file in a message
// box of this type, every further one only in the log, so that a damaged file shows one box.
void ReportTextFileError(FILE* file, const char* text, UINT type);
