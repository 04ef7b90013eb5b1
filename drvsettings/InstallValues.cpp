/*
 * Finds the readme through the driver's registry, which is kept as an INI-like text file.
 * ReadClsidDefault takes a string value under kClsidKeyPath from that file as the folder,
 * GetReadmePath joins it with the file name for the current language, and ReadmeExists and
 * ShowReadme work on the result. Nothing is cached, so each lookup reads the registry file again.
 * A failure on the way comes out as false or an empty path, and ShowReadme then does nothing.
 */
#include "drvsettings/InstallValues.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

#include <QString>

#include "drvsettings/DrvSettingsIds.h"
#include "drvsettings/DrvStrings.h"
#include "platform/base/Files.h"
#include "platform/base/Log.h"
#include "platform/ui/Shell.h"

const std::u16string_view kClsidKeyPath =
    u"\\Registry\\Machine\\Software\\Classes\\CLSID\\{1C8A6AA7-9A48-4c8c-A990-EEA1B42D1D93}\\TQDV4402";

namespace {

// A value is taken only when it is smaller than this, in bytes as stored.
constexpr size_t kValueLimit = 360;
// The registry file is small; a larger one is not read past this.
constexpr size_t kFileLimit = 1 << 20;

// Changes ASCII letters only, so the bytes of other UTF-8 characters stay whole and the locale has
// no influence.
std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    return text;
}

// Lets a section written with a trailing backslash match kClsidKeyPath, which has none.
std::string TrimmedKey(std::string key)
{
    while (!key.empty() && key.back() == '\\')
        key.pop_back();
    return key;
}

// The text counts only when ok is true: after a read error the part read so far is still returned.
// The error flag has to be queried before the file is closed.
std::string ReadFileBounded(const std::string& path, bool* ok)
{
    std::string text;
    *ok = false;
    FILE* file = FOpenForReading(path.c_str());
    if (!file)
        return text;
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof(chunk), file)) > 0) {
        // Checked before appending, so a file of exactly 1048576 bytes is still taken and one byte
        // more refuses it all.
        if (text.size() + n > kFileLimit) {
            LogWrite(LogCategory::Driver, "Registry file %s is larger than %zu bytes, not read", path.c_str(),
                     kFileLimit);
            std::fclose(file);
            return std::string();
        }
        text.append(chunk, n);
    }
    *ok = !std::ferror(file);
    std::fclose(file);
    return text;
}

}  // namespace

// An empty variable counts as unset, except HOME, which only has to exist. The override folder
// holds the file directly, without the VEXA folder between.
std::string DriverRegistryFilePath()
{
    const char* dir = std::getenv("VEXA_KERNEL_REGISTRY_DIR");
    if (dir && *dir)
        return std::string(dir) + "/KernelRegistry.ini";
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    if (config && *config)
        base = config;
    else if (const char* home = std::getenv("HOME"))
        base = std::string(home) + "/.config";
    else
        base = ".";
    return base + "/VEXA/KernelRegistry.ini";
}

// Writes the buffer only on success. Key and value names are compared without regard to ASCII
// case.
bool ReadClsidDefault(std::u16string* buffer, std::u16string_view valueName)
{
    bool ok = false;
    std::string text = ReadFileBounded(DriverRegistryFilePath(), &ok);
    if (!ok)
        return false;
    const std::string wantedKey = Lower(QString::fromStdU16String(std::u16string(kClsidKeyPath)).toStdString());
    std::string wantedName = Lower(QString::fromStdU16String(std::u16string(valueName)).toStdString());
    bool inKey = false;
    bool found = false;
    std::string data;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(at, end - at);
        // For a last line without a newline this gives size + 1, which ends the loop.
        at = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        // Front and back must differ, so the line has at least two characters and the size - 2
        // below cannot wrap around.
        if (line.front() == '[' && line.back() == ']') {
            inKey = Lower(TrimmedKey(line.substr(1, line.size() - 2))) == wantedKey;
            continue;
        }
        if (!inKey)
            continue;
        size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        std::string name = Lower(line.substr(0, eq));
        bool isDefault = name.empty() || name == "@";
        // An empty valueName asks for the default value, written "=..." or "@=...".
        if (wantedName.empty() ? !isDefault : name != wantedName)
            continue;
        // The last line of a name counts, as the file's own reader takes it.
        std::string value = line.substr(eq + 1);
        // A later line of another type clears an earlier match, so found and data describe the
        // last line only: "sz:/opt/a" gives "/opt/a", and anything without "sz:" gives nothing.
        found = value.rfind("sz:", 0) == 0;
        data = found ? value.substr(3) : std::string();
    }
    if (!found)
        return false;
    std::u16string wide = QString::fromUtf8(data.data(), static_cast<qsizetype>(data.size())).toStdU16String();
    // The terminator counts too: 178 UTF-16 units make 358 bytes and pass, 179 make 360 and are
    // refused.
    if ((wide.size() + 1) * sizeof(char16_t) >= kValueLimit)
        return false;
    *buffer = std::move(wide);
    return true;
}

std::u16string GetReadmePath()
{
    std::u16string folder;
    if (!ReadClsidDefault(&folder) || folder.empty())
        return std::u16string();
    std::u16string file;
    if (!LoadDrvString(IDS_README_FILE, &file))
        return std::u16string();
    // The table names the file below the folder with a backslash; paths here use slashes.
    for (char16_t& c : file)
        if (c == u'\\')
            c = u'/';
    // The folder is not empty here, so back() is valid. Both "/opt/a" and "/opt/a/" lead to
    // "/opt/a/Readme/Readme_EN.htm" in English.
    if (folder.back() != u'/')
        folder.push_back(u'/');
    return folder + file;
}

bool ReadmeExists()
{
    std::u16string path = GetReadmePath();
    if (path.empty())
        return false;
    struct stat st;
    std::string bytes = QString::fromStdU16String(path).toStdString();
    // stat follows symbolic links, so a link to a folder is refused like the folder itself.
    return ::stat(bytes.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

void ShowReadme()
{
    if (!ReadmeExists())
        return;
    std::string bytes = QString::fromStdU16String(GetReadmePath()).toStdString();
    ShellOpen(bytes.c_str());
}
