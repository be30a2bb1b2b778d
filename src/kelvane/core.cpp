// The reader/writer core: opening by probing, the read loop, re-reads, writers, names and error texts.
#include "record-read.h"

#include "page-buffer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <glib.h>
#include <memory>
#include <stdio_ext.h>
#include <sys/stat.h>
#include <unistd.h>

// The readers, tried in this order; the null entry ends the list.
const kvn_probe_fn kvn_probe_order[] = {
    // libpcap
    kvn_libpcap_probe,
    // Novell LANalyzer
    kvn_lanalyzer_probe,
    // DOS-based Sniffer
    kvn_ngsniffer_probe,
    // Sun snoop
    kvn_snoop_probe,
    // AIX iptrace
    kvn_iptrace_probe,
    // Network Monitor
    kvn_netmon_probe,
    // NetXRay and Windows-based Sniffer
    kvn_netxray_probe,
    // RADCOM
    kvn_radcom_probe,
    // HP-UX nettl
    kvn_nettl_probe,
    // Lucent/Ascend
    kvn_ascend_probe,
    // Toshiba
    kvn_toshiba_probe,
    // I4B
    kvn_i4b_probe,
    // end of the list
    nullptr,
};

namespace {

struct kvn_file_type_row {
    const char *name;
    const char *short_name;
    kvn_can_write_fn can_write;
    kvn_writer_open_fn writer_open;
    kvn_reread_fn reread;  // null: the record's bytes lie at the data offset
};

// One row per file type, indexed by KVN_FILE_*; a row can be written when
// it has both a can-write check and a writer-open hook.
const kvn_file_type_row kvn_file_types[KVN_NUM_FILE_TYPES] = {
    // 0 KVN_FILE_UNKNOWN
    {nullptr, nullptr, nullptr, nullptr, nullptr},
    // 1 KVN_FILE_KELVANE
    {"Kelvane (Orvandel)", nullptr, nullptr, nullptr, nullptr},
    // 2 KVN_FILE_LIBPCAP
    {"libpcap (tcpdump, Orvandel, etc.)", "libpcap", kvn_libpcap_can_write, kvn_libpcap_writer_open, nullptr},
    // 3 KVN_FILE_MODLIBPCAP
    {"modified libpcap (tcpdump)", "modlibpcap", kvn_libpcap_can_write, kvn_libpcap_writer_open, nullptr},
    // 4 KVN_FILE_RH6_1LIBPCAP
    {"Red Hat Linux 6.1 libpcap (tcpdump)", "rh6_1libpcap", kvn_libpcap_can_write, kvn_libpcap_writer_open, nullptr},
    // 5 KVN_FILE_LANALYZER
    {"Novell LANalyzer", nullptr, nullptr, nullptr, nullptr},
    // 6 KVN_FILE_NGSNIFFER
    {"Network Associates Sniffer (DOS-based)",
     "ngsniffer",
     kvn_ngsniffer_can_write,
     kvn_ngsniffer_writer_open,
     nullptr},
    // 7 KVN_FILE_SNOOP
    {"Sun snoop", "snoop", kvn_snoop_can_write, kvn_snoop_writer_open, nullptr},
    // 8 KVN_FILE_IPTRACE_1_0
    {"AIX iptrace 1.0", nullptr, nullptr, nullptr, nullptr},
    // 9 KVN_FILE_IPTRACE_2_0
    {"AIX iptrace 2.0", nullptr, nullptr, nullptr, nullptr},
    // 10 KVN_FILE_NETMON1
    {"Microsoft Network Monitor 1.x", "netmon1", kvn_netmon_can_write, kvn_netmon_writer_open, nullptr},
    // 11 KVN_FILE_NETMON2
    {"Microsoft Network Monitor 2.x", nullptr, nullptr, nullptr, nullptr},
    // 12 KVN_FILE_NETXRAY
    {"Cinco Networks NetXRay", nullptr, nullptr, nullptr, nullptr},
    // 13 KVN_FILE_NGWSNIFFER_1_1
    {"Network Associates Sniffer (Windows-based) 1.1",
     "ngwsniffer_1_1",
     kvn_netxray_can_write,
     kvn_netxray_writer_open,
     nullptr},
    // 14 KVN_FILE_NGWSNIFFER_2_001
    {"Network Associates Sniffer (Windows-based) 2.001", nullptr, nullptr, nullptr, nullptr},
    // 15 KVN_FILE_RADCOM
    {"RADCOM WAN/LAN analyzer", nullptr, nullptr, nullptr, nullptr},
    // 16 KVN_FILE_ASCEND
    {"Lucent/Ascend access server trace", nullptr, nullptr, nullptr, kvn_ascend_reread},
    // 17 KVN_FILE_NETTL
    {"HP-UX nettl trace", nullptr, nullptr, nullptr, nullptr},
    // 18 KVN_FILE_TOSHIBA
    {"Toshiba Compact ISDN Router snoop trace", nullptr, nullptr, nullptr, kvn_toshiba_reread},
    // 19 KVN_FILE_I4B
    {"I4B ISDN trace", nullptr, nullptr, nullptr, nullptr},
};

struct kvn_encapsulation_row {
    const char *name;
    const char *short_name;
};

const kvn_encapsulation_row kvn_encapsulation_names[KVN_NUM_ENCAP_TYPES] = {
    {"Unknown", nullptr},
    {"Ethernet", "ether"},
    {"Token Ring", "tr"},
    {"SLIP", "slip"},
    {"PPP", "ppp"},
    {"FDDI", "fddi"},
    {"FDDI with bit-swapped MAC addresses", "fddi-swapped"},
    {"Raw IP", "rawip"},
    {"ARCNET", "arcnet"},
    {"RFC 1483 ATM", "atm-rfc1483"},
    {"Linux ATM CLIP", "linux-atm-clip"},
    {"LAPB", "lapb"},
    {"ATM Sniffer", "atm-sniffer"},
    {"NULL", "null"},
    {"Lucent/Ascend access equipment", "ascend"},
    {"LAPD", "lapd"},
    {"V.120", "v120"},
};

// Texts of KVN_ERR_* codes -1 .. -12; null where a code has none.
const char *const kvn_error_texts[] = {
    "The file isn't a plain file",
    "The file isn't a capture file in a known format",
    "File contains record data we don't support",
    nullptr,
    "Files can't be saved in that format",
    "Files from that network type can't be saved in that format",
    "That format doesn't support per-packet encapsulations",
    nullptr,
    nullptr,
    "Less data was read than was expected",
    "File contains a record that's not valid",
    "Less data was written than was requested",
};

bool valid_file_type(int file_type)
{
    return file_type >= 0 && file_type < KVN_NUM_FILE_TYPES;
}

// Records are small and read or written one after another: a large buffer makes a file cost a few
// thousand reads or writes instead of one per page (setvbuf without a buffer of our own keeps the
// default size).
constexpr size_t stream_buffer_size = 1 << 18;

// Gives the stream a large buffer of its own, taken over by the caller, who frees it once the stream
// is closed; null (the stream keeps its default buffer) when none can be had.
char *give_stream_buffer(FILE *stream)
{
    page_buffer<char> buffer = page_buffer_new(stream_buffer_size);
    if (buffer && setvbuf(stream, buffer.get(), _IOFBF, stream_buffer_size) != 0)
        buffer.reset();
    // One thread uses a stream: its calls need not take its lock.
    __fsetlocking(stream, FSETLOCKING_BYCALLER);
    return buffer.release();
}

// Undoes what a declining probe may have left, so the next one starts clean.
void reset_reader(kvn_reader *reader)
{
    reader->file_type = KVN_FILE_UNKNOWN;
    reader->snapshot_length = 0;
    reader->data_offset = 0;
    reader->priv = nullptr;
    reader->read = nullptr;
    reader->close = nullptr;
    reader->encapsulation = KVN_ENCAP_UNKNOWN;
}

// One record through the read hook, with the checks every record passes.
int64_t read_record(kvn_reader *reader, int *err)
{
    reader->frame_buffer.start = 0;
    reader->frame_buffer.first_free = 0;
    reader->record_in_place = nullptr;
    reader->record_in_place_length = 0;
    std::memset(&reader->current_header, 0, sizeof reader->current_header);
    *err = 0;
    int64_t offset = reader->read(reader, err);
    if (offset <= 0) {
        if (offset < 0 && *err == 0)
            *err = KVN_ERR_READ_FAILED;
        return offset < 0 ? -1 : 0;
    }
    uint32_t captured = reader->current_header.captured_length;
    uint32_t read = reader->record_in_place ? reader->record_in_place_length : buffer_length(&reader->frame_buffer);
    if (captured > KVN_MAX_PACKET_SIZE || captured > read) {
        g_message("kelvane: record of %u bytes, %u read, maximum %u", captured, read, KVN_MAX_PACKET_SIZE);
        *err = KVN_ERR_INVALID_RECORD;
        return -1;
    }
    return offset;
}

void release_format_state(kvn_reader *reader)
{
    if (reader->close != nullptr && reader->priv != nullptr)
        reader->close(reader);
    reader->priv = nullptr;
}

void free_reader(kvn_reader *reader)
{
    if (reader->stream != nullptr)
        std::fclose(reader->stream);
    else if (reader->descriptor >= 0)
        close(reader->descriptor);
    page_buffer_release()(reader->stream_buffer);
    if (reader->frame_buffer.data != nullptr)
        buffer_free(&reader->frame_buffer);
    g_free(reader);
}

// Frees a writer whose stream is closed.
void free_writer(kvn_writer *writer)
{
    g_free(writer->priv);
    page_buffer_release()(writer->stream_buffer);
    g_free(writer);
}

// The checks a writer must pass before anything is created or written.
int check_writable(int file_type, int encapsulation)
{
    if (!kvn_can_write_file_type(file_type))
        return KVN_ERR_CANT_SAVE_FORMAT;
    const kvn_file_type_row &row = kvn_file_types[file_type];
    if (row.can_write == nullptr)
        return KVN_ERR_CANT_SAVE_FORMAT;
    return row.can_write(file_type, encapsulation);
}

// sink: the thread that writes the stream, which then gets a large buffer; else null, and writes keep
// the stream's own buffer, so that a record that overflows it fails as it is written (a full disk
// reported by the write, not only at the close).
kvn_writer *open_writer(FILE *stream, background_sink *sink, int file_type, int encapsulation, int snapshot_length,
                        int *err)
{
    char *stream_buffer = nullptr;
    if (sink != nullptr)
        stream_buffer = give_stream_buffer(stream);
    else
        __fsetlocking(stream, FSETLOCKING_BYCALLER);
    kvn_writer *writer = g_new0(kvn_writer, 1);
    writer->stream = stream;
    writer->stream_buffer = stream_buffer;
    writer->sink = sink;
    writer->file_type = file_type;
    writer->snapshot_length = snapshot_length;
    writer->encapsulation = encapsulation;
    *err = 0;
    if (!kvn_file_types[file_type].writer_open(writer, err)) {
        if (*err == 0)
            *err = KVN_ERR_WRITE_INCOMPLETE;
        std::fclose(stream);
        free_writer(writer);
        return nullptr;
    }
    return writer;
}

kvn_writer *open_writer_fd(int descriptor, int file_type, int encapsulation, int snapshot_length, bool background,
                           int *err)
{
    *err = check_writable(file_type, encapsulation);
    if (*err != 0)
        return nullptr;
    errno = 0;
    background_sink *sink = nullptr;
    FILE *stream = background ? background_stream_open(descriptor, &sink) : fdopen(descriptor, "wb");
    if (stream == nullptr) {
        *err = kvn_errno_or(KVN_ERR_OPEN_FAILED);
        return nullptr;
    }
    return open_writer(stream, sink, file_type, encapsulation, snapshot_length, err);
}

}  // namespace

uint8_t kvn_pseudo_lapb_flags(const kvn_pseudo_header *ph)
{
    uint8_t flags;
    std::memcpy(&flags, ph->bytes, sizeof flags);
    return flags;
}

void kvn_pseudo_set_lapb_flags(kvn_pseudo_header *ph, uint8_t flags)
{
    std::memcpy(ph->bytes, &flags, sizeof flags);
}

uint32_t kvn_pseudo_isdn_from_network(const kvn_pseudo_header *ph)
{
    uint32_t word;
    std::memcpy(&word, ph->bytes, sizeof word);
    return word;
}

void kvn_pseudo_set_isdn_from_network(kvn_pseudo_header *ph, uint32_t from_network)
{
    std::memcpy(ph->bytes, &from_network, sizeof from_network);
}

int kvn_stream_error(FILE *stream)
{
    if (!std::ferror(stream))
        return 0;
    return kvn_errno_or(KVN_ERR_READ_FAILED);
}

int kvn_read_exact(FILE *stream, void *dest, size_t size, int *err, bool at_record_start)
{
    if (size == 0)
        return 1;
    errno = 0;
    size_t got = std::fread(dest, 1, size, stream);
    if (got == size)
        return 1;
    int stream_err = kvn_stream_error(stream);
    if (stream_err != 0)
        *err = stream_err;
    else if (got == 0 && at_record_start)
        *err = 0;
    else
        *err = KVN_ERR_TRUNCATED;
    return 0;
}

int kvn_read_record_data(kvn_reader *reader, uint32_t length, int *err)
{
    buffer *buf = &reader->frame_buffer;
    buffer_assure_space(buf, length);
    if (!kvn_read_exact(reader->stream, buf->data + buf->first_free, length, err, false))
        return 0;
    buf->first_free += length;
    return 1;
}

namespace {

// The next size bytes of the stream where they lie whole in its buffer, taken as getc takes its
// bytes; null when they do not (then nothing is taken).
const uint8_t *take_buffered(FILE *stream, size_t size)
{
#ifdef __GLIBC__
    if (stream->_IO_read_ptr && stream->_IO_read_end - stream->_IO_read_ptr >= static_cast<ptrdiff_t>(size)) {
        const auto *bytes = reinterpret_cast<const uint8_t *>(stream->_IO_read_ptr);
        stream->_IO_read_ptr += size;
        return bytes;
    }
#else
    (void)stream;
    (void)size;
#endif
    return nullptr;
}

}  // namespace

const uint8_t *kvn_read_in_place(FILE *stream, uint8_t *scratch, size_t size, int *err, bool at_record_start)
{
    if (const uint8_t *bytes = take_buffered(stream, size))
        return bytes;
    return kvn_read_exact(stream, scratch, size, err, at_record_start) ? scratch : nullptr;
}

int kvn_read_record_data_in_place(kvn_reader *reader, uint32_t length, int *err)
{
    if (length > 0 && buffer_length(&reader->frame_buffer) == 0) {
        if (const uint8_t *bytes = take_buffered(reader->stream, length)) {
            reader->record_in_place = bytes;
            reader->record_in_place_length = length;
            return 1;
        }
    }
    return kvn_read_record_data(reader, length, err);
}

int kvn_write_exact(FILE *stream, const void *src, size_t size, int *err)
{
    if (size == 0)
        return TRUE;
    errno = 0;
    size_t put = std::fwrite(src, 1, size, stream);
    if (put == size)
        return TRUE;
    *err = std::ferror(stream) ? kvn_errno_or(KVN_ERR_WRITE_INCOMPLETE) : KVN_ERR_WRITE_INCOMPLETE;
    return FALSE;
}

kvn_reader *kvn_reader_open(const char *file_name, int *err)
{
    struct stat status;
    if (stat(file_name, &status) < 0) {
        *err = errno;
        return nullptr;
    }
    // Refuse FIFOs, directories and devices before opening: reading one
    // would block or fail in ways no probe can tell from a bad file.
    if (!S_ISREG(status.st_mode)) {
        *err = KVN_ERR_NOT_PLAIN_FILE;
        return nullptr;
    }

    kvn_reader *reader = g_new0(kvn_reader, 1);
    reader->descriptor = -1;
    // Non-blocking, so that a FIFO put in the file's place meanwhile cannot
    // block the open; the descriptor is checked again below.
    errno = 0;
    reader->descriptor = open(file_name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (reader->descriptor < 0) {
        *err = kvn_errno_or(KVN_ERR_OPEN_FAILED);
        free_reader(reader);
        return nullptr;
    }
    if (fstat(reader->descriptor, &status) < 0 || !S_ISREG(status.st_mode)) {
        *err = KVN_ERR_NOT_PLAIN_FILE;
        free_reader(reader);
        return nullptr;
    }
    int flags = fcntl(reader->descriptor, F_GETFL);
    if (flags >= 0)
        fcntl(reader->descriptor, F_SETFL, flags & ~O_NONBLOCK);
    errno = 0;
    reader->stream = fdopen(reader->descriptor, "rb");
    if (reader->stream == nullptr) {
        *err = kvn_errno_or(KVN_ERR_OPEN_FAILED);
        free_reader(reader);
        return nullptr;
    }
    reader->stream_buffer = give_stream_buffer(reader->stream);

    reset_reader(reader);
    for (const kvn_probe_fn *probe = kvn_probe_order; *probe != nullptr; probe++) {
        *err = 0;
        int result = (*probe)(reader, err);
        if (result < 0) {
            if (*err == 0)
                *err = KVN_ERR_READ_FAILED;
            release_format_state(reader);
            free_reader(reader);
            return nullptr;
        }
        if (result > 0) {
            buffer_init(&reader->frame_buffer, 1500);
            return reader;
        }
        // A declining probe may have left its own state; release and clear it.
        release_format_state(reader);
        reset_reader(reader);
        std::clearerr(reader->stream);
    }
    free_reader(reader);
    *err = KVN_ERR_UNKNOWN_FORMAT;
    return nullptr;
}

FILE *kvn_reader_stream(const kvn_reader *reader)
{
    return reader->stream;
}
int kvn_reader_descriptor(const kvn_reader *reader)
{
    return reader->descriptor;
}
int kvn_reader_file_type(const kvn_reader *reader)
{
    return reader->file_type;
}
int kvn_reader_snapshot_length(const kvn_reader *reader)
{
    return reader->snapshot_length;
}
int kvn_reader_encapsulation(const kvn_reader *reader)
{
    return reader->encapsulation;
}
const kvn_packet_header *kvn_reader_header(const kvn_reader *reader)
{
    return &reader->current_header;
}
const uint8_t *kvn_reader_data(const kvn_reader *reader)
{
    return reader->record_in_place ? reader->record_in_place : buffer_start_ptr(&reader->frame_buffer);
}

int kvn_reader_for_each(kvn_reader *reader, int count, kvn_for_each_fn callback, void *user_data, int *err)
{
    int delivered = 0;
    *err = 0;
    while (count <= 0 || delivered < count) {
        int64_t offset = read_record(reader, err);
        if (offset < 0)
            return FALSE;
        if (offset == 0)
            break;
        callback(user_data, &reader->current_header, offset, kvn_reader_data(reader));
        delivered++;
    }
    return TRUE;
}

int64_t kvn_reader_next(kvn_reader *reader, int *err)
{
    return read_record(reader, err);
}

void kvn_reader_close(kvn_reader *reader)
{
    release_format_state(reader);
    free_reader(reader);
}

int kvn_reread_plain(FILE *stream, int64_t data_offset, uint8_t *dest, int length, int *err)
{
    if (length < 0 || length > KVN_MAX_PACKET_SIZE || data_offset < 0) {
        *err = KVN_ERR_INVALID_RECORD;
        return FALSE;
    }
    std::clearerr(stream);
    if (!kvn_seek(stream, data_offset, SEEK_SET, err))
        return FALSE;
    return kvn_read_exact(stream, dest, static_cast<size_t>(length), err, false) ? TRUE : FALSE;
}

int kvn_reread_record(int file_type, FILE *stream, int64_t data_offset, uint8_t *dest, int length, int *err)
{
    *err = 0;
    kvn_reread_fn reread = valid_file_type(file_type) ? kvn_file_types[file_type].reread : nullptr;
    int ok = reread != nullptr ? reread(stream, data_offset, dest, length, err)
                               : kvn_reread_plain(stream, data_offset, dest, length, err);
    if (!ok && *err == 0)
        *err = KVN_ERR_READ_FAILED;
    return ok ? TRUE : FALSE;
}

struct kvn_reread_window {
    static constexpr size_t size = 1 << 20;
    page_buffer<uint8_t> bytes;  // taken at the first re-read: a window only cleared costs nothing
    int descriptor = -1;         // the descriptor the bytes were read from, -1 when there are none
    int64_t start = 0;
    size_t length = 0;
};

kvn_reread_window *kvn_reread_window_new(void)
{
    return new kvn_reread_window;
}

void kvn_reread_window_free(kvn_reread_window *window)
{
    delete window;
}

void kvn_reread_window_clear(kvn_reread_window *window)
{
    if (window)
        window->descriptor = -1;
}

int kvn_reread_through(kvn_reread_window *window, int file_type, FILE *stream, int64_t data_offset, uint8_t *dest,
                       int length, int *err)
{
    *err = 0;
    if (window && !window->bytes)
        window->bytes = page_buffer_new<uint8_t>(kvn_reread_window::size);
    // Without memory for the window, record by record.
    if (!window || !window->bytes || (valid_file_type(file_type) && kvn_file_types[file_type].reread != nullptr))
        return kvn_reread_record(file_type, stream, data_offset, dest, length, err);
    if (length < 0 || length > KVN_MAX_PACKET_SIZE || data_offset < 0) {
        *err = KVN_ERR_INVALID_RECORD;
        return FALSE;
    }
    int descriptor = fileno(stream);
    auto end = static_cast<uint64_t>(data_offset) + static_cast<uint64_t>(length);
    bool inside = window->descriptor == descriptor && descriptor >= 0 && data_offset >= window->start &&
                  end <= static_cast<uint64_t>(window->start) + window->length;
    if (!inside) {
        // Going backwards (a search towards the start), the window ends at the record instead.
        int64_t from = data_offset;
        if (window->descriptor == descriptor && data_offset < window->start)
            from = std::max<int64_t>(0, static_cast<int64_t>(end) - static_cast<int64_t>(kvn_reread_window::size));
        window->descriptor = -1;
        size_t got = 0;
        while (got < kvn_reread_window::size) {
            errno = 0;
            ssize_t n = pread(descriptor,
                              window->bytes.get() + got,
                              kvn_reread_window::size - got,
                              static_cast<off_t>(from + static_cast<int64_t>(got)));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                *err = kvn_errno_or(KVN_ERR_READ_FAILED);
                return FALSE;
            }
            if (n == 0)
                break;
            got += static_cast<size_t>(n);
        }
        window->descriptor = descriptor;
        window->start = from;
        window->length = got;
        if (static_cast<uint64_t>(from) + got < end) {
            *err = KVN_ERR_TRUNCATED;
            return FALSE;
        }
    }
    if (length > 0)
        std::memcpy(dest, window->bytes.get() + (data_offset - window->start), static_cast<size_t>(length));
    return TRUE;
}

const char *kvn_error_text(int code)
{
    static char unknown_code[20];
    if (code >= 0)
        return g_strerror(code);
    if (code >= KVN_ERR_WRITE_INCOMPLETE) {
        const char *text = kvn_error_texts[-code - 1];
        return text != nullptr ? text : "Unknown reason";
    }
    g_snprintf(unknown_code, sizeof unknown_code, "Error %d", code);
    return unknown_code;
}

const char *kvn_file_type_name(int file_type)
{
    if (!valid_file_type(file_type))
        g_error("Unknown capture file type %d", file_type);
    return kvn_file_types[file_type].name;
}

const char *kvn_file_type_short_name(int file_type)
{
    return valid_file_type(file_type) ? kvn_file_types[file_type].short_name : nullptr;
}

int kvn_file_type_from_short_name(const char *name)
{
    for (int type = 0; type < KVN_NUM_FILE_TYPES; type++) {
        const char *short_name = kvn_file_types[type].short_name;
        if (short_name != nullptr && std::strcmp(short_name, name) == 0)
            return type;
    }
    return -1;
}

const char *kvn_encapsulation_name(int encapsulation)
{
    if (encapsulation < 0 || encapsulation >= KVN_NUM_ENCAP_TYPES)
        return nullptr;
    return kvn_encapsulation_names[encapsulation].name;
}

const char *kvn_encapsulation_short_name(int encapsulation)
{
    if (encapsulation < 0 || encapsulation >= KVN_NUM_ENCAP_TYPES)
        return nullptr;
    return kvn_encapsulation_names[encapsulation].short_name;
}

int kvn_encapsulation_from_short_name(const char *name)
{
    for (int encap = 0; encap < KVN_NUM_ENCAP_TYPES; encap++) {
        const char *short_name = kvn_encapsulation_names[encap].short_name;
        if (short_name != nullptr && std::strcmp(short_name, name) == 0)
            return encap;
    }
    return -1;
}

int kvn_can_write_file_type(int file_type)
{
    return valid_file_type(file_type) && kvn_file_types[file_type].writer_open != nullptr ? TRUE : FALSE;
}

int kvn_can_write_encapsulation(int file_type, int encapsulation)
{
    if (!valid_file_type(file_type) || kvn_file_types[file_type].can_write == nullptr)
        return FALSE;
    return kvn_file_types[file_type].can_write(file_type, encapsulation) == 0 ? TRUE : FALSE;
}

// The type and encapsulation are checked before the file is created, so a
// refused save leaves an existing file as it was.
kvn_writer *kvn_writer_open(const char *file_name, int file_type, int encapsulation, int snapshot_length, int *err)
{
    *err = check_writable(file_type, encapsulation);
    if (*err != 0)
        return nullptr;
    errno = 0;
    FILE *stream = std::fopen(file_name, "wb");
    if (stream == nullptr) {
        *err = kvn_errno_or(KVN_ERR_OPEN_FAILED);
        return nullptr;
    }
    return open_writer(stream, nullptr, file_type, encapsulation, snapshot_length, err);
}

// A refused type or encapsulation leaves the descriptor open and the
// caller's; once the stream is made, a failure closes it with the stream.
kvn_writer *kvn_writer_open_fd(int descriptor, int file_type, int encapsulation, int snapshot_length, int *err)
{
    return open_writer_fd(descriptor, file_type, encapsulation, snapshot_length, false, err);
}

kvn_writer *kvn_writer_open_fd_background(int descriptor, int file_type, int encapsulation, int snapshot_length,
                                          int *err)
{
    return open_writer_fd(descriptor, file_type, encapsulation, snapshot_length, true, err);
}

FILE *kvn_writer_stream(const kvn_writer *writer)
{
    return writer->stream;
}

int kvn_writer_flush(kvn_writer *writer, int *err)
{
    errno = 0;
    bool stream_failed = std::fflush(writer->stream) != 0 || std::ferror(writer->stream);
    int stream_err = kvn_errno_or(KVN_ERR_WRITE_INCOMPLETE);
    // The thread's failure is the one that made the stream fail.
    int failed = writer->sink != nullptr ? background_sink_drain(writer->sink) : 0;
    if (failed == 0 && stream_failed)
        failed = stream_err;
    *err = failed;
    return failed == 0 ? TRUE : FALSE;
}

int kvn_write_record(kvn_writer *writer, const kvn_packet_header *header, const uint8_t *data, int *err)
{
    // Our readers refuse such records, so never write one.
    if (header->captured_length > KVN_MAX_PACKET_SIZE) {
        *err = KVN_ERR_INVALID_RECORD;
        return FALSE;
    }
    *err = 0;
    if (!writer->write(writer, header, data, err)) {
        if (*err == 0)
            *err = KVN_ERR_WRITE_INCOMPLETE;
        return FALSE;
    }
    return TRUE;
}

// A write failure can surface only when the buffered stream is flushed (a
// full disk), so the flush and the stream's error indicator are checked
// before closing; the first failure is the one reported.
int kvn_writer_close(kvn_writer *writer, int *err)
{
    int ok = TRUE;
    *err = 0;
    if (writer->close != nullptr && !writer->close(writer, err)) {
        if (*err == 0)
            *err = KVN_ERR_WRITE_INCOMPLETE;
        ok = FALSE;
    }
    int flush_err = 0;
    if (!kvn_writer_flush(writer, &flush_err) && ok) {
        *err = flush_err;
        ok = FALSE;
    }
    errno = 0;
    if (std::fclose(writer->stream) != 0 && ok) {
        *err = kvn_errno_or(KVN_ERR_CLOSE_FAILED);
        ok = FALSE;
    }
    free_writer(writer);
    return ok;
}
