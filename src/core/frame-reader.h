// A bounded reader over one element of the frame being decoded: reads stop at the element's own end
// and at the captured bytes, and a read that does not fit gives no value and does not move.
#pragma once

#include <cstdint>
#include <optional>

#include "frame-bytes.h"

// The byte order of a protocol's numbers, which a reader keeps for the fields added from it.
enum {
    READ_BIG_ENDIAN = 0,
    READ_LITTLE_ENDIAN = 1
};

class frame_reader {
public:
    // The element [offset, offset + length) of the frame pd; a negative length runs to the end of the
    // captured bytes. The captured bound is dstate's, read at every access, so it follows narrowing.
    frame_reader(const uint8_t *pd, int offset, int length = -1, int byte_order = READ_BIG_ENDIAN)
        : pd_(pd), pos_(offset), last_(offset), end_(length < 0 ? INT32_MAX : clamp_end(offset, length)),
          little_endian_(byte_order == READ_LITTLE_ENDIAN)
    {
    }
    // TRUE when the fields added from this reader (and its sub-readers) are little-endian.
    int little_endian() const { return little_endian_; }

    const uint8_t *frame() const { return pd_; }
    int offset() const { return pos_; }  // where the next read begins
    int last() const { return last_; }   // where the last read (or skip) began
    // The element's end as its length said; INT32_MAX for an element that runs to the captured end.
    int end() const { return end_; }
    // The element's end or the captured end, whichever comes first.
    int bound() const { return end_ < dstate.captured_length ? end_ : dstate.captured_length; }
    // Bytes that can still be read.
    int left() const { return pos_ >= 0 && pos_ < bound() ? bound() - pos_ : 0; }
    // Bytes the element still holds, captured or not.
    int element_left() const { return end_ == INT32_MAX ? left() : (pos_ < end_ ? end_ - pos_ : 0); }
    int has(int n) const { return n >= 0 && n <= left(); }
    // TRUE when nothing of the element is left to read.
    int done() const { return left() == 0; }
    // TRUE when the element's end lies past the captured bytes.
    int cut_by_capture() const { return end_ != INT32_MAX && end_ > dstate.captured_length; }

    std::optional<uint8_t> u8()
    {
        return take<1>([this] { return pd_[pos_]; });
    }
    std::optional<uint16_t> be16()
    {
        return take<2>([this] { return read_be16(pd_ + pos_); });
    }
    std::optional<uint32_t> be24()
    {
        return take<3>([this] { return read_be24(pd_ + pos_); });
    }
    std::optional<uint32_t> be32()
    {
        return take<4>([this] { return read_be32(pd_ + pos_); });
    }
    std::optional<uint16_t> le16()
    {
        return take<2>([this] { return read_le16(pd_ + pos_); });
    }
    std::optional<uint32_t> le24()
    {
        return take<3>([this] { return read_le24(pd_ + pos_); });
    }
    std::optional<uint32_t> le32()
    {
        return take<4>([this] { return read_le32(pd_ + pos_); });
    }
    // An unsigned number of width 1 to 4 bytes in either byte order.
    std::optional<uint32_t> uint(int width, bool little_endian = false)
    {
        if (width < 1 || width > 4 || !has(width))
            return std::nullopt;
        uint32_t v = 0;
        for (int i = 0; i < width; i++)
            v = (v << 8) | pd_[pos_ + (little_endian ? width - 1 - i : i)];
        move(width);
        return v;
    }
    // The next n bytes, moving past them; null (and no move) when they are not all there.
    const uint8_t *bytes(int n)
    {
        if (!has(n))
            return nullptr;
        const uint8_t *p = pd_ + pos_;
        move(n);
        return p;
    }
    // Moves past n bytes; FALSE (and no move) when they are not all there.
    int skip(int n)
    {
        if (!has(n))
            return FALSE;
        move(n);
        return TRUE;
    }

    // Reads at some bytes past the current offset without moving.
    std::optional<uint8_t> peek_u8(int at = 0) const
    {
        return fits(at, 1) ? std::optional<uint8_t>(pd_[pos_ + at]) : std::nullopt;
    }
    std::optional<uint16_t> peek_be16(int at = 0) const
    {
        return fits(at, 2) ? std::optional<uint16_t>(read_be16(pd_ + pos_ + at)) : std::nullopt;
    }
    std::optional<uint32_t> peek_be32(int at = 0) const
    {
        return fits(at, 4) ? std::optional<uint32_t>(read_be32(pd_ + pos_ + at)) : std::nullopt;
    }
    std::optional<uint16_t> peek_le16(int at = 0) const
    {
        return fits(at, 2) ? std::optional<uint16_t>(read_le16(pd_ + pos_ + at)) : std::nullopt;
    }
    std::optional<uint32_t> peek_le32(int at = 0) const
    {
        return fits(at, 4) ? std::optional<uint32_t>(read_le32(pd_ + pos_ + at)) : std::nullopt;
    }

    // The next n bytes as an element of their own, cut at this element's end; this reader moves past
    // them (to its own end when n is more than the element holds). fits() of the result tells
    // whether all n bytes lay inside this element.
    frame_reader sub(int n)
    {
        int at = pos_;
        int room = element_left();
        int length = n < 0 ? 0 : (n < room ? n : room);
        frame_reader inner(pd_, at, length, little_endian_ ? READ_LITTLE_ENDIAN : READ_BIG_ENDIAN);
        inner.whole_ = n >= 0 && n <= room;
        last_ = at;
        pos_ = at + length;
        return inner;
    }
    // What is left of this element, as a reader of its own (this one does not move).
    frame_reader rest() const
    {
        frame_reader inner(*this);
        inner.last_ = pos_;
        return inner;
    }
    // FALSE for a sub-reader whose length did not fit inside its parent element.
    int fits() const { return whole_; }

private:
    static int clamp_end(int offset, int length)
    {
        int64_t end = static_cast<int64_t>(offset) + length;
        return end > INT32_MAX - 1 ? INT32_MAX - 1 : static_cast<int>(end);
    }
    int fits(int at, int n) const { return at >= 0 && n <= left() - at; }
    void move(int n)
    {
        last_ = pos_;
        pos_ += n;
    }
    template <int N, class Read>
    auto take(Read read) -> std::optional<decltype(read())>
    {
        if (!has(N))
            return std::nullopt;
        auto v = read();
        move(N);
        return v;
    }

    const uint8_t *pd_;
    int pos_;
    int last_;
    int end_;
    int little_endian_;
    int whole_ = TRUE;
};
