// The BER reader on byte strings: each operation's result code, value and octets used.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoder-entries.h"
#include "decoder-harness.h"

namespace {

enum ber_operation {
    READ_OCTET,
    READ_IDENTIFIER,
    READ_LENGTH,
    READ_HEADER,
    READ_INTEGER,
    READ_UNSIGNED,
    READ_BOOLEAN_CONTENTS,  // contents of the buffer's length
    READ_OCTET_STRING,
    READ_OID,
    READ_SEQUENCE,
    READ_BIT_STRING_CONTENTS,  // up to the buffer's end
    READ_END_OF_CONTENTS,      // without an end
    SKIP_10,
    AT_END_OF_CONTENTS,  // without an end
};

// The operations that read from the buffer whatever they are given.
const ber_operation every_reader[] = {
    READ_OCTET,
    READ_IDENTIFIER,
    READ_LENGTH,
    READ_HEADER,
    READ_INTEGER,
    READ_UNSIGNED,
    READ_OCTET_STRING,
    READ_OID,
    READ_SEQUENCE,
    READ_BIT_STRING_CONTENTS,
    READ_END_OF_CONTENTS,
};

std::string text_of(const std::vector<uint8_t> &bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

std::string dotted(const std::vector<uint32_t> &oid)
{
    std::string out;
    for (uint32_t n : oid)
        out += (out.empty() ? "" : ".") + std::to_string(n);
    return out;
}

// Runs one operation: its code, and its value as text (empty on failure).
std::string run(ber_operation op, ber_cursor *c, int *code)
{
    int ber_class, constructed, definite, used, value;
    uint32_t tag, length, u;
    int32_t i;
    uint8_t octet;
    std::vector<uint8_t> bytes;
    std::vector<uint32_t> oid;
    std::string out;
    switch (op) {
    case READ_OCTET:
        *code = ber_read_octet(c, &octet);
        out = std::to_string(octet);
        break;
    case READ_IDENTIFIER:
        *code = ber_read_identifier(c, &ber_class, &constructed, &tag);
        out = std::to_string(ber_class) + "/" + std::to_string(constructed) + "/" + std::to_string(tag);
        break;
    case READ_LENGTH:
        *code = ber_read_length(c, &definite, &length);
        out = definite ? std::to_string(length) : "indefinite";
        break;
    case READ_HEADER:
        *code = ber_read_header(c, &ber_class, &constructed, &tag, &definite, &length);
        out = std::to_string(tag) + " " + std::to_string(length);
        break;
    case READ_INTEGER:
        *code = ber_read_integer(c, &i, &used);
        out = std::to_string(i);
        break;
    case READ_UNSIGNED:
        *code = ber_read_unsigned(c, &u, &used);
        out = std::to_string(u);
        break;
    case READ_BOOLEAN_CONTENTS:
        *code = ber_read_boolean_contents(c, static_cast<uint32_t>(c->end - c->pos), &value);
        out = std::to_string(value);
        break;
    case READ_OCTET_STRING:
        *code = ber_read_octet_string(c, &bytes, &used);
        out = text_of(bytes);
        break;
    case READ_OID:
        *code = ber_read_oid(c, &oid, &used);
        out = dotted(oid);
        if (*code != BER_OK) {
            EXPECT_TRUE(oid.empty());
        }
        break;
    case READ_SEQUENCE:
        *code = ber_read_sequence(c, &length, &used);
        out = std::to_string(length);
        break;
    case READ_BIT_STRING_CONTENTS:
        *code = ber_read_bit_string_contents(c, c->end, &bytes, &value);
        out = std::to_string(value) + " " + text_of(bytes);
        break;
    case READ_END_OF_CONTENTS:
        *code = ber_read_end_of_contents(c, BER_NO_END);
        break;
    case SKIP_10:
        *code = ber_skip(c, 10);
        break;
    case AT_END_OF_CONTENTS:
        *code = BER_OK;
        out = ber_at_end_of_contents(c, BER_NO_END) ? "at end" : "not at end";
        break;
    }
    return *code == BER_OK ? out : "";
}

struct ber_case {
    std::string name;
    ber_operation op;
    std::vector<uint8_t> bytes;
    int code;
    std::string value;
    int used;
};

void PrintTo(const ber_case &c, std::ostream *out)
{
    *out << c.name;
}

std::vector<ber_case> ber_cases()
{
    return {
        {"IntegerFFIsMinusOne", READ_INTEGER, hex("02 01 FF"), BER_OK, "-1", 3},
        {"UnsignedFFIs255", READ_UNSIGNED, hex("02 01 FF"), BER_OK, "255", 3},
        {"IntegerOfFourOctets", READ_INTEGER, hex("02 04 80 00 00 00"), BER_OK, "-2147483648", 6},
        {"IntegerOfFiveOctets", READ_INTEGER, hex("02 05 00 01 02 03 04"), BER_WRONG_LENGTH, "", 6},
        {"UnsignedWithLeadingZeroAndFourOctets", READ_UNSIGNED, hex("02 05 00 FF FF FF FE"), BER_OK, "4294967294", 7},
        {"UnsignedOfFiveValueOctets", READ_UNSIGNED, hex("02 05 01 02 03 04 05"), BER_WRONG_LENGTH, "", 6},
        {"IntegerIndefinite", READ_INTEGER, hex("02 80 01"), BER_LENGTH_INDEFINITE, "", 2},
        {"IntegerOfAnotherTag", READ_INTEGER, hex("04 01 01"), BER_WRONG_TYPE, "", 2},
        {"IntegerConstructed", READ_INTEGER, hex("22 01 01"), BER_WRONG_TYPE, "", 2},
        // The type is tested before the length's form.
        {"WrongTypeBeforeIndefinite", READ_UNSIGNED, hex("04 80"), BER_WRONG_TYPE, "", 2},
        // No contents is no number: the next element's octet stays unread.
        {"EmptyInteger", READ_INTEGER, hex("02 00 05"), BER_WRONG_LENGTH, "", 2},
        {"IntegerCutShort", READ_INTEGER, hex("02 02 01"), BER_RAN_OUT_OF_DATA, "", 3},

        {"LongTag129", READ_IDENTIFIER, hex("1F 81 01"), BER_OK, "0/0/129", 3},
        {"ContextConstructed", READ_IDENTIFIER, hex("A3"), BER_OK, "2/1/3", 1},
        {"LongTagCutShort", READ_IDENTIFIER, hex("1F 81"), BER_RAN_OUT_OF_DATA, "", 2},
        {"LengthIndefinite", READ_LENGTH, hex("80"), BER_OK, "indefinite", 1},
        {"LengthShortForm", READ_LENGTH, hex("7F"), BER_OK, "127", 1},
        {"LengthLongForm", READ_LENGTH, hex("82 01 00"), BER_OK, "256", 3},
        {"LengthKeepsTheLow32Bits", READ_LENGTH, hex("85 01 00 00 00 02"), BER_OK, "2", 6},
        {"LengthCutShort", READ_LENGTH, hex("82 01"), BER_RAN_OUT_OF_DATA, "", 2},
        {"Header", READ_HEADER, hex("1F 81 01 81 90"), BER_OK, "129 144", 5},

        {"OctetString", READ_OCTET_STRING, hex("04 03 61 62 63"), BER_OK, "abc", 5},
        {"EmptyOctetString", READ_OCTET_STRING, hex("04 00"), BER_OK, "", 2},
        {"OctetStringIndefinite", READ_OCTET_STRING, hex("04 80 61 00 00"), BER_LENGTH_INDEFINITE, "", 2},
        {"OctetStringPastTheEnd", READ_OCTET_STRING, hex("04 04 61 62 63"), BER_RAN_OUT_OF_DATA, "", 2},
        // A length near 4 GB is refused before anything is allocated.
        {"OctetStringOfHugeLength", READ_OCTET_STRING, hex("04 84 FF FF FF FF 61"), BER_RAN_OUT_OF_DATA, "", 6},
        {"BitStringContents", READ_BIT_STRING_CONTENTS, hex("03 41 42"), BER_OK, "3 AB", 3},
        {"BooleanContents", READ_BOOLEAN_CONTENTS, hex("FF"), BER_OK, "1", 1},
        {"BooleanOfTwoOctets", READ_BOOLEAN_CONTENTS, hex("00 01"), BER_LENGTH_MISMATCH, "", 0},

        {"Oid2BIs1Dot3", READ_OID, hex("06 01 2B"), BER_OK, "1.3", 3},
        {"Oid", READ_OID, hex("06 07 2B 06 01 02 01 81 01"), BER_OK, "1.3.6.1.2.1.129", 9},
        {"OidFirstBelow40", READ_OID, hex("06 01 27"), BER_OK, "0.39", 3},
        {"OidFirstFrom80", READ_OID, hex("06 02 88 37"), BER_OK, "2.999", 4},
        {"OidOf32BitSubidentifier", READ_OID, hex("06 06 2B 8F FF FF FF 7F"), BER_OK, "1.3.4294967295", 8},
        {"OidOfNoContents", READ_OID, hex("06 00 2B"), BER_WRONG_LENGTH, "", 2},
        {"OidOfHugeLength", READ_OID, hex("06 84 FF FF FF FF 2B"), BER_RAN_OUT_OF_DATA, "", 6},
        // A sub-identifier ends inside its contents, never in the next element.
        {"OidSubidentifierPastContents", READ_OID, hex("06 02 2B 86 01"), BER_RAN_OUT_OF_DATA, "", 4},
        {"OidIndefinite", READ_OID, hex("06 80 2B"), BER_LENGTH_INDEFINITE, "", 2},

        {"Sequence", READ_SEQUENCE, hex("30 03 02 01 05"), BER_OK, "3", 2},
        {"SetIsNoSequence", READ_SEQUENCE, hex("31 00"), BER_WRONG_TYPE, "", 2},
        {"PrimitiveSequence", READ_SEQUENCE, hex("10 00"), BER_WRONG_TYPE, "", 2},
        {"SequenceIndefinite", READ_SEQUENCE, hex("30 80"), BER_LENGTH_INDEFINITE, "", 2},

        {"EndOfContents", READ_END_OF_CONTENTS, hex("00 00"), BER_OK, "", 2},
        {"EndOfContentsMismatch", READ_END_OF_CONTENTS, hex("00 01"), BER_EOC_MISMATCH, "", 2},
        {"AtEndOfContents", AT_END_OF_CONTENTS, hex("00 00 05"), BER_OK, "at end", 0},
        {"NotAtEndOfContents", AT_END_OF_CONTENTS, hex("00 01"), BER_OK, "not at end", 0},
        // Fewer than two octets left: nothing more can be read, so the contents have ended.
        {"AtEndWithOneOctetLeft", AT_END_OF_CONTENTS, hex("05"), BER_OK, "at end", 0},
        // Skipping stops at the end.
        {"SkipStopsAtTheEnd", SKIP_10, hex("01 02 03"), BER_OK, "", 3},
    };
}

class BerReader : public testing::TestWithParam<ber_case> {
protected:
    void SetUp() override { saved_ = dstate; }
    void TearDown() override { dstate = saved_; }
    decode_state saved_;
};

TEST_P(BerReader, ReadsTheCase)
{
    const ber_case &t = GetParam();
    dstate.captured_length = static_cast<int>(t.bytes.size());
    ber_cursor c;
    ber_cursor_init(&c, t.bytes.data(), 0, static_cast<int>(t.bytes.size()));
    int code;
    std::string value = run(t.op, &c, &code);
    EXPECT_EQ(code, t.code);
    EXPECT_EQ(value, t.value);
    EXPECT_EQ(c.pos, t.used);
}

INSTANTIATE_TEST_SUITE_P(Ber, BerReader, testing::ValuesIn(ber_cases()), case_name());

class BerBounds : public BerReader {};

TEST_F(BerBounds, EmptyBufferRunsOutOfDataForEveryReader)
{
    const uint8_t none[1] = {0x02};
    dstate.captured_length = 1;
    for (ber_operation op : every_reader) {
        ber_cursor c;
        ber_cursor_init(&c, none, 0, 0);
        int code;
        run(op, &c, &code);
        EXPECT_EQ(code, BER_RAN_OUT_OF_DATA) << op;
        EXPECT_EQ(c.pos, 0) << op;
    }
    ber_cursor c;
    ber_cursor_init(&c, none, 0, 0);
    EXPECT_TRUE(ber_at_end_of_contents(&c, BER_NO_END));
    EXPECT_TRUE(ber_at_end_of_contents(&c, 5));
}

// Nothing is read past the length the cursor was given, nor past the captured bytes.
TEST_F(BerBounds, ReadsStopAtTheGivenLengthAndAtTheCapturedBytes)
{
    std::vector<uint8_t> bytes = hex("02 01 05 04 02 61 62");
    int code, position, left;
    ber_cursor c;

    dstate.captured_length = 7;
    ber_cursor_init(&c, bytes.data(), 0, 2);
    run(READ_INTEGER, &c, &code);
    EXPECT_EQ(code, BER_RAN_OUT_OF_DATA);

    dstate.captured_length = 6;
    ber_cursor_init(&c, bytes.data(), 3, 4);
    ber_cursor_position(&c, &position, &left);
    EXPECT_EQ(position, 3);
    EXPECT_EQ(left, 3);
    run(READ_OCTET_STRING, &c, &code);
    EXPECT_EQ(code, BER_RAN_OUT_OF_DATA);

    // The cursor's positions are offsets in the frame.
    dstate.captured_length = 7;
    ber_cursor_init(&c, bytes.data(), 3, 4);
    EXPECT_EQ(run(READ_OCTET_STRING, &c, &code), "ab");
    ber_cursor_position(&c, &position, &left);
    EXPECT_EQ(position, 7);
    EXPECT_EQ(left, 0);
    EXPECT_TRUE(ber_at_end_of_contents(&c, 7));
    EXPECT_EQ(ber_read_end_of_contents(&c, 7), BER_OK);
    EXPECT_EQ(ber_read_end_of_contents(&c, 6), BER_LENGTH_MISMATCH);
}

TEST(BerErrorText, EveryCodeHasItsText)
{
    EXPECT_STREQ(ber_error_text(BER_RAN_OUT_OF_DATA), "Ran out of data");
    EXPECT_STREQ(ber_error_text(BER_EOC_MISMATCH), "EOC mismatch");
    EXPECT_STREQ(ber_error_text(BER_WRONG_TYPE), "Wrong type for that item");
    EXPECT_STREQ(ber_error_text(BER_LENGTH_INDEFINITE), "Length was indefinite");
    EXPECT_STREQ(ber_error_text(BER_LENGTH_MISMATCH), "Length mismatch");
    EXPECT_STREQ(ber_error_text(BER_WRONG_LENGTH), "Wrong length for that item's type");
    EXPECT_STREQ(ber_error_text(7), "Unknown error");
    EXPECT_STREQ(ber_error_text(-1), "Unknown error");
}

}  // namespace
