// The OSI network layer's door: dispatch by NLPID through "osinl", the NLPID names, the texts of
// system ids, areas and NSAPs, and the ISO 8473 checksum verdict.
#include <glib.h>

#include <cstring>

#include "column.h"
#include "decoder-entries.h"
#include "dispatch.h"
#include "frame-reader.h"

namespace {

constexpr uint8_t NLPID_IDRP = 0x85;
constexpr uint8_t NLPID_ESIS_X25 = 0x8A;
constexpr uint8_t AFI_ISO_DCC = 0x39;
constexpr uint8_t AFI_GOSIP = 0x47;

dispatch_table *osinl_table = nullptr;

// Text written into a fixed buffer, one piece after the other; what does not fit is cut.
class text_writer {
public:
    text_writer(char *buf, size_t size) : buf_(buf), size_(size) { buf_[0] = '\0'; }
    void hex(uint8_t b)
    {
        static const char digits[] = "0123456789abcdef";
        put(digits[b >> 4]);
        put(digits[b & 0x0F]);
    }
    // Each byte as two hex digits, without separators.
    void hex_run(const uint8_t *bytes, int count)
    {
        for (int i = 0; i < count; i++)
            hex(bytes[i]);
    }
    void text(const char *s)
    {
        while (*s)
            put(*s++);
    }
    // The pattern's text with each '%' replaced by the next byte as two hex digits.
    void pattern(const uint8_t *bytes, const char *pattern)
    {
        for (const char *p = pattern; *p; p++) {
            if (*p == '%')
                hex(*bytes++);
            else
                put(*p);
        }
    }
    const char *result() const { return buf_; }

private:
    void put(char c)
    {
        if (c && used_ + 1 < size_) {
            buf_[used_++] = c;
            buf_[used_] = '\0';
        }
    }
    char *buf_;
    size_t size_;
    size_t used_ = 0;
};

}  // namespace

const value_name osi_nlpid_names[] = {
    {0x00, "NULL"},
    {0x01, "T.70"},
    {0x03, "X.633"},
    {0x08, "Q.931"},
    {0x09, "Q.2931"},
    {0x0C, "Q.2119"},
    {0x80, "SNAP"},
    {0x81, "CLNP"},
    {0x82, "ESIS"},
    {0x83, "ISIS"},
    {0x85, "IDRP"},
    {0x8A, "ESIS (X.25)"},
    {0x8C, "ISO 10030"},
    {0x8D, "ISO 11577"},
    {0xCC, "IP"},
    {0xCF, "PPP"},
    {0, nullptr},
};

void register_osi()
{
    osinl_table = dispatch_table_new("osinl");
}

void handoff_osi()
{
    dispatch_table_add("llc.dsap", 0xFE, dissect_osi);
}

void dissect_osi(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    std::optional<uint8_t> nlpid = frame_reader(pd, offset).peek_u8();
    // Without its NLPID a PDU has nothing to be dispatched or named by.
    if (!nlpid) {
        dissect_data(pd, offset, fd, tree);
        return;
    }
    if (dispatch_table_try(osinl_table, *nlpid, pd, offset, fd, tree))
        return;
    switch (*nlpid) {
    case NLPID_IDRP:
        packet_column_set_text(fd, COLFMT_PROTOCOL, "IDRP");
        break;
    case NLPID_ESIS_X25:
        packet_column_set_text(fd, COLFMT_PROTOCOL, "ESIS (X.25)");
        break;
    default:
        packet_column_set_text(fd, COLFMT_PROTOCOL, "ISO");
        packet_column_set_format(fd, COLFMT_INFO, "Unknown ISO protocol (%02x)", *nlpid);
        break;
    }
    dissect_data(pd, offset, fd, tree);
}

const char *osi_system_id_text(const uint8_t *bytes, int length)
{
    static char buf[48];
    if (length < 1 || length > 15)
        return "<Invalid length of SYSTEM ID>";
    if (!frame_bytes_whole(bytes, static_cast<size_t>(length)))
        return PACKET_NOT_CAPTURED_TEXT;
    text_writer out(buf, sizeof buf);
    if (length == 6 || length == 7) {
        out.pattern(bytes, length == 7 ? "[%:%:%_%:%:%]-%" : "[%:%:%_%:%:%]");
        return out.result();
    }
    int from = 0;
    if (length >= 4) {
        out.hex_run(bytes, 4);
        out.text(".");
        from = 4;
    }
    out.hex_run(bytes + from, length - from);
    return out.result();
}

const char *osi_area_text(const uint8_t *bytes, int length)
{
    static char buf[80];
    if (length < 1 || length > 30)
        return "<Invalid length of AREA>";
    if (!frame_bytes_whole(bytes, static_cast<size_t>(length)))
        return PACKET_NOT_CAPTURED_TEXT;
    text_writer out(buf, sizeof buf);
    if ((bytes[0] == AFI_ISO_DCC || bytes[0] == AFI_GOSIP) && (length == 13 || length == 14)) {
        out.pattern(bytes, length == 14 ? "[%|%:%][%|%:%:%|%:%][%:%|%:%]-[%]" : "[%|%:%][%|%:%:%|%:%][%:%|%:%]");
        return out.result();
    }
    // Areas too short for a group have no form of their own: their bytes in hex.
    int from = 0;
    if (length >= 5) {
        // One group of four for 5 to 19 bytes, two from 20 on.
        for (; from < length / 4; from += 4) {
            out.hex_run(bytes + from, 4);
            out.text(".");
        }
    }
    out.hex_run(bytes + from, length - from);
    return out.result();
}

const char *osi_nsap_text(const uint8_t *bytes, int length)
{
    static char buf[96];
    if (length < 1 || length > 30)
        return "<Invalid length of NSAP>";
    if (!frame_bytes_whole(bytes, static_cast<size_t>(length)))
        return PACKET_NOT_CAPTURED_TEXT;
    if (length != 20 && length != 21) {
        g_strlcpy(buf, osi_area_text(bytes, length), sizeof buf);
        return buf;
    }
    text_writer out(buf, sizeof buf);
    out.text(osi_area_text(bytes, 13));
    out.text(osi_system_id_text(bytes + 13, 6));
    out.pattern(bytes + 19, length == 21 ? "[%]-%" : "[%]");
    return out.result();
}

const char *osi_checksum_verdict(const uint8_t *bytes, int length, uint16_t checksum)
{
    if (checksum == 0)
        return "Not Used";
    // The sums need every byte of the PDU.
    if (length < 0 || !frame_bytes_whole(bytes, static_cast<size_t>(length)))
        return PACKET_NOT_CAPTURED_TEXT;
    unsigned c0 = 0;
    unsigned c1 = 0;
    for (int i = 0; i < length; i++) {
        c0 = (c0 + bytes[i]) % 255;
        c1 = (c1 + c0) % 255;
    }
    return c0 == 0 && c1 == 0 ? "Is good" : "Is wrong";
}
