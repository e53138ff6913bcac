// What differs between the operating systems the engine runs on (Linux and
// the other POSIX systems, and Windows): the standard streams, the
// terminal, paths and folders, the files the book compiler replaces, the
// stream lock and the table's memory. Every caller sees the same interface;
// the two implementations live side by side in platform.cpp, and no other
// source asks which system it is built for.
//
// Text inside the engine is UTF-8: file names, the program's arguments and
// the environment's values are UTF-8 strings on every system. On Windows,
// where the C library would read a narrow name in the system's code page
// (and so lose a user's folder named in Polish, Cyrillic or Chinese), every
// file call here turns the name into UTF-16 and calls the system's wide
// function; a name whose bytes are no UTF-8 is read in the code page, as
// names were before. A backslash, a forward slash and a drive letter ("C:")
// all mark a folder part there. Files are opened only through this module.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace util {

// ---- Standard streams

// The standard streams as bytes: on Windows "\n" is written as "\n" (no
// "\r" added, on standard output and error) and an input "\r\n" reaches the
// readers, which read it as "\n" on every system. Nothing to do elsewhere.
// In a console window on Windows the console reads and shows UTF-8 (its
// code pages are put back at exit). Called once at start-up, by every
// program.
void use_binary_standard_streams();

// The program's arguments as UTF-8: on Windows read again from the command
// line the system holds (in UTF-16), as the C library hands main them in
// the code page; `argv` then points to the UTF-8 copies, which live as long
// as the program. Nothing to do elsewhere. Called by every main that reads
// its arguments, before it reads them.
void use_utf8_arguments(int argc, char**& argv);

// The value of the environment variable `name` (UTF-8); false when it is
// not set.
bool environment_variable(const char* name, std::string& value);

// Holds standard output for one thread while it writes a line (the C
// library's stream lock; it may be taken again by the same thread).
void lock_output();
void unlock_output();

// ---- A line typed at the terminal while the computer thinks
//
// The console searches on the worker thread and waits for whichever comes
// first: the worker's end (wake_line_wait, called on the worker's thread)
// or a whole line typed at the terminal.

// True when standard input is a terminal (a console window on Windows) and
// the wait can be used; false for a pipe, a file or a device.
bool line_wait_ready();
// True when a line was typed, false when woken. Only after line_wait_ready().
bool wait_for_typed_line();
void wake_line_wait();
// After the worker has been joined: the wake of this search is used up.
void rearm_line_wait();

// ---- Input while a search runs on the reader's own thread
//
// A build without threads (WebAssembly, where the standard streams are a
// Web Worker's messages) runs the search worker's search on the thread that
// reads the input, when that thread would wait for input; the search lets
// the event loop run now and then and reads the lines that came in meanwhile.
// Elsewhere these do nothing (the read that follows waits).

// Returns once standard input holds a whole line or its end, first running
// run_while_waiting (taken out while it runs) when nothing is there yet.
void wait_for_input();
extern void (*run_while_waiting)();
// True when a whole line or the end of input is there to be read.
bool input_waiting();
// A turn of the event loop, for the messages that have come in.
void let_events_in();
// Puts a line that was read back in front of the input.
void put_back_input(const std::string& line);

// ---- Paths and folders

// True for a character that separates folders in a path.
bool is_path_separator(char c);
// True when `name` has a folder part (a separator, or on Windows a drive):
// such a name is opened as it is written, not looked for in the engine's
// folders.
bool names_a_folder(const char* name);
// The position of the last separator of `path`, std::string::npos for none.
size_t last_path_separator(const std::string& path);
// The running executable's path, links resolved; empty when unknown.
std::string executable_path();
// The user's own settings folder: %APPDATA%\sorrelgrange on Windows;
// elsewhere $XDG_CONFIG_HOME/sorrelgrange (an absolute $XDG_CONFIG_HOME
// only), else ~/.config/sorrelgrange. Empty when none can be named.
std::string user_settings_folder();
// True when `path` names a regular file (not a folder, a FIFO or a device).
bool is_regular_file(const char* path);

// ---- Files read and written as C streams
//
// `mode` as fopen takes it. nullptr with errno set when the file cannot be
// opened.
std::FILE* open_file(const char* name, const char* mode);
// For reading (mode "r" or "rb") a file that must be a regular file (a
// settings file, a book): a folder, a FIFO or a device gives nullptr, and
// the open never waits on a FIFO.
std::FILE* open_regular_file(const char* name, const char* mode);

// ---- Files read and written as descriptors (the book compiler, polyglot
// books)
//
// A compile reads its input through a descriptor and writes the book to a
// temporary file beside the target, flushed to the disk and then renamed
// over the target, so a compile that fails leaves the old book as it was.

struct FileInfo {
    bool exists = false;
    bool regular = false;
    bool folder = false;
    bool identified = false;        // device and file are known
    uint64_t device = 0, file = 0;  // together: the file, whatever names it
    unsigned mode = 0;              // permission bits
    int64_t size = 0;               // bytes, of a regular file
};

// What `name` is; exists is false when it cannot be asked.
FileInfo file_info(const char* name);
// True when both name one file (a link, another path, a hard link).
inline bool same_file(const FileInfo& a, const FileInfo& b) {
    return a.identified && b.identified && a.device == b.device && a.file == b.file;
}

// Opens `name` for reading bytes; a folder is refused (EISDIR). Returns the
// descriptor, or -1 with `error` the errno of the failure; `info` is what the
// open file is.
int open_for_reading(const char* name, FileInfo& info, int& error);
// Up to `count` bytes: their number, 0 at the end, -1 with errno set.
// Interrupted reads are retried.
long long read_bytes(int fd, void* bytes, size_t count);
// Up to `count` bytes from byte `offset` of the file on, whatever the
// descriptor's position: as read_bytes.
long long read_bytes_at(int fd, void* bytes, size_t count, int64_t offset);
// Writes all `count` bytes; 0, or the errno of the failure.
int write_bytes(int fd, const void* bytes, size_t count);
void close_file(int fd);

// A book being written. When the target exists as something other than a
// regular file (a device, a FIFO) it is written in place; otherwise the
// records go to `temporary` and replace `target`, the file a link named
// points to (the link itself stays).
struct ReplacedFile {
    int fd = -1;
    bool in_place = false;
    std::filesystem::path target;
    std::filesystem::path temporary;
};
// `existing` is file_info(name). Returns 0, or the errno of the failure with
// nothing created. Until finish_replace, a signal that ends the process
// (SIGINT, SIGTERM, SIGHUP, where the system has them; on Windows Ctrl+C,
// Ctrl+Break and a closed console) removes the temporary file first. A new book gets the permissions a plain create would
// give, a replaced one those of the book it replaces.
int begin_replace(const char* name, const FileInfo& existing, ReplacedFile& out);
// keep: flush to the disk, close and put the book in place (the temporary
// file is removed when that fails); otherwise close and remove it. Returns
// 0 or the errno of the failure.
int finish_replace(ReplacedFile& out, bool keep);

// Between these two, a write past the process's file-size limit fails with
// EFBIG instead of a signal ending the process (where the system has such a
// signal), so that the temporary file can be removed.
void hold_file_size_signal();
void release_file_size_signal();

// ---- Memory

// `bytes` (a multiple of `alignment`, a power of two) aligned so; nullptr
// when it cannot be had. Released only by release_aligned.
void* allocate_aligned(size_t alignment, size_t bytes);
void release_aligned(void* memory);
// Offers the block to the system as huge pages, where it takes such advice.
void advise_huge_pages(void* memory, size_t bytes);

}  // namespace util
