/*
 * Both functions cut at the larger ReverseFind result; a missing separator gives -1, so "a/b\c"
 * splits at the backslash into "a/b" and "c".
 */
#include "suite/PathHelpers.h"

#include <algorithm>

namespace {

int LastSeparator(const CString& path)
{
    return std::max(path.ReverseFind('/'), path.ReverseFind('\\'));
}

} // namespace

CString RemovePath(CString* path)
{
    if (!path)
        return CString();
    int at = LastSeparator(*path);
    return at < 0 ? *path : path->Mid(at + 1);
}

CString ExtractPath(CString* path)
{
    if (!path)
        return CString();
    int at = LastSeparator(*path);
    return at < 0 ? CString() : path->Left(at);
}
