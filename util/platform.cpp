#include "util/platform.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
// (after windows.h, which it needs)
#include <shellapi.h>
#else
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace util {

#ifdef _WIN32

// ======================================================================
// Windows
// ======================================================================

namespace {

// A UTF-8 name as the system's wide calls take it. Bytes that are no UTF-8
// (a name typed or saved in the system's code page) are read in that page.
std::wstring wide(const char* text) {
    UINT page = CP_UTF8;
    DWORD flags = MB_ERR_INVALID_CHARS;
    int n = MultiByteToWideChar(page, flags, text, -1, nullptr, 0);
    if (n <= 0) {
        page = CP_ACP;
        flags = 0;
        n = MultiByteToWideChar(page, flags, text, -1, nullptr, 0);
    }
    if (n <= 0) return std::wstring();
    std::wstring out(size_t(n), L'\0');
    MultiByteToWideChar(page, flags, text, -1, out.data(), n);
    out.resize(size_t(n - 1));
    return out;
}

std::string utf8(const wchar_t* text) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return std::string();
    std::string out(size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
    out.resize(size_t(n - 1));
    return out;
}

// The console's code pages before start-up (0: not a console), put back at exit.
UINT console_input_page = 0, console_output_page = 0;

void restore_console_pages() {
    std::fflush(stdout);
    if (console_input_page != 0) SetConsoleCP(console_input_page);
    if (console_output_page != 0) SetConsoleOutputCP(console_output_page);
}

bool is_console(DWORD which) {
    DWORD mode;
    return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

// The errno that tells a user the same as a failed call's system error.
int errno_of(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_INVALID_DRIVE: return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_WRITE_PROTECT: return EACCES;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return ENOSPC;
        case ERROR_NOT_SAME_DEVICE: return EXDEV;
        case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
        case ERROR_DIRECTORY: return EISDIR;
        default: return EIO;
    }
}

void identify(HANDLE h, FileInfo& info) {
    BY_HANDLE_FILE_INFORMATION about;
    if (h == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(h, &about)) return;
    info.identified = true;
    info.device = about.dwVolumeSerialNumber;
    info.file = uint64_t(about.nFileIndexHigh) << 32 | about.nFileIndexLow;
}

HANDLE line_wake = nullptr;  // manual-reset event: the worker has ended

// Whether the console's input holds the Enter of a line (the console hands
// a line to readers only after it).
bool line_is_waiting(HANDLE in) {
    INPUT_RECORD records[256];
    DWORD n = 0;
    if (!PeekConsoleInputW(in, records, 256, &n)) return false;
    for (DWORD i = 0; i < n; ++i) {
        const KEY_EVENT_RECORD& key = records[i].Event.KeyEvent;
        if (records[i].EventType == KEY_EVENT && key.bKeyDown &&
            (key.wVirtualKeyCode == VK_RETURN || key.uChar.UnicodeChar == L'\r'))
            return true;
    }
    return false;
}

}  // namespace

void use_binary_standard_streams() {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    // A console window reads typed text and shows printed text in its code
    // pages: UTF-8 for both while the engine runs. A pipe carries the bytes
    // as they are.
    if (is_console(STD_INPUT_HANDLE)) {
        console_input_page = GetConsoleCP();
        SetConsoleCP(CP_UTF8);
    }
    if (is_console(STD_OUTPUT_HANDLE)) {
        console_output_page = GetConsoleOutputCP();
        SetConsoleOutputCP(CP_UTF8);
    }
    if (console_input_page != 0 || console_output_page != 0) std::atexit(restore_console_pages);
}

void use_utf8_arguments(int argc, char**& argv) {
    int count = 0;
    wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
    if (words == nullptr) return;
    // (the C library's split stands if the two splits disagree)
    if (count == argc) {
        static std::vector<std::string> texts;
        static std::vector<char*> pointers;
        texts.clear();
        for (int i = 0; i < count; ++i) texts.push_back(utf8(words[i]));
        pointers.clear();
        for (std::string& text : texts) pointers.push_back(text.data());
        pointers.push_back(nullptr);
        argv = pointers.data();
    }
    LocalFree(words);
}

bool environment_variable(const char* name, std::string& value) {
    const std::wstring w = wide(name);
    // (the system's own block: the C library's wide copy may have been made
    // from its narrow one, in the code page)
    std::wstring text(256, L'\0');
    for (;;) {
        SetLastError(ERROR_SUCCESS);
        const DWORD n = GetEnvironmentVariableW(w.c_str(), text.data(), DWORD(text.size()));
        if (n == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) return false;
        if (n < text.size()) {
            text.resize(n);
            value = utf8(text.c_str());
            return true;
        }
        text.resize(n);
    }
}

void lock_output() { _lock_file(stdout); }
void unlock_output() { _unlock_file(stdout); }

bool line_wait_ready() {
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode;
    if (in == nullptr || in == INVALID_HANDLE_VALUE || !GetConsoleMode(in, &mode)) return false;
    if (line_wake == nullptr) line_wake = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    return line_wake != nullptr;
}

bool wait_for_typed_line() {
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    HANDLE both[2] = {line_wake, in};
    for (;;) {
        if (line_is_waiting(in)) return true;
        const DWORD ready = WaitForMultipleObjects(2, both, FALSE, INFINITE);
        if (ready != WAIT_OBJECT_0 + 1) {
            if (ready != WAIT_OBJECT_0) WaitForSingleObject(line_wake, INFINITE);
            return false;
        }
        if (line_is_waiting(in)) return true;
        // Keys of a line not ended yet, or other console events: they stay
        // for the reader, so the console stays signalled; look again soon.
        if (WaitForSingleObject(line_wake, 50) == WAIT_OBJECT_0) return false;
    }
}

void wake_line_wait() { SetEvent(line_wake); }
void rearm_line_wait() { ResetEvent(line_wake); }

bool is_path_separator(char c) { return c == '/' || c == '\\'; }

bool names_a_folder(const char* name) {
    if (std::strpbrk(name, "/\\") != nullptr) return true;
    const unsigned char drive = static_cast<unsigned char>(name[0]);
    return ((drive | 0x20) >= 'a' && (drive | 0x20) <= 'z') && name[1] == ':';
}

size_t last_path_separator(const std::string& path) { return path.find_last_of("/\\"); }

std::string executable_path() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (n == 0) return std::string();
        if (n < path.size()) {
            path.resize(n);
            return utf8(path.c_str());
        }
        if (path.size() >= 32768) return std::string();
        path.resize(path.size() * 2);
    }
}

std::string user_settings_folder() {
    std::string appdata;
    if (!environment_variable("APPDATA", appdata) || appdata.empty()) return std::string();
    return appdata + "\\sorrelgrange";
}

bool is_regular_file(const char* path) {
    struct _stat64 s;
    return _wstat64(wide(path).c_str(), &s) == 0 && (s.st_mode & _S_IFMT) == _S_IFREG;
}

std::FILE* open_file(const char* name, const char* mode) { return _wfopen(wide(name).c_str(), wide(mode).c_str()); }

std::FILE* open_regular_file(const char* name, const char* mode) {
    const std::wstring w = wide(name);
    const DWORD attributes = GetFileAttributesW(w.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        errno = EISDIR;
        return nullptr;
    }
    std::FILE* f = _wfopen(w.c_str(), wide(mode).c_str());
    // A device (NUL, CON) or a pipe opens as no disk file.
    if (f != nullptr && GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f)))) != FILE_TYPE_DISK) {
        std::fclose(f);
        errno = EINVAL;
        return nullptr;
    }
    return f;
}

FileInfo file_info(const char* name) {
    FileInfo info;
    const std::wstring w = wide(name);
    struct _stat64 s;
    if (_wstat64(w.c_str(), &s) != 0) return info;
    info.exists = true;
    info.regular = (s.st_mode & _S_IFMT) == _S_IFREG;
    info.folder = (s.st_mode & _S_IFMT) == _S_IFDIR;
    info.mode = unsigned(s.st_mode & 0777);
    info.size = int64_t(s.st_size);
    HANDLE h = CreateFileW(w.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        identify(h, info);
        CloseHandle(h);
    }
    return info;
}

int open_for_reading(const char* name, FileInfo& info, int& error) {
    info = FileInfo{};
    const std::wstring w = wide(name);
    const DWORD attributes = GetFileAttributesW(w.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        error = EISDIR;
        return -1;
    }
    const int fd = _wopen(w.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    info.exists = true;
    info.regular = GetFileType(h) == FILE_TYPE_DISK;
    LARGE_INTEGER size;
    if (info.regular && GetFileSizeEx(h, &size)) info.size = int64_t(size.QuadPart);
    identify(h, info);
    error = 0;
    return fd;
}

long long read_bytes(int fd, void* bytes, size_t count) {
    const unsigned n = count > unsigned(INT_MAX) ? unsigned(INT_MAX) : unsigned(count);
    for (;;) {
        const int got = _read(fd, bytes, n);
        if (got >= 0 || errno != EINTR) return got;
    }
}

long long read_bytes_at(int fd, void* bytes, size_t count, int64_t offset) {
    HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    OVERLAPPED at = {};
    at.Offset = DWORD(uint64_t(offset));
    at.OffsetHigh = DWORD(uint64_t(offset) >> 32);
    DWORD got = 0;
    const DWORD n = count > 0x7fffffffu ? 0x7fffffffu : DWORD(count);
    if (ReadFile(h, bytes, n, &got, &at)) return got;
    const DWORD error = GetLastError();
    if (error == ERROR_HANDLE_EOF) return 0;
    errno = errno_of(error);
    return -1;
}

int write_bytes(int fd, const void* bytes, size_t count) {
    const char* p = static_cast<const char*>(bytes);
    while (count > 0) {
        const unsigned n = count > unsigned(INT_MAX) ? unsigned(INT_MAX) : unsigned(count);
        const int put = _write(fd, p, n);
        if (put > 0) {
            p += put;
            count -= size_t(put);
        } else if (put < 0 && errno != EINTR) {
            return errno;
        } else if (put == 0) {
            return EIO;
        }
    }
    return 0;
}

void close_file(int fd) { _close(fd); }

namespace {

// The temporary file of the replace under way: an event that ends the
// process (Ctrl+C, Ctrl+Break, a closed console, a log-off or shut-down)
// marks it for deletion, so that it goes when the process's handle to it
// closes as the process ends, and then leaves the event to the handling
// that was there before. Ctrl+C stays ignored where the process ignores
// SIGINT (the xboard mode does). The lock keeps an event from marking the
// file while finish_replace closes and renames it.
SRWLOCK guard_lock = SRWLOCK_INIT;
HANDLE guarded_handle = INVALID_HANDLE_VALUE;
bool interrupt_ignored = false;
bool guard_registered = false;

void mark_for_deletion(HANDLE h) {
    FILE_DISPOSITION_INFO disposition = {};
    disposition.DeleteFile = TRUE;
    SetFileInformationByHandle(h, FileDispositionInfo, &disposition, sizeof disposition);
}

BOOL WINAPI delete_guarded_file(DWORD event) {
    AcquireSRWLockExclusive(&guard_lock);
    if (guarded_handle != INVALID_HANDLE_VALUE && !(event == CTRL_C_EVENT && interrupt_ignored)) {
        mark_for_deletion(guarded_handle);
        guarded_handle = INVALID_HANDLE_VALUE;
    }
    ReleaseSRWLockExclusive(&guard_lock);
    return FALSE;
}

void guard_file(HANDLE h) {
    void (*const before)(int) = std::signal(SIGINT, SIG_IGN);
    if (before != SIG_ERR) std::signal(SIGINT, before);
    AcquireSRWLockExclusive(&guard_lock);
    interrupt_ignored = before == SIG_IGN;
    guarded_handle = h;
    ReleaseSRWLockExclusive(&guard_lock);
    guard_registered = SetConsoleCtrlHandler(delete_guarded_file, TRUE) != 0;
}

}  // namespace

int begin_replace(const char* name, const FileInfo& existing, ReplacedFile& out) {
    const std::wstring w = wide(name);
    if (existing.exists && !existing.regular) {
        // A device (NUL, say) is written in place; a folder cannot be.
        if (existing.folder) return EISDIR;
        out.in_place = true;
        out.fd = _wopen(w.c_str(), _O_WRONLY | _O_TRUNC | _O_BINARY | _O_NOINHERIT);
        return out.fd >= 0 ? 0 : errno;
    }
    out.target = w;
    // A symbolic link keeps pointing where it did: the file it leads to is
    // replaced (a link whose file does not exist is replaced itself).
    const DWORD attributes = GetFileAttributesW(w.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        HANDLE h = CreateFileW(w.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            wchar_t final_path[32768];
            const DWORD n = GetFinalPathNameByHandleW(h, final_path, 32768, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
            if (n > 0 && n < 32768) out.target = std::wstring(final_path, n);
            CloseHandle(h);
        }
    }
    // A fresh name beside the target, created only if it did not exist, with
    // the right to delete it that an interrupt needs.
    static unsigned counter = unsigned(GetCurrentProcessId()) * 2654435761u ^ unsigned(GetTickCount());
    for (int attempt = 0; attempt < 100; ++attempt) {
        wchar_t suffix[16];
        std::swprintf(suffix, 16, L".tmp-%06x", ++counter & 0xffffff);
        out.temporary = out.target.native() + suffix;
        HANDLE h = CreateFileW(out.temporary.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                               nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
            return errno_of(error);
        }
        out.fd = _open_osfhandle(intptr_t(h), _O_WRONLY | _O_BINARY);
        if (out.fd < 0) {
            const int error = errno;
            mark_for_deletion(h);
            CloseHandle(h);
            return error;
        }
        guard_file(h);
        return 0;
    }
    return EEXIST;
}

int finish_replace(ReplacedFile& out, bool keep) {
    int error = 0;
    if (keep && !out.in_place && _commit(out.fd) != 0) error = errno;
    if (out.in_place) {
        if (_close(out.fd) != 0 && keep && error == 0) error = errno;
        out.fd = -1;
        return error;
    }
    AcquireSRWLockExclusive(&guard_lock);
    const bool marked = guarded_handle == INVALID_HANDLE_VALUE;  // by an event ending the process
    guarded_handle = INVALID_HANDLE_VALUE;
    if (_close(out.fd) != 0 && keep && error == 0) error = errno;
    out.fd = -1;
    if (keep && error == 0 && !marked &&
        !MoveFileExW(out.temporary.c_str(), out.target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        error = errno_of(GetLastError());
    if (!keep || error != 0) _wunlink(out.temporary.c_str());
    ReleaseSRWLockExclusive(&guard_lock);
    if (guard_registered) SetConsoleCtrlHandler(delete_guarded_file, FALSE);
    guard_registered = false;
    return marked && keep && error == 0 ? EINTR : error;
}

// Windows has no file-size-limit signal.
void hold_file_size_signal() {}
void release_file_size_signal() {}

void* allocate_aligned(size_t alignment, size_t bytes) { return _aligned_malloc(bytes, alignment); }
void release_aligned(void* memory) { _aligned_free(memory); }
// Large pages on Windows need a privilege that ordinary users lack.
void advise_huge_pages(void*, size_t) {}

#else

// ======================================================================
// Linux and the other POSIX systems
// ======================================================================

namespace {

int line_wake[2] = {-1, -1};  // the worker's end, as a byte in a pipe

FileInfo info_of(const struct stat& s) {
    FileInfo info;
    info.exists = true;
    info.regular = S_ISREG(s.st_mode);
    info.folder = S_ISDIR(s.st_mode);
    info.identified = true;
    info.device = uint64_t(s.st_dev);
    info.file = uint64_t(s.st_ino);
    info.mode = unsigned(s.st_mode & 07777);
    info.size = int64_t(s.st_size);
    return info;
}

// Puts in `target` the file a chain of symbolic links starting at `name` ends
// on, whether or not that file exists; a link's relative text is read from
// the link's folder. Returns 0 or an errno.
int resolve_links(const char* name, char (&target)[PATH_MAX]) {
    if (std::strlen(name) >= sizeof target) return ENAMETOOLONG;
    std::strcpy(target, name);
    for (int links = 0;; ++links) {
        struct stat link;
        if (::lstat(target, &link) != 0 || !S_ISLNK(link.st_mode)) return 0;
        if (links == 40) return ELOOP;
        char text[PATH_MAX];
        const ssize_t n = ::readlink(target, text, sizeof text - 1);
        if (n < 0) return errno;
        text[n] = '\0';
        char* slash = std::strrchr(target, '/');
        const size_t folder = text[0] == '/' || slash == nullptr ? 0 : size_t(slash - target) + 1;
        if (folder + size_t(n) >= sizeof target) return ENAMETOOLONG;
        std::memcpy(target + folder, text, size_t(n) + 1);
    }
}

// The rename itself must reach the disk too: the folder is synced.
void sync_folder_of(const std::string& target) {
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : target.substr(0, slash == 0 ? 1 : slash);
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

}  // namespace

#ifndef __EMSCRIPTEN__
void use_binary_standard_streams() {}
#endif
void use_utf8_arguments(int, char**&) {}

bool environment_variable(const char* name, std::string& value) {
    const char* text = std::getenv(name);
    if (text == nullptr) return false;
    value = text;
    return true;
}

void lock_output() { flockfile(stdout); }
void unlock_output() { funlockfile(stdout); }

bool line_wait_ready() {
    return ::isatty(STDIN_FILENO) && (line_wake[0] >= 0 || ::pipe2(line_wake, O_CLOEXEC) == 0);
}

bool wait_for_typed_line() {
    // A terminal in its ordinary (canonical) mode reads as ready only once a
    // whole line, or the end of input, is there.
    pollfd waits[2] = {{line_wake[0], POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    for (;;) {
        const int ready = ::poll(waits, 2, -1);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0 || waits[0].revents != 0) return false;
        if (waits[1].revents != 0) return true;
    }
}

void wake_line_wait() {
    const char byte = 1;
    while (::write(line_wake[1], &byte, 1) < 0 && errno == EINTR) {
    }
}

void rearm_line_wait() {
    // The byte of this search, written before the worker ended.
    char byte;
    while (::read(line_wake[0], &byte, 1) < 0 && errno == EINTR) {
    }
}

bool is_path_separator(char c) { return c == '/'; }
bool names_a_folder(const char* name) { return std::strchr(name, '/') != nullptr; }
size_t last_path_separator(const std::string& path) { return path.rfind('/'); }

#ifndef __EMSCRIPTEN__
std::string executable_path() {
    char exe[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return std::string();
    return std::string(exe, size_t(n));
}
#endif

std::string user_settings_folder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/') return std::string(config) + "/sorrelgrange";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') return std::string(home) + "/.config/sorrelgrange";
    return std::string();
}

bool is_regular_file(const char* path) {
    struct stat s;
    return ::stat(path, &s) == 0 && S_ISREG(s.st_mode);
}

std::FILE* open_file(const char* name, const char* mode) { return std::fopen(name, mode); }

std::FILE* open_regular_file(const char* name, const char* mode) {
    // Opened without waiting (a FIFO's open would wait for a writer), asked
    // what it is, and only a regular file read on, blocking again.
    const int fd = ::open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat s = {};
    if (::fstat(fd, &s) != 0 || !S_ISREG(s.st_mode)) {
        const int error = S_ISDIR(s.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        errno = error;
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* f = ::fdopen(fd, mode);
    if (f == nullptr) ::close(fd);
    return f;
}

FileInfo file_info(const char* name) {
    struct stat s;
    return ::stat(name, &s) == 0 ? info_of(s) : FileInfo{};
}

int open_for_reading(const char* name, FileInfo& info, int& error) {
    info = FileInfo{};
    const int fd = ::open(name, O_RDONLY | O_CLOEXEC);
    struct stat s;
    error = fd < 0 ? errno : 0;
    if (error == 0 && ::fstat(fd, &s) != 0) error = errno;
    if (error == 0 && S_ISDIR(s.st_mode)) error = EISDIR;
    if (error != 0) {
        if (fd >= 0) ::close(fd);
        return -1;
    }
    info = info_of(s);
    return fd;
}

long long read_bytes(int fd, void* bytes, size_t count) {
    for (;;) {
        const ssize_t n = ::read(fd, bytes, count);
        if (n >= 0 || errno != EINTR) return n;
    }
}

long long read_bytes_at(int fd, void* bytes, size_t count, int64_t offset) {
    for (;;) {
        const ssize_t n = ::pread(fd, bytes, count, off_t(offset));
        if (n >= 0 || errno != EINTR) return n;
    }
}

int write_bytes(int fd, const void* bytes, size_t count) {
    const char* p = static_cast<const char*>(bytes);
    while (count > 0) {
        const ssize_t n = ::write(fd, p, count);
        if (n > 0) {
            p += n;
            count -= size_t(n);
        } else if (n < 0 && errno != EINTR) {
            return errno;
        } else if (n == 0) {
            return EIO;
        }
    }
    return 0;
}

void close_file(int fd) { ::close(fd); }

namespace {

// The temporary file of the replace under way: a signal that ends the
// process (an interrupt, a terminate, a closed terminal) removes it first,
// then ends the process as it would have. A signal the process ignores (the
// xboard mode ignores SIGINT) stays ignored.
constexpr int END_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int END_SIGNAL_COUNT = int(sizeof END_SIGNALS / sizeof END_SIGNALS[0]);
char guarded_file[PATH_MAX + 16];
volatile std::sig_atomic_t guarding = 0;
struct sigaction actions_before[END_SIGNAL_COUNT];
bool replaced_action[END_SIGNAL_COUNT];

extern "C" void remove_guarded_file(int signal) {
    if (guarding != 0) ::unlink(guarded_file);
    guarding = 0;
    for (int i = 0; i < END_SIGNAL_COUNT; ++i)
        if (END_SIGNALS[i] == signal) ::sigaction(signal, &actions_before[i], nullptr);
    ::raise(signal);
}

void guard_file(const char* name) {
    std::snprintf(guarded_file, sizeof guarded_file, "%s", name);
    guarding = 1;
    struct sigaction action = {};
    action.sa_handler = remove_guarded_file;
    sigemptyset(&action.sa_mask);
    for (const int signal : END_SIGNALS) sigaddset(&action.sa_mask, signal);
    for (int i = 0; i < END_SIGNAL_COUNT; ++i) {
        replaced_action[i] = ::sigaction(END_SIGNALS[i], nullptr, &actions_before[i]) == 0 &&
                             actions_before[i].sa_handler != SIG_IGN &&
                             ::sigaction(END_SIGNALS[i], &action, nullptr) == 0;
    }
}

void unguard_file() {
    for (int i = 0; i < END_SIGNAL_COUNT; ++i)
        if (replaced_action[i]) ::sigaction(END_SIGNALS[i], &actions_before[i], nullptr);
    guarding = 0;
}

}  // namespace

int begin_replace(const char* name, const FileInfo& existing, ReplacedFile& out) {
    if (existing.exists && !existing.regular) {
        out.in_place = true;
        out.fd = ::open(name, O_WRONLY | O_TRUNC | O_CLOEXEC);
        return out.fd >= 0 ? 0 : errno;
    }
    // A symbolic link keeps pointing where it did, also when the file it names
    // does not exist yet: that file is replaced or created.
    char target[PATH_MAX];
    if (const int error = resolve_links(name, target); error != 0) return error;
    char temporary[PATH_MAX + 16];
    std::snprintf(temporary, sizeof temporary, "%s.tmp-XXXXXX", target);
    out.fd = ::mkostemp(temporary, O_CLOEXEC);
    if (out.fd < 0) return errno;
    guard_file(temporary);
    out.target = target;
    out.temporary = temporary;
    // The permissions a plain create would give, or those of the book replaced.
    mode_t mode;
    if (existing.exists) {
        mode = mode_t(existing.mode);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(out.fd, mode);
    return 0;
}

int finish_replace(ReplacedFile& out, bool keep) {
    int error = 0;
    if (keep && !out.in_place && ::fsync(out.fd) != 0) error = errno;
    if (::close(out.fd) != 0 && keep && error == 0) error = errno;
    out.fd = -1;
    if (out.in_place) return error;
    if (keep && error == 0 && ::rename(out.temporary.c_str(), out.target.c_str()) != 0) error = errno;
    if (!keep || error != 0) ::unlink(out.temporary.c_str());
    unguard_file();
    if (!keep || error != 0) return error;
    sync_folder_of(out.target.native());
    return 0;
}

namespace {
void (*file_size_handler)(int) = SIG_DFL;  // the disposition held back
}  // namespace

void hold_file_size_signal() { file_size_handler = std::signal(SIGXFSZ, SIG_IGN); }
void release_file_size_signal() {
    std::signal(SIGXFSZ, file_size_handler == SIG_ERR ? SIG_DFL : file_size_handler);
}

void* allocate_aligned(size_t alignment, size_t bytes) { return std::aligned_alloc(alignment, bytes); }
void release_aligned(void* memory) { std::free(memory); }

void advise_huge_pages([[maybe_unused]] void* memory, [[maybe_unused]] size_t bytes) {
#ifdef MADV_HUGEPAGE
    ::madvise(memory, bytes, MADV_HUGEPAGE);
#endif
}

#endif

#ifdef __EMSCRIPTEN__

// ======================================================================
// WebAssembly (emscripten): the POSIX calls above, with the standard
// streams as the messages of frontends/web_worker.js
// ======================================================================

namespace {

EM_JS(int, input_is_ready, (), { return SorrelgrangeIO.ready() ? 1 : 0; });
EM_ASYNC_JS(void, wait_for_message, (), { await SorrelgrangeIO.next(); });
EM_ASYNC_JS(void, yield_to_events, (), { await SorrelgrangeIO.yieldToEvents(); });
EM_JS(int, host_umask, (), { return SorrelgrangeIO.umask(); });
EM_JS(void, put_back, (const char* line), { SorrelgrangeIO.putBack(UTF8ToString(line)); });
EM_JS(char*, program_path, (), {
    var path = SorrelgrangeIO.programPath();
    var n = lengthBytesUTF8(path) + 1;
    var bytes = _malloc(n);
    stringToUTF8(path, bytes, n);
    return bytes;
});

}  // namespace

// Input is read a byte at a time, each read straight from the messages: no
// byte waits in the C library's buffer while the engine waits for a message.
// New files get the host's file-creation mask (emscripten's own, 0777, would
// give them no permission at all).
void use_binary_standard_streams() {
    std::setvbuf(stdin, nullptr, _IONBF, 0);
    ::umask(mode_t(host_umask()));
}

std::string executable_path() {
    char* path = program_path();
    std::string out(path);
    std::free(path);
    return out;
}

void (*run_while_waiting)() = nullptr;

void wait_for_input() {
    std::fflush(stdout);
    if (run_while_waiting != nullptr && !input_is_ready()) {
        void (*work)() = run_while_waiting;
        run_while_waiting = nullptr;
        work();
    }
    while (!input_is_ready()) wait_for_message();
}

bool input_waiting() { return input_is_ready() != 0; }
void let_events_in() { yield_to_events(); }
void put_back_input(const std::string& line) { put_back(line.c_str()); }

#else

void (*run_while_waiting)() = nullptr;
void wait_for_input() {}
bool input_waiting() { return false; }
void let_events_in() {}
void put_back_input(const std::string&) {}

#endif

}  // namespace util
