#include "platform/profile/Profile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/Files.h"

namespace {

struct PendingWrite {
    std::string Section;
    std::string Entry;
    ProfileValue Value;
};

bool IsUsableName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

class ProfileStore {
public:
    static ProfileStore& Instance()
    {
        static ProfileStore store;
        return store;
    }

    std::mutex Lock;
    std::string Company;
    std::string Name;
    std::string Folder;
    std::string Path;  // empty while no profile is chosen
    CProfileData Data;
    bool Known = false;  // Data holds FileText (plus the pending writes)
    std::string FileText;
    int BatchDepth = 0;
    std::vector<PendingWrite> Pending;

    // The folder and the file from the names and the environment; the cache starts over.
    void Resolve()
    {
        Folder.clear();
        Path.clear();
        Data.Clear();
        Known = false;
        Pending.clear();
        if (!IsUsableName(Company) || !IsUsableName(Name))
            return;
        const char* dir = std::getenv("VEXA_PROFILE_DIR");
        const char* xdg = std::getenv("XDG_CONFIG_HOME");
        const char* home = std::getenv("HOME");
        if (dir && *dir)
            Folder = dir;
        else if (xdg && *xdg == '/')
            Folder = std::string(xdg) + "/" + Company;
        else
            Folder = std::string(home && *home ? home : ".") + "/.config/" + Company;
        Path = Folder + "/" + Name + ".ini";
    }

    // Reads the file again when it is not the one read last; the pending writes stay on top.
    // The whole text is compared: a file rewritten in place within one tick of the file system's
    // clock, with the same size, is still told apart.
    void Refresh()
    {
        if (Path.empty())
            return;
        std::string text;
        int fd = OpenForReading(Path.c_str());
        if (fd >= 0) {
            struct stat st;
            if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
                text.reserve(static_cast<size_t>(st.st_size));
                char buffer[16384];
                ssize_t n;
                while ((n = ::read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
                    if (n > 0)
                        text.append(buffer, static_cast<size_t>(n));
            }
            ::close(fd);
        }
        if (Known && text == FileText)
            return;
        Data.Parse(text);
        for (const PendingWrite& p : Pending)
            Data.Set(p.Section, p.Entry, p.Value);
        FileText = std::move(text);
        Known = true;
    }

    // Writes the file with the pending values on top of its current contents.
    bool Flush()
    {
        bool ok = !Path.empty() && CreateDirectoryTree(Folder.c_str());
        int lockFd = ok ? ::open((Path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666) : -1;
        if (lockFd >= 0)
            while (::flock(lockFd, LOCK_EX) != 0 && errno == EINTR) {
            }
        if (ok) {
            Refresh();  // another process may have written since
            std::string text = Data.Format();
            AtomicFile file;
            ok = file.Open(Path.c_str()) && std::fwrite(text.data(), 1, text.size(), file.Stream()) == text.size() &&
                 file.Commit();
            if (ok)
                FileText = std::move(text);
        }
        if (lockFd >= 0)
            ::close(lockFd);
        Pending.clear();
        if (!ok)
            Known = false;  // the next read takes the file as it is
        return ok;
    }

    bool Write(const char* section, const char* entry, ProfileValue value)
    {
        std::lock_guard<std::mutex> guard(Lock);
        if (Path.empty() || !section || !entry || !CProfileData::IsValidSection(section) ||
            !CProfileData::IsValidEntry(entry))
            return false;
        Refresh();
        Data.Set(section, entry, value);
        Pending.push_back(PendingWrite{section, entry, std::move(value)});
        return BatchDepth > 0 || Flush();
    }

    // A copy of the stored value (type None when there is none).
    ProfileValue Read(const char* section, const char* entry)
    {
        std::lock_guard<std::mutex> guard(Lock);
        if (Path.empty() || !section || !entry)
            return {};
        Refresh();
        const ProfileValue* value = Data.Find(section, entry);
        return value ? *value : ProfileValue();
    }
};

} // namespace

void SetRegistryKey(LPCTSTR company)
{
    ProfileStore& store = ProfileStore::Instance();
    std::lock_guard<std::mutex> guard(store.Lock);
    store.Company = company ? company : "";
    store.Resolve();
}

void SetProfileName(LPCTSTR profileName)
{
    ProfileStore& store = ProfileStore::Instance();
    std::lock_guard<std::mutex> guard(store.Lock);
    store.Name = profileName ? profileName : "";
    store.Resolve();
}

CString GetProfileFilePath()
{
    ProfileStore& store = ProfileStore::Instance();
    std::lock_guard<std::mutex> guard(store.Lock);
    return CString(store.Path);
}

int GetProfileInt(LPCTSTR section, LPCTSTR entry, int defaultValue)
{
    ProfileValue value = ProfileStore::Instance().Read(section, entry);
    int number = 0;
    if (value.Type == ProfileType::Int)
        return value.Number;
    if (value.Type == ProfileType::String && ProfileParseInt(value.Data, &number))
        return number;
    return defaultValue;
}

CString GetProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR defaultValue)
{
    ProfileValue value = ProfileStore::Instance().Read(section, entry);
    if (value.Type == ProfileType::String)
        return CString(std::move(value.Data));
    if (value.Type == ProfileType::Int)
        return CString(std::to_string(value.Number));
    return CString(defaultValue);
}

BOOL GetProfileBinary(LPCTSTR section, LPCTSTR entry, std::vector<BYTE>* data)
{
    ProfileValue value = ProfileStore::Instance().Read(section, entry);
    if (data)
        data->assign(value.Data.begin(), value.Data.end());
    if (value.Type == ProfileType::Binary)
        return TRUE;
    if (data)
        data->clear();
    return FALSE;
}

ProfileType GetProfileValueType(LPCTSTR section, LPCTSTR entry)
{
    return ProfileStore::Instance().Read(section, entry).Type;
}

BOOL WriteProfileInt(LPCTSTR section, LPCTSTR entry, int value)
{
    return ProfileStore::Instance().Write(section, entry, ProfileValue::MakeInt(value)) ? TRUE : FALSE;
}

BOOL WriteProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR value)
{
    if (!value)
        return FALSE;
    return ProfileStore::Instance().Write(section, entry, ProfileValue::MakeString(value)) ? TRUE : FALSE;
}

BOOL WriteProfileBinary(LPCTSTR section, LPCTSTR entry, const BYTE* data, UINT bytes)
{
    if (!data && bytes > 0)
        return FALSE;
    std::string block = data ? std::string(reinterpret_cast<const char*>(data), bytes) : std::string();
    return ProfileStore::Instance().Write(section, entry, ProfileValue::MakeBinary(block)) ? TRUE : FALSE;
}

CProfileBatch::CProfileBatch()
{
    ProfileStore& store = ProfileStore::Instance();
    std::lock_guard<std::mutex> guard(store.Lock);
    ++store.BatchDepth;
}

CProfileBatch::~CProfileBatch()
{
    Commit();
}

bool CProfileBatch::Commit()
{
    if (!m_Open)
        return true;
    m_Open = false;
    ProfileStore& store = ProfileStore::Instance();
    std::lock_guard<std::mutex> guard(store.Lock);
    if (--store.BatchDepth > 0 || store.Pending.empty())
        return true;
    return store.Flush();
}
