/*
 * Keeps a tree of registry keys and typed values in memory, mirrored in one text file, and serves
 * it through kernel-style Zw calls for drivers and Km functions for hosts. An entry point that
 * looks up or changes a key takes g_Lock, calls Load, and then works on g_Keys. Load parses the
 * file only when it has not yet been read from the current path; Save writes the whole of g_Keys
 * out again after a change. A key handle carries just a lower-case path, so the key is looked up
 * afresh at each use and may have gone in the meantime.
 */
#include "platform/kernel/Registry.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include <sys/stat.h>

#include "platform/base/Files.h"
#include "platform/base/Log.h"

namespace {

// The data is kept as the raw bytes a caller passes or reads back: UTF-16 units with their
// terminator for text, four bytes in machine order for a dword read from the file.
struct Value {
    ULONG type = REG_NONE;
    std::vector<UCHAR> data;
    std::string name;  // as written
};

// An empty path marks an entry that operator[] has just made; Load and KmRegistryEnsureKey rely on
// this to tell a new key from a known one.
struct Key {
    std::string path;  // as written
    std::map<std::string, Value> values;  // by lower-case name
};

// What a key handle refers to. It holds a path, not a pointer to a Key, because Load and
// KmRegistryReload clear g_Keys while handles may be open. Object must stay the first member,
// since KmObject pointers are cast straight to KeyObject.
struct KeyObject {
    KmObject Object;
    std::string path;  // lower case
};

// Guards all the variables below. It is not recursive, so a function that holds it must not call
// an entry point that takes it.
std::mutex g_Lock;
bool g_Loaded = false;
// Compared with FilePath() at each Load, so a change of the environment variables switches to the
// other file.
std::string g_LoadedFrom;
// The file read holds lines that were not understood: it is kept aside before it is written anew.
bool g_Damaged = false;
std::map<std::string, Key> g_Keys;  // by lower-case path

// The longest line read: far beyond any value the driver keeps.
constexpr size_t kMaxLine = 1 << 20;

// Folds A to Z only and leaves other bytes alone, whatever the locale. Lookups in g_Keys and in a
// key's values must pass through here, because both maps are indexed by the folded text.
std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    return text;
}

std::string Narrow(std::u16string_view text)
{
    return WideToNarrow(text);
}

// A value's name as the file keeps it: the key's default value (empty name) is "@".
std::string StoredName(std::string name)
{
    // Load refuses a line that starts with "=", so an empty name could not be read back.
    return name.empty() ? std::string("@") : name;
}

// A text value must stay on its line of the file.
bool FitsOneLine(ULONG type, const std::vector<UCHAR>& data)
{
    if (type != REG_SZ)
        return true;
    // Looks at the text in pairs, low byte first. A line feed is 0A 00 and is refused; 0A 01 is
    // another character and passes. An odd last byte is not examined, and Save drops it as well.
    for (size_t i = 0; i + 1 < data.size(); i += 2) {
        UCHAR low = data[i];
        if (data[i + 1] == 0 && (low == '\n' || low == '\r'))
            return false;
    }
    return true;
}

// Makes "\A\" and "\A" the same key. A path of backslashes alone becomes empty, which FullPath
// treats as unusable.
std::string Trimmed(std::string path)
{
    while (!path.empty() && path.back() == '\\')
        path.pop_back();
    return path;
}

// Worked out anew on each call. The first of the two directory variables that is set and not empty
// wins; after them comes HOME, or the current directory when HOME is not set.
std::string FilePath()
{
    char path[4096];
    const char* dir = std::getenv("VEXA_KERNEL_REGISTRY_DIR");
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    if (dir && *dir)
        std::snprintf(path, sizeof(path), "%s/KernelRegistry.ini", dir);
    else if (config && *config)
        std::snprintf(path, sizeof(path), "%s/VEXA/KernelRegistry.ini", config);
    else
        std::snprintf(path, sizeof(path), "%s/.config/VEXA/KernelRegistry.ini", home ? home : ".");
    return path;
}

// Gives -1 for anything that is not a hex digit, so callers must test the sign before they shift
// the result.
int Hex(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Turns the text after "=" into type and bytes, the reverse of what Save writes. On false the
// value may be partly filled and must be thrown away, as Load does.
bool ParseValue(const std::string& text, Value* value)
{
    if (text.rfind("dword:", 0) == 0) {
        std::string digits = text.substr(6);
        // Eight digits fill the 32 bits; a ninth would push the first one out. For "1f" the loop
        // goes from 1 to 1 << 4 | 15, which is 31.
        if (digits.empty() || digits.size() > 8)
            return false;
        ULONG v = 0;
        for (char c : digits) {
            int h = Hex(c);
            if (h < 0)
                return false;
            v = v << 4 | static_cast<ULONG>(h);
        }
        value->type = REG_DWORD;
        value->data.resize(4);
        std::memcpy(value->data.data(), &v, 4);
        return true;
    }
    if (text.rfind("sz:", 0) == 0) {
        value->type = REG_SZ;
        std::u16string wide = Utf8ToWide(text.substr(3));
        // The file holds no terminator, so it is put back here and counts in the data size:
        // "sz:ab" gives 6 bytes.
        wide.push_back(0);
        value->data.resize(wide.size() * 2);
        std::memcpy(value->data.data(), wide.data(), value->data.size());
        return true;
    }
    if (text.rfind("hex:", 0) == 0) {
        value->type = REG_BINARY;
        std::string digits = text.substr(4);
        size_t i = 0;
        // Takes two digits a turn and then skips a comma if there is one. "0a,ff" reads 0a at 0,
        // steps over the comma at 2 and reads ff at 3. A lone last digit fails; no digits at all
        // give an empty value.
        while (i < digits.size()) {
            if (i + 1 >= digits.size())
                return false;
            int hi = Hex(digits[i]), lo = Hex(digits[i + 1]);
            if (hi < 0 || lo < 0)
                return false;
            value->data.push_back(static_cast<UCHAR>(hi << 4 | lo));
            i += 2;
            if (i < digits.size() && digits[i] == ',')
                ++i;
        }
        return true;
    }
    return false;
}

// With g_Lock held.
void Load()
{
    std::string path = FilePath();
    // Makes the call cheap enough for every entry point. Edits made to the file by others are not
    // seen until KmRegistryReload clears g_Loaded.
    if (g_Loaded && g_LoadedFrom == path)
        return;
    g_Keys.clear();
    // Set before the file is opened, so a missing file counts as an empty registry and is not
    // tried again on every call.
    g_Loaded = true;
    g_LoadedFrom = path;
    g_Damaged = false;
    FILE* file = FOpenForReading(path.c_str());
    if (!file)
        return;
    // Stays valid while more keys are added, because std::map does not move its elements.
    Key* current = nullptr;
    int lineNumber = 0;
    auto damaged = [&](const char* what) {
        g_Damaged = true;
        LogWrite(LogCategory::Driver, "Registry file %s: line %d %s", path.c_str(), lineNumber, what);
    };
    std::string text;
    bool more = true;
    while (more) {
        // A whole line, however long; a line longer than any value is damage, not cut.
        text.clear();
        bool tooLong = false;
        int c;
        while ((c = std::fgetc(file)) != EOF && c != '\n') {
            if (text.size() < kMaxLine)
                text.push_back(static_cast<char>(c));
            else
                tooLong = true;
        }
        // A last line without a line feed is still handled below, and then the loop ends. If
        // nothing was read before the end, there is no line to count.
        more = c != EOF;
        if (!more && text.empty())
            break;
        ++lineNumber;
        if (tooLong) {
            damaged("is too long");
            continue;
        }
        // Lets a file with CR LF line ends parse like one with plain line feeds.
        while (!text.empty() && text.back() == '\r')
            text.pop_back();
        // Blank and comment lines are no damage, but they are not kept in g_Keys either, so the
        // next Save writes the file without them.
        if (text.empty() || text[0] == ';' || text[0] == '#')
            continue;
        if (text.front() == '[' && text.back() == ']') {
            std::string keyPath = Trimmed(text.substr(1, text.size() - 2));
            // A section that appears twice is merged into one key, which keeps the spelling of its
            // first header.
            Key& key = g_Keys[Lower(keyPath)];
            if (key.path.empty())
                key.path = keyPath;
            current = &key;
            continue;
        }
        // Only the first "=" splits the line, so text may contain more of them: "a=sz:b=c" is the
        // value a with the text "b=c". A value line before any section has no key to go to and
        // counts as damage.
        size_t eq = text.find('=');
        if (!current || eq == std::string::npos || eq == 0) {
            damaged("is not understood");
            continue;
        }
        Value value;
        value.name = text.substr(0, eq);
        if (ParseValue(text.substr(eq + 1), &value))
            current->values[Lower(value.name)] = value;
        else
            damaged("has a value that is not understood");
    }
    // fgetc returns EOF for a read error too. Without this check a half-read file would pass for a
    // complete one and the next Save would write over the rest.
    if (std::ferror(file))
        damaged("cannot be read");
    std::fclose(file);
}

// The damaged file read goes aside under the first free name "<file>.damaged", "...damaged_", ...
// With g_Lock held; false when it stays in place (then it is not written over).
bool SetAsideDamaged(const std::string& path)
{
    if (!g_Damaged)
        return true;
    struct stat st;
    // With nothing at the path there is nothing to preserve, so writing may go ahead.
    if (::lstat(path.c_str(), &st) != 0) {
        g_Damaged = false;
        return true;
    }
    std::string aside = path + ".damaged";
    // rename replaces an existing target, so a name already in use has to be passed over to keep
    // earlier damaged copies. lstat also sees a link whose target is gone.
    for (int i = 0; i < 10000 && ::lstat(aside.c_str(), &st) == 0; ++i)
        aside += "_";
    if (std::rename(path.c_str(), aside.c_str()) != 0) {
        LogWrite(LogCategory::Driver, "Registry file %s is damaged, could not be set aside (%s) and is not written",
                 path.c_str(), std::strerror(errno));
        return false;
    }
    // Cleared so that later saves do not move the newly written file aside as well.
    g_Damaged = false;
    LogWrite(LogCategory::Driver, "Registry file %s is damaged: kept as %s, written anew with what could be read",
             path.c_str(), aside.c_str());
    return true;
}

// With g_Lock held.
bool Save()
{
    // Writes every key, not just the changed one, so g_Keys must already contain the change. On
    // false, ZwCreateKey and ZwSetValueKey take their change back. The caller holds g_Lock.
    std::string path = FilePath();
    std::string dir = path.substr(0, path.rfind('/'));
    CreateDirectoryTree(dir.c_str());
    if (!SetAsideDamaged(path))
        return false;
    AtomicFile file;
    if (!file.Open(path.c_str())) {
        LogWrite(LogCategory::Driver, "Registry file %s cannot be written", path.c_str());
        return false;
    }
    for (auto& [lower, key] : g_Keys) {
        std::fprintf(file.Stream(), "[%s]\n", key.path.c_str());
        for (auto& [name, value] : key.values) {
            std::fprintf(file.Stream(), "%s=", value.name.c_str());
            // The size is checked as well as the type, because exactly four bytes are copied out
            // below.
            if (value.type == REG_DWORD && value.data.size() == 4) {
                ULONG v;
                std::memcpy(&v, value.data.data(), 4);
                std::fprintf(file.Stream(), "dword:%08x\n", v);
            } else if (value.type == REG_SZ) {
                std::u16string wide(value.data.size() / 2, u'\0');
                std::memcpy(wide.data(), value.data.data(), wide.size() * 2);
                // Trailing zeros are left out because ParseValue adds one terminator when it reads
                // the line.
                while (!wide.empty() && wide.back() == 0)
                    wide.pop_back();
                std::fprintf(file.Stream(), "sz:%s\n", WideToUtf8(wide).c_str());
            } else {
                std::fprintf(file.Stream(), "hex:");
                for (size_t i = 0; i < value.data.size(); ++i)
                    std::fprintf(file.Stream(), i ? ",%02x" : "%02x", value.data[i]);
                std::fprintf(file.Stream(), "\n");
            }
        }
    }
    if (!file.Commit()) {
        LogWrite(LogCategory::Driver, "Registry file %s cannot be written", path.c_str());
        return false;
    }
    return true;
}

// Reached through the Delete pointer that NewKeyHandle sets. It frees only the handle's object;
// the key itself stays in g_Keys.
void DeleteKeyObject(KmObject* object)
{
    delete reinterpret_cast<KeyObject*>(object);
}

// The registry calls wait on a mutex and read and write files, which code above passive level must
// not do. The violation is reported and the caller gives up before it touches the lock.
bool CheckLevel(const char* call)
{
    if (KeGetCurrentIrql() != PASSIVE_LEVEL) {
        LogWrite(LogCategory::Driver, "%s called above passive level", call);
        KmViolation("registry call above passive level");
        return false;
    }
    return true;
}

// The full lower-case path that the attributes name; empty when they name nothing usable.
std::string FullPath(OBJECT_ATTRIBUTES* attributes, std::string* written)
{
    // Reads g_Keys, so the caller must hold g_Lock and have called Load. It does not check that
    // the resulting key exists.
    if (!attributes || !attributes->ObjectName || !attributes->ObjectName->Buffer)
        return {};
    std::string name = Trimmed(WideToNarrow(*attributes->ObjectName));
    if (name.empty())
        return {};
    if (attributes->RootDirectory) {
        auto* root = reinterpret_cast<KeyObject*>(KmLookupHandle(attributes->RootDirectory, KmObject::Key));
        // A name under a root must be relative, while one without a root must start with a
        // backslash. With root "\A" and name "B", written becomes "\A\B" and the result is "\a\b".
        if (!root || name.front() == '\\')
            return {};
        auto it = g_Keys.find(root->path);
        if (it == g_Keys.end())
            return {};
        *written = it->second.path + "\\" + name;
    } else {
        if (name.front() != '\\')
            return {};
        *written = name;
    }
    return Lower(*written);
}

// Expects a folded path whose key the caller has already found or made. After the insertion the
// object is released through Delete, not by the code here.
HANDLE NewKeyHandle(const std::string& lower)
{
    auto* key = new KeyObject;
    key->Object.ObjectType = KmObject::Key;
    key->Object.Delete = DeleteKeyObject;
    key->path = lower;
    return KmInsertHandle(&key->Object);
}

} // namespace

// Opens existing keys only. The access mask is ignored, so a handle from here can also be used to
// set values.
NTSTATUS ZwOpenKey(HANDLE* key, ACCESS_MASK, OBJECT_ATTRIBUTES* attributes)
{
    if (!CheckLevel("ZwOpenKey"))
        return STATUS_INVALID_DEVICE_REQUEST;
    if (!key)
        return STATUS_INVALID_PARAMETER;
    std::lock_guard<std::mutex> lock(g_Lock);
    Load();
    std::string written;
    std::string path = FullPath(attributes, &written);
    if (path.empty())
        return STATUS_INVALID_PARAMETER;
    if (!g_Keys.count(path))
        return STATUS_OBJECT_NAME_NOT_FOUND;
    *key = NewKeyHandle(path);
    return STATUS_SUCCESS;
}

NTSTATUS ZwCreateKey(HANDLE* key, ACCESS_MASK, OBJECT_ATTRIBUTES* attributes, ULONG, UNICODE_STRING*, ULONG,
                     ULONG* disposition)
{
    if (!CheckLevel("ZwCreateKey"))
        return STATUS_INVALID_DEVICE_REQUEST;
    if (!key)
        return STATUS_INVALID_PARAMETER;
    std::lock_guard<std::mutex> lock(g_Lock);
    Load();
    std::string written;
    std::string path = FullPath(attributes, &written);
    if (path.empty())
        return STATUS_INVALID_PARAMETER;
    // The parent must exist, as in a real registry.
    size_t cut = path.rfind('\\');
    // For "\a\b" the cut is at 2 and "\a" must exist. For "\a" it is at 0, so a top-level key
    // needs no parent.
    if (cut != std::string::npos && cut > 0 && !g_Keys.count(path.substr(0, cut)))
        return STATUS_OBJECT_NAME_NOT_FOUND;
    bool created = !g_Keys.count(path);
    if (created) {
        // Has to go in before Save, which writes what g_Keys holds. If saving fails, the key is
        // removed again so that memory does not run ahead of the file.
        g_Keys[path].path = written;
        if (!Save()) {
            g_Keys.erase(path);
            return STATUS_UNSUCCESSFUL;
        }
    }
    if (disposition)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *key = NewKeyHandle(path);
    return STATUS_SUCCESS;
}

// The needed size is stored before the buffer is checked, so a caller can ask with a null buffer
// first, allocate, and call again.
NTSTATUS ZwQueryValueKey(HANDLE key, UNICODE_STRING* valueName, KEY_VALUE_INFORMATION_CLASS infoClass, PVOID info,
                         ULONG length, ULONG* resultLength)
{
    if (!CheckLevel("ZwQueryValueKey"))
        return STATUS_INVALID_DEVICE_REQUEST;
    std::lock_guard<std::mutex> lock(g_Lock);
    Load();
    auto* object = reinterpret_cast<KeyObject*>(KmLookupHandle(key, KmObject::Key));
    if (!object || !valueName)
        return STATUS_INVALID_HANDLE;
    auto k = g_Keys.find(object->path);
    if (k == g_Keys.end())
        return STATUS_OBJECT_NAME_NOT_FOUND;
    auto v = k->second.values.find(Lower(StoredName(WideToNarrow(*valueName))));
    if (v == k->second.values.end())
        return STATUS_OBJECT_NAME_NOT_FOUND;
    const Value& value = v->second;
    ULONG dataLength = static_cast<ULONG>(value.data.size());
    if (infoClass == KeyValueFullInformation) {
        // The name returned is the caller's own spelling, not the stored one, and its length is in
        // bytes.
        ULONG nameBytes = valueName->Length;
        ULONG dataOffset = static_cast<ULONG>(offsetof(KEY_VALUE_FULL_INFORMATION, Name)) + nameBytes;
        // Rounds up to a multiple of 4 so that the data starts aligned behind the name: 26 becomes
        // 28, and 28 stays as it is.
        dataOffset = (dataOffset + 3u) & ~3u;
        ULONG needed = dataOffset + dataLength;
        if (resultLength)
            *resultLength = needed;
        if (!info || length < needed)
            return STATUS_BUFFER_TOO_SMALL;
        auto* full = static_cast<KEY_VALUE_FULL_INFORMATION*>(info);
        full->TitleIndex = 0;
        full->Type = value.type;
        full->DataOffset = dataOffset;
        full->DataLength = dataLength;
        full->NameLength = nameBytes;
        std::memcpy(full->Name, valueName->Buffer, nameBytes);
        std::memcpy(static_cast<UCHAR*>(info) + dataOffset, value.data.data(), dataLength);
        return STATUS_SUCCESS;
    }
    if (infoClass == KeyValuePartialInformation) {
        // This form carries no name, so the data begins straight at the Data field and needs no
        // rounding.
        ULONG needed = static_cast<ULONG>(offsetof(KEY_VALUE_PARTIAL_INFORMATION, Data)) + dataLength;
        if (resultLength)
            *resultLength = needed;
        if (!info || length < needed)
            return STATUS_BUFFER_TOO_SMALL;
        auto* partial = static_cast<KEY_VALUE_PARTIAL_INFORMATION*>(info);
        partial->TitleIndex = 0;
        partial->Type = value.type;
        partial->DataLength = dataLength;
        std::memcpy(partial->Data, value.data.data(), dataLength);
        return STATUS_SUCCESS;
    }
    return STATUS_INVALID_PARAMETER;
}

NTSTATUS ZwSetValueKey(HANDLE key, UNICODE_STRING* valueName, ULONG, ULONG type, PVOID data, ULONG dataSize)
{
    if (!CheckLevel("ZwSetValueKey"))
        return STATUS_INVALID_DEVICE_REQUEST;
    std::lock_guard<std::mutex> lock(g_Lock);
    Load();
    auto* object = reinterpret_cast<KeyObject*>(KmLookupHandle(key, KmObject::Key));
    // Null data is accepted with a size of 0 and stores an empty value.
    if (!object || !valueName || (!data && dataSize))
        return STATUS_INVALID_PARAMETER;
    auto k = g_Keys.find(object->path);
    if (k == g_Keys.end())
        return STATUS_OBJECT_NAME_NOT_FOUND;
    Value value;
    value.name = StoredName(WideToNarrow(*valueName));
    value.type = type;
    value.data.assign(static_cast<UCHAR*>(data), static_cast<UCHAR*>(data) + dataSize);
    if (!FitsOneLine(type, value.data))
        return STATUS_INVALID_PARAMETER;
    std::string lower = Lower(value.name);
    auto old = k->second.values.find(lower);
    bool had = old != k->second.values.end();
    // Copied before the entry is overwritten, so that a failed Save can bring back the old type,
    // data and spelling, or remove the entry if there was none.
    Value previous = had ? old->second : Value{};
    k->second.values[lower] = value;
    if (!Save()) {
        if (had)
            k->second.values[lower] = previous;
        else
            k->second.values.erase(lower);
        return STATUS_UNSUCCESSFUL;
    }
    return STATUS_SUCCESS;
}

NTSTATUS IoOpenDeviceRegistryKey(DEVICE_OBJECT* device, ULONG keyType, ACCESS_MASK, HANDLE* key)
{
    if (!CheckLevel("IoOpenDeviceRegistryKey"))
        return STATUS_INVALID_DEVICE_REQUEST;
    if (!key || !device || keyType != PLUGPLAY_REGKEY_DRIVER || device->DriverKey.empty())
        return STATUS_INVALID_PARAMETER;
    *key = nullptr;
    // Must come before the lock below, since it takes g_Lock itself and would otherwise wait for
    // its own thread. It makes the key if needed, so a device's first open finds one.
    KmRegistryEnsureKey(device->DriverKey);
    std::lock_guard<std::mutex> lock(g_Lock);
    Load();
    std::string path = Lower(Trimmed(Narrow(device->DriverKey)));
    if (!g_Keys.count(path))
        return STATUS_OBJECT_NAME_NOT_FOUND;
    *key = NewKeyHandle(path);
    return STATUS_SUCCESS;
}

void KmRegistryEnsureKey(std::u16string_view path)
{
    std::lock_guard<std::mutex> lock(g_Lock);
    Load();
    std::string written = Trimmed(Narrow(path));
    // Every level of the path.
    bool changed = false;
    // The search starts at 1 to step over the leading backslash. "\A\B" gives "\A" from the
    // backslash at 2, then the whole path when none is left.
    for (size_t at = written.find('\\', 1); ; at = written.find('\\', at + 1)) {
        std::string part = at == std::string::npos ? written : written.substr(0, at);
        Key& key = g_Keys[Lower(part)];
        if (key.path.empty()) {
            key.path = part;
            changed = true;
        }
        if (at == std::string::npos)
            break;
    }
    // One save covers all the levels added, and a path that already exists costs no write.
    if (changed)
        Save();
}

bool KmRegistryKeyExists(std::u16string_view path)
{
    std::lock_guard<std::mutex> lock(g_Lock);
    Load();
    return g_Keys.count(Lower(Trimmed(Narrow(path)))) != 0;
}

// Does not create the key: a missing one gives false, as do text with a line break and a failed
// save. Hosts call KmRegistryEnsureKey first.
bool KmRegistrySetValue(std::u16string_view path, std::u16string_view name, ULONG type,
                        const std::vector<UCHAR>& data)
{
    std::lock_guard<std::mutex> lock(g_Lock);
    Load();
    auto k = g_Keys.find(Lower(Trimmed(Narrow(path))));
    if (k == g_Keys.end())
        return false;
    Value value;
    value.name = StoredName(Narrow(name));
    value.type = type;
    value.data = data;
    if (!FitsOneLine(type, value.data))
        return false;
    k->second.values[Lower(value.name)] = value;
    return Save();
}

// Either output pointer may be null if the caller does not want that part. The data is copied out
// under the lock, so later changes do not affect it.
bool KmRegistryGetValue(std::u16string_view path, std::u16string_view name, ULONG* type, std::vector<UCHAR>* data)
{
    std::lock_guard<std::mutex> lock(g_Lock);
    Load();
    auto k = g_Keys.find(Lower(Trimmed(Narrow(path))));
    if (k == g_Keys.end())
        return false;
    auto v = k->second.values.find(Lower(StoredName(Narrow(name))));
    if (v == k->second.values.end())
        return false;
    if (type)
        *type = v->second.type;
    if (data)
        *data = v->second.data;
    return true;
}

// The file is read again at the next call that needs it, not here. Open handles go on working if
// their path is still in the file then.
void KmRegistryReload()
{
    std::lock_guard<std::mutex> lock(g_Lock);
    g_Loaded = false;
    g_Keys.clear();
}

// Gives the path the environment selects now, which need not be the one last loaded, and the file
// may not exist yet.
std::string KmRegistryFilePath()
{
    return FilePath();
}
