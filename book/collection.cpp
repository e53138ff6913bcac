#include "book/collection.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "util/platform.h"

#ifdef SORRELGRANGE_HAVE_LIBARCHIVE
#include <archive.h>
#include <archive_entry.h>
#endif
#ifdef SORRELGRANGE_HAVE_ZLIB
#include <zlib.h>
#endif

namespace book {

std::array<char, PGN_WINDOW_SIZE> pgn_window;
size_t pgn_read_limit = PGN_WINDOW_SIZE;

namespace {

constexpr size_t MAGIC_SIZE = 6;  // the longest signature, xz's

struct Signature {
    Compression kind;
    const char* name;
    size_t size;
    unsigned char bytes[MAGIC_SIZE];
};
constexpr std::array<Signature, 7> SIGNATURES = {{
    {Compression::GZIP, "gzip", 2, {0x1f, 0x8b}},
    {Compression::BZIP2, "bzip2", 3, {'B', 'Z', 'h'}},
    {Compression::XZ, "xz", 6, {0xfd, '7', 'z', 'X', 'Z', 0x00}},
    {Compression::ZSTD, "zstd", 4, {0x28, 0xb5, 0x2f, 0xfd}},
    {Compression::ZIP, "zip", 4, {'P', 'K', 0x03, 0x04}},
    {Compression::ZIP, "zip", 4, {'P', 'K', 0x05, 0x06}},  // an empty archive
    {Compression::ZIP, "zip", 4, {'P', 'K', 0x07, 0x08}},  // written as a stream
}};

[[maybe_unused]] const char* compression_name(Compression kind) {
    for (const Signature& s : SIGNATURES)
        if (s.kind == kind) return s.name;
    return "plain";
}

// Reads up to `count` bytes from fd, as many as there are before its end.
long long read_fully(int fd, unsigned char* to, size_t count) {
    size_t got = 0;
    while (got < count) {
        const long long n = util::read_bytes(fd, to + got, count - got);
        if (n < 0) return -1;
        if (n == 0) break;
        got += size_t(n);
    }
    return (long long)got;
}

[[maybe_unused]] std::array<unsigned char, size_t(1) << 16> compressed_buffer;

// The kind of the collection being read, for the line on its damage.
[[maybe_unused]] Compression reading_kind = Compression::NONE;
// The compressed bytes could not be read (errno), as opposed to decoded.
[[maybe_unused]] int compressed_read_error = 0;

[[maybe_unused]] void set_message(PgnInput& in, const char* text) {
    std::snprintf(in.message, sizeof in.message, "%s", text != nullptr && text[0] != '\0' ? text : "damaged data");
    // (libarchive ends some of its texts with a line feed)
    for (size_t n = std::strlen(in.message); n > 0 && (in.message[n - 1] == '\n' || in.message[n - 1] == ' ');)
        in.message[--n] = '\0';
}

// Compressed data that cannot be decoded says so in one form, whatever the
// kind and the library's words; a failed read of the file says why.
[[maybe_unused]] void set_damage(PgnInput& in) {
    if (compressed_read_error != 0) {
        set_message(in, std::strerror(compressed_read_error));
        return;
    }
    std::snprintf(in.message, sizeof in.message, "its %s data is damaged or cut short", compression_name(reading_kind));
}

#ifdef SORRELGRANGE_HAVE_ZLIB

// ---- gzip through zlib ----
//
// zlib checks each member's CRC and length, which libarchive's gzip reader
// does not: a damaged .gz must fail, not compile to a shorter book. Members
// follow one another (a .gz made by cat of several); bytes after the last
// member that do not start another are ignored, as gzip itself does.
struct Inflation {
    z_stream stream = {};
    bool active = false;
    bool input_ended = false;  // the descriptor has reported its end
    bool member_ended = false;
    bool finished = false;
};

Inflation inflation;

// Refills the compressed input when it is used up. False on a read error.
bool refill_compressed(PgnInput& in) {
    Inflation& z = inflation;
    if (z.stream.avail_in > 0 || z.input_ended) return true;
    const long long n = util::read_bytes(in.fd, compressed_buffer.data(), compressed_buffer.size());
    if (n < 0) return false;
    z.stream.next_in = compressed_buffer.data();
    z.stream.avail_in = uInt(n);
    z.input_ended = n == 0;
    return true;
}

bool start_inflation(PgnInput& in, const unsigned char* head, size_t head_size) {
    Inflation& z = inflation;
    z = Inflation{};
    // 16 + the largest window: a gzip wrapper, with its check.
    if (inflateInit2(&z.stream, 16 + MAX_WBITS) != Z_OK) {
        set_message(in, "cannot start gzip decompression");
        return false;
    }
    z.active = true;
    std::memcpy(compressed_buffer.data(), head, head_size);
    z.stream.next_in = compressed_buffer.data();
    z.stream.avail_in = uInt(head_size);
    in.compressed = true;
    return true;
}

long long read_inflated(PgnInput& in, char* to, size_t count) {
    Inflation& z = inflation;
    while (!z.finished) {
        if (!refill_compressed(in)) return -1;
        if (z.member_ended) {
            // Another member, or the end (after a refill, no input left means its end)
            if (z.stream.avail_in == 0 || z.stream.next_in[0] != 0x1f) {
                z.finished = true;
                break;
            }
            inflateReset(&z.stream);
            z.member_ended = false;
        }
        z.stream.next_out = reinterpret_cast<Bytef*>(to);
        z.stream.avail_out = uInt(std::min<size_t>(count, UINT32_MAX));
        const int status = inflate(&z.stream, Z_NO_FLUSH);
        const size_t produced = count - z.stream.avail_out;
        if (status == Z_STREAM_END) {
            z.member_ended = true;
        } else if (status == Z_BUF_ERROR && z.stream.avail_in == 0 && z.input_ended) {
            set_damage(in);
            errno = EIO;
            return -1;
        } else if (status != Z_OK && status != Z_BUF_ERROR) {
            set_damage(in);
            errno = EIO;
            return -1;
        }
        if (produced > 0) return (long long)produced;
    }
    return 0;
}

#endif  // SORRELGRANGE_HAVE_ZLIB

#ifdef SORRELGRANGE_HAVE_LIBARCHIVE

// ---- Decompression through libarchive ----
//
// The compressed bytes come from the file descriptor through
// compressed_buffer, as a stream (a pipe works as a file does). The first
// bytes, read to tell the kind, are handed over again first (head): a pipe
// cannot be read twice. A zip archive is thus read member by member from
// the local headers, not from its central directory.
struct Decompression {
    archive* reader = nullptr;
    int fd = -1;
    unsigned char head[MAGIC_SIZE] = {};
    size_t head_size = 0;
    bool head_given = false;
    bool zip = false;
    bool in_member = false;  // reader stands in a member whose text is read
};

Decompression decompression;

la_ssize_t give_compressed(archive* reader, void*, const void** block) {
    Decompression& d = decompression;
    if (!d.head_given) {
        d.head_given = true;
        if (d.head_size > 0) {
            *block = d.head;
            return la_ssize_t(d.head_size);
        }
    }
    const long long n = util::read_bytes(d.fd, compressed_buffer.data(), compressed_buffer.size());
    if (n < 0) {
        compressed_read_error = errno;
        archive_set_error(reader, errno, "%s", std::strerror(errno));
        return -1;
    }
    *block = compressed_buffer.data();
    return la_ssize_t(n);
}

// Moves the reader to the next member that holds text to compile: the
// only one of a compressed file, the next .pgn file of a zip archive.
// False at the end of the archive; -1 on failure.
int next_member(PgnInput& in) {
    Decompression& d = decompression;
    for (;;) {
        archive_entry* entry = nullptr;
        const int status = archive_read_next_header(d.reader, &entry);
        if (status == ARCHIVE_EOF) return 0;
        if (status < ARCHIVE_WARN) {
            set_damage(in);
            return -1;
        }
        if (!d.zip) return 1;
        const char* name = archive_entry_pathname(entry);
        const size_t length = name != nullptr ? std::strlen(name) : 0;
        if (archive_entry_filetype(entry) == AE_IFREG && length > 4 && ends_with_ignoring_case(name, ".pgn")) return 1;
    }
}

bool start_decompression(PgnInput& in, Compression kind, const unsigned char* head, size_t head_size) {
    Decompression& d = decompression;
    d = Decompression{};
    d.fd = in.fd;
    d.zip = kind == Compression::ZIP;
    std::memcpy(d.head, head, head_size);
    d.head_size = head_size;
    d.reader = archive_read_new();
    if (d.reader == nullptr) {
        set_message(in, std::strerror(ENOMEM));
        return false;
    }
    if (d.zip) {
        archive_read_support_format_zip(d.reader);
    } else {
        archive_read_support_filter_all(d.reader);
        archive_read_support_format_raw(d.reader);
    }
    archive_read_set_read_callback(d.reader, give_compressed);
    archive_read_set_callback_data(d.reader, nullptr);
    if (archive_read_open1(d.reader) != ARCHIVE_OK) {
        set_damage(in);
        return false;
    }
    // The signature matched but the header behind it is no such stream's:
    // the raw reader would take the bytes as they are.
    if (!d.zip && archive_filter_code(d.reader, 0) == ARCHIVE_FILTER_NONE) {
        set_damage(in);
        return false;
    }
    const int member = next_member(in);
    if (member < 0) return false;
    d.in_member = member == 1;
    in.compressed = true;
    return true;
}

#endif  // SORRELGRANGE_HAVE_LIBARCHIVE

}  // namespace

bool compressed_input_supported() {
#ifdef SORRELGRANGE_HAVE_LIBARCHIVE
    return true;
#else
    return false;
#endif
}

namespace {

bool can_read(Compression kind) {
#ifdef SORRELGRANGE_HAVE_ZLIB
    if (kind == Compression::GZIP) return true;
#endif
    (void)kind;
    return compressed_input_supported();
}

}  // namespace

Compression compression_of(const unsigned char* bytes, size_t count) {
    for (const Signature& s : SIGNATURES)
        if (count >= s.size && std::memcmp(bytes, s.bytes, s.size) == 0) return s.kind;
    return Compression::NONE;
}

bool open_collection(PgnInput& in) {
    unsigned char head[MAGIC_SIZE];
    const long long got = read_fully(in.fd, head, sizeof head);
    if (got < 0) {
        in.error = errno;
        return false;
    }
    const Compression kind = compression_of(head, size_t(got));
    if (kind == Compression::NONE) {
        // Plain text: what was read is the start of the scanner's window.
        std::memcpy(pgn_window.data(), head, size_t(got));
        in.pos = 0;
        in.end = size_t(got);
        return true;
    }
    if (!can_read(kind)) {
        std::snprintf(in.message, sizeof in.message,
                      "it is %s-compressed, and this build reads only uncompressed PGN (it was built without libarchive)",
                      compression_name(kind));
        return false;
    }
    bool started = false;
    reading_kind = kind;
    compressed_read_error = 0;
#ifdef SORRELGRANGE_HAVE_ZLIB
    if (kind == Compression::GZIP) started = start_inflation(in, head, size_t(got));
#endif
#ifdef SORRELGRANGE_HAVE_LIBARCHIVE
    if (!in.compressed) started = start_decompression(in, kind, head, size_t(got));
#endif
    // Decoded ahead as far as the window reaches, so that the damage of a
    // collection of that size is found before a game is read, whatever the
    // kind (each library finds it at another point).
    if (started) fill_window(in, pgn_window.size());
    if (started && in.error != 0) started = false;
    if (!started) close_collection(in);
    return started;
}

long long read_collection(PgnInput& in, char* to, size_t count) {
    if (!in.compressed) return util::read_bytes(in.fd, to, count);
#ifdef SORRELGRANGE_HAVE_ZLIB
    if (inflation.active) return read_inflated(in, to, count);
#endif
#ifdef SORRELGRANGE_HAVE_LIBARCHIVE
    Decompression& d = decompression;
    while (d.in_member) {
        const la_ssize_t n = archive_read_data(d.reader, to, count);
        if (n > 0) return (long long)n;
        if (n < 0) {
            set_damage(in);
            errno = EIO;
            return -1;
        }
        const int member = d.zip ? next_member(in) : 0;
        if (member < 0) {
            errno = EIO;
            return -1;
        }
        d.in_member = member == 1;
    }
#endif
    return 0;
}

bool fill_window(PgnInput& in, size_t count) {
    while (in.end - in.pos < count && !in.at_end) {
        if (in.pos == in.end) in.pos = in.end = 0;
        if (in.end == pgn_window.size()) {
            // Only the few bytes of a look-ahead are left: move them to the front.
            std::memmove(pgn_window.data(), pgn_window.data() + in.pos, in.end - in.pos);
            in.end -= in.pos;
            in.pos = 0;
        }
        const size_t room = std::min(pgn_window.size() - in.end, pgn_read_limit);
        const long long n = read_collection(in, pgn_window.data() + in.end, room);
        if (n > 0) {
            in.end += size_t(n);
        } else {
            in.at_end = true;
            if (n < 0) in.error = errno;
        }
    }
    return in.end - in.pos >= count;
}

void close_collection(PgnInput& in) {
#ifdef SORRELGRANGE_HAVE_ZLIB
    if (inflation.active) inflateEnd(&inflation.stream);
    inflation = Inflation{};
#endif
#ifdef SORRELGRANGE_HAVE_LIBARCHIVE
    if (decompression.reader != nullptr) archive_read_free(decompression.reader);
    decompression = Decompression{};
#endif
    in.compressed = false;
}

}  // namespace book
