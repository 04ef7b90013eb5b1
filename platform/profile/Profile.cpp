#include "platform/profile/Profile.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "platform/base/Clock.h"
#include "platform/base/Files.h"
#include "platform/base/Log.h"

namespace {

std::string ErrorText(int error)
{
    char buffer[256];
    return strerror_r(error, buffer, sizeof buffer);
}

// The whole file into *text. An absent file is empty; false, with the reason in *problem, when the
// file is there but cannot be read. A FIFO or a device is refused without waiting for a writer.
bool ReadProfileFile(const std::string& path, std::string* text, std::string* problem)
{
    text->clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return true;
        *problem = ErrorText(errno);
        return false;
    }
    struct stat st;
    bool ok = false;
    if (::fstat(fd, &st) != 0) {
        *problem = ErrorText(errno);
    } else if (!S_ISREG(st.st_mode)) {
        *problem = "it is not a regular file";
    } else {
        text->reserve(static_cast<size_t>(st.st_size));
        char buffer[16384];
        for (;;) {
            ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0) {
                text->append(buffer, static_cast<size_t>(n));
            } else if (n == 0) {
                ok = true;
                break;
            } else if (errno != EINTR) {
                *problem = ErrorText(errno);
                break;
            }
        }
    }
    ::close(fd);
    if (!ok)
        text->clear();
    return ok;
}

// The writers' lock beside the profile, held from Acquire to destruction.
class WriterLock {
public:
    ~WriterLock()
    {
        if (m_Fd >= 0)
            ::close(m_Fd);
    }

    // False when another process holds the lock for ProfileLockWait ms of the process clock. A lock
    // file that cannot be opened or locked at all does not stop the write.
    bool Acquire(const std::string& path)
    {
        m_Fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
        if (m_Fd < 0)
            return true;
        const DWORD start = timeGetTime();
        int pause = 1;
        for (;;) {
            if (::flock(m_Fd, LOCK_EX | LOCK_NB) == 0)
                return true;
            if (errno == EINTR)
                continue;
            if (errno != EWOULDBLOCK)
                return true;
            if (timeGetTime() - start >= ProfileLockWait)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(pause));
            pause = std::min(pause * 2, 20);
        }
    }

private:
    int m_Fd = -1;
};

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
    std::string Unreadable;  // why the file cannot be read; empty when it can
    int BatchDepth = 0;
    std::vector<PendingWrite> Pending;
    int ReadingDepth = 0;
    bool ReadInScope = false;  // the file was read inside the open reading scope
    unsigned long FileReads = 0;

    // The folder and the file from the names and the environment; the cache starts over.
    void Resolve()
    {
        Folder.clear();
        Path.clear();
        Data.Clear();
        Known = false;
        ReadInScope = false;
        Unreadable.clear();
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
    // clock, with the same size, is still told apart. False when the file is there but cannot be
    // read: the values are then the pending writes alone, and Unreadable says why.
    bool Refresh()
    {
        if (Path.empty())
            return true;
        std::string text;
        std::string problem;
        ++FileReads;
        if (!ReadProfileFile(Path, &text, &problem)) {
            if (problem != Unreadable)
                LogWrite(LogCategory::Profile,
                         "The profile \"%s\" cannot be read (%s): its values are not used and it is not written",
                         Path.c_str(), problem.c_str());
            Unreadable = std::move(problem);
            Data.Clear();
            for (const PendingWrite& p : Pending)
                Data.Set(p.Section, p.Entry, p.Value);
            FileText.clear();
            Known = false;
            return false;
        }
        Unreadable.clear();
        if (Known && text == FileText)
            return true;
        Data.Parse(text);
        for (const PendingWrite& p : Pending)
            Data.Set(p.Section, p.Entry, p.Value);
        FileText = std::move(text);
        Known = true;
        return true;
    }

    // Writes the file with the pending values on top of its current contents.
    bool Flush()
    {
        bool ok = false;
        if (Path.empty()) {
        } else if (!CreateDirectoryTree(Folder.c_str())) {
            LogWrite(LogCategory::Profile, "The profile \"%s\" is not written: its folder cannot be made (%s)",
                     Path.c_str(), ErrorText(errno).c_str());
        } else {
            WriterLock lock;
            if (!lock.Acquire(Path + ".lock")) {
                LogWrite(LogCategory::Profile,
                         "The profile \"%s\" is not written: another process held its lock for %u ms", Path.c_str(),
                         static_cast<unsigned>(ProfileLockWait));
            } else if (!Refresh()) {  // another process may have written since
                LogWrite(LogCategory::Profile, "The profile \"%s\" is not written: it cannot be read (%s)",
                         Path.c_str(), Unreadable.c_str());
            } else {
                std::string text = Data.Format();
                AtomicFile file;
                errno = 0;
                ok = file.Open(Path.c_str()) &&
                     std::fwrite(text.data(), 1, text.size(), file.Stream()) == text.size() && file.Commit();
                int error = errno;
                if (ok)
                    FileText = std::move(text);
                else
                    LogWrite(LogCategory::Profile, "The profile \"%s\" could not be written (%s)", Path.c_str(),
                             error ? ErrorText(error).c_str() : "write error");
            }
        }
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
        // The file is read again when the write is flushed, under the writers' lock.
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
        if (ReadingDepth == 0 || !ReadInScope) {
            Refresh();
            ReadInScope = ReadingDepth > 0;
        }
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

CProfileReading::CProfileReading()
{
    ProfileStore& store = ProfileStore::Instance();
    std::lock_guard<std::mutex> guard(store.Lock);
    if (store.ReadingDepth++ == 0)
        store.ReadInScope = false;
}

CProfileReading::~CProfileReading()
{
    ProfileStore& store = ProfileStore::Instance();
    std::lock_guard<std::mutex> guard(store.Lock);
    --store.ReadingDepth;
}

unsigned long GetProfileFileReads()
{
    ProfileStore& store = ProfileStore::Instance();
    std::lock_guard<std::mutex> guard(store.Lock);
    return store.FileReads;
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
