// LDAP: the messages of a segment, the common operations' fields, search filters as text, and the
// segments that cannot be read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ber-encode.h"
#include "capture-decode.h"
#include "decoder-entries.h"
#include "decoder-harness.h"

namespace {

const std::string base_dn = "dc=example,dc=org";
const std::string entry_dn = "cn=x,dc=example,dc=org";

std::vector<uint8_t> ldap_message(uint8_t id, uint8_t operation, const std::vector<uint8_t> &contents,
                                  const std::vector<uint8_t> &controls = {})
{
    return ber_sequence(ber_integer(id) + ber(operation, contents) + controls);
}

std::vector<uint8_t> enumerated(uint8_t value)
{
    return ber(0x0A, {value});
}

std::vector<uint8_t> boolean(bool value)
{
    return ber(0x01, {static_cast<uint8_t>(value ? 0xFF : 0x00)});
}

std::vector<uint8_t> set_of(const std::vector<uint8_t> &contents)
{
    return ber(0x31, contents);
}

// A result: code, matched DN and message.
std::vector<uint8_t> result(uint8_t code, const std::vector<uint8_t> &more = {})
{
    return enumerated(code) + ber_string("") + ber_string("") + more;
}

// A search of the base DN's subtree with the filter, asking for cn and mail.
std::vector<uint8_t> search(const std::vector<uint8_t> &filter)
{
    return ldap_message(2,
                        0x63,
                        ber_string(base_dn) + enumerated(2) + enumerated(0) + ber_integer(0) + ber_integer(0) +
                            boolean(false) + filter + ber_sequence(ber_string("cn") + ber_string("mail")));
}

std::vector<uint8_t> equality(const std::string &attribute, const std::string &value, uint8_t tag = 0xA3)
{
    return ber(tag, ber_string(attribute) + ber_string(value));
}

std::vector<uint8_t> present(const std::string &attribute)
{
    return ber(0x87, octets(attribute));
}

std::vector<uint8_t> to_server(const std::vector<uint8_t> &payload)
{
    return ipv4_frame(6, tcp_header({.src_port = 40000, .dst_port = 389, .flags = 0x18, .options = {}}) + payload);
}

std::vector<uint8_t> to_client(const std::vector<uint8_t> &payload)
{
    return ipv4_frame(6, tcp_header({.src_port = 389, .dst_port = 40000, .flags = 0x18, .options = {}}) + payload);
}

const std::string tcp_info = "40000 > 389 [PSH, ACK] Seq=1000 Ack=0 Win=8192 Len=";

// The search request's lines up to its filter, and its attribute lines.
std::string search_tree(const std::string &filter_line, int length)
{
    return lines({"Lightweight Directory Access Protocol", "    Message: Id=2  Search Request"}) +
           "        Message Length: " + std::to_string(length) + "\n" +
           lines({"        Base DN: dc=example,dc=org",
                  "        Scope: Subtree (0x02)",
                  "        Dereference: Never (0x00)",
                  "        Size Limit: 0",
                  "        Time Limit: 0",
                  "        Attributes Only: False"}) +
           "        " + filter_line + "\n" + lines({"        Attribute: cn", "        Attribute: mail"});
}

// The length octet of a search request's operation around a filter of n octets.
int search_length(size_t filter_octets)
{
    return static_cast<int>(19 + 3 + 3 + 3 + 3 + 3 + filter_octets + 12);
}

std::vector<uint8_t> filter_of_depth(int depth)
{
    std::vector<uint8_t> filter = present("cn");
    for (int i = 1; i < depth; i++)
        filter = ber(0xA2, filter);
    return filter;
}

const std::vector<uint8_t> and_filter = ber(0xA0, present("objectClass") + equality("cn", "x"));
const std::vector<uint8_t> substring_filter = ber(
    0xA0, ber(0xA4, ber_string("cn") + ber_sequence(ber(0x80, octets("ab")))) + equality("uid", "5", 0xA5));
const std::vector<uint8_t> or_not_filter = ber(0xA1, ber(0xA2, equality("a", "1", 0xA6)) + equality("b", "2", 0xA8));

const std::vector<uint8_t> bind_request = ldap_message(
    1, 0x60, ber_integer(3) + ber_string("cn=admin," + base_dn) + ber(0x80, octets("secret")));

const std::vector<uint8_t> search_entry = ldap_message(
    2, 0x64,
    ber_string(entry_dn) +
        ber_sequence(ber_sequence(ber_string("objectClass") + set_of(ber_string("person") + ber_string("top"))) +
                     ber_sequence(ber_string("sn") + set_of(ber_string("x")))));

const std::vector<uint8_t> modify_request = ldap_message(
    4, 0x66,
    ber_string(entry_dn) +
        ber_sequence(
            ber_sequence(enumerated(2) + ber_sequence(ber_string("mail") + set_of(ber_string("x@example.org")))) +
            ber_sequence(enumerated(0) +
                         ber_sequence(ber_string("description") + set_of(ber_string("a") + ber_string("b")))) +
            ber_sequence(enumerated(1) + ber_sequence(ber_string("sn") + set_of({})))));

// A delete request with a control the decoder does not show, then the delete's result.
const std::vector<uint8_t> delete_with_control = ldap_message(
    3, 0x4A, octets(entry_dn), ber(0xA0, ber_sequence(ber_string("1.2.840.113556.1.4.805") + boolean(true))));

std::vector<tree_case> ldap_cases()
{
    std::vector<uint8_t> cut_bind(bind_request.begin(), bind_request.begin() + 10);
    return {
        {"BindRequest",
         to_server(bind_request),
         "LDAP",
         "MsgId=1 MsgType=Bind Request",
         lines({"Lightweight Directory Access Protocol",
                "    Message: Id=1  Bind Request",
                "        Message Length: 39",
                "        Version: 3",
                "        DN: cn=admin,dc=example,dc=org",
                "        Auth Type: Simple (0x00)",
                "        Password: secret"})},
        {"BindResultOfEmptyStrings",
         to_client(ldap_message(1, 0x61, result(0))),
         "LDAP",
         "MsgId=1 MsgType=Bind Result",
         lines({"Lightweight Directory Access Protocol",
                "    Message: Id=1  Bind Result",
                "        Message Length: 7",
                "        Result Code: Success (0x00)",
                "        Matched DN: (null)",
                "        Error Message: (null)"})},
        // Two messages in a segment: the Info column tells of the first.
        {"TwoMessagesInfoFromTheFirst",
         to_client(search_entry + ldap_message(2, 0x65, result(0))),
         "LDAP",
         "MsgId=2 MsgType=Search Entry",
         lines({"Lightweight Directory Access Protocol",
                "    Message: Id=2  Search Entry",
                "        Message Length: 67",
                "        Distinguished Name: cn=x,dc=example,dc=org",
                "        Attribute: objectClass",
                "            Value: person",
                "            Value: top",
                "        Attribute: sn",
                "            Value: x",
                "    Message: Id=2  Search Result",
                "        Message Length: 7",
                "        Result Code: Success (0x00)",
                "        Matched DN: (null)",
                "        Error Message: (null)"})},
        {"SearchFilterAndPresent",
         to_server(search(and_filter)),
         "LDAP",
         "MsgId=2 MsgType=Search Request",
         search_tree("Filter: (&(objectClass=*)(cn=x))", search_length(and_filter.size()))},
        // The substrings part is left out of the text.
        {"SearchFilterSubstringsLeftOut",
         to_server(search(substring_filter)),
         "LDAP",
         "MsgId=2 MsgType=Search Request",
         search_tree("Filter: (&(uid>=5))", search_length(substring_filter.size()))},
        {"SearchFilterOrNot",
         to_server(search(or_not_filter)),
         "LDAP",
         "MsgId=2 MsgType=Search Request",
         search_tree("Filter: (|(!(a<=1))(b~=2))", search_length(or_not_filter.size()))},
        {"SearchFilterOfEmptyStrings",
         to_server(search(ber(0xA0, equality("", "") + present("")))),
         "LDAP",
         "MsgId=2 MsgType=Search Request",
         lines({"        Attributes Only: False",
                "        Filter: (&(=)(=*))",
                "        Attribute: cn",
                "        Attribute: mail"})},
        {"SearchFilterPrimitiveAnd",
         to_server(search(hex("80 00"))),
         "LDAP",
         "MsgId=2 MsgType=Search Request",
         lines({"        Attributes Only: False", "        Error parsing filter (3)"})},
        // Nesting past the limit ends the rendering; the attribute list is not read.
        {"SearchFilterTooDeep",
         to_server(search(filter_of_depth(65))),
         "LDAP",
         "MsgId=2 MsgType=Search Request",
         lines({"        Attributes Only: False", "        Error parsing filter (7)"})},
        {"ModifyRequest",
         to_server(modify_request),
         "LDAP",
         "MsgId=4 MsgType=Modify Request",
         lines({"    Message: Id=4  Modify Request",
                "        Message Length: 97",
                "        Distinguished Name: cn=x,dc=example,dc=org",
                "        Replace: mail",
                "            Value: x@example.org",
                "        Add: description",
                "            Value: a",
                "            Value: b",
                "        Delete: sn"})},
        {"AddRequest",
         to_server(ldap_message(
             5, 0x68, ber_string(entry_dn) + ber_sequence(ber_sequence(ber_string("sn") + set_of(ber_string("x")))))),
         "LDAP",
         "MsgId=5 MsgType=Add Request",
         lines({"    Message: Id=5  Add Request",
                "        Message Length: 37",
                "        Distinguished Name: cn=x,dc=example,dc=org",
                "        Attribute: sn",
                "            Value: x"})},
        {"CompareRequest",
         to_server(ldap_message(6, 0x6E, ber_string(entry_dn) + ber_sequence(ber_string("sn") + ber_string("x")))),
         "LDAP",
         "MsgId=6 MsgType=Compare Request",
         lines({"    Message: Id=6  Compare Request",
                "        Message Length: 33",
                "        Distinguished Name: cn=x,dc=example,dc=org",
                "        Test: sn=x"})},
        {"ModifyRdnRequest",
         to_server(ldap_message(
             7, 0x6C, ber_string(entry_dn) + ber_string("cn=y") + boolean(true) + ber_string("ou=people," + base_dn))),
         "LDAP",
         "MsgId=7 MsgType=Modify RDN Request",
         lines({"    Message: Id=7  Modify RDN Request",
                "        Message Length: 62",
                "        Distinguished Name: cn=x,dc=example,dc=org",
                "        New Name: cn=y",
                "        Delete Values: True",
                "        New Location: ou=people,dc=example,dc=org"})},
        {"AbandonAndUnbind",
         to_server(ldap_message(8, 0x50, {0x05}) + ldap_message(9, 0x42, {})),
         "LDAP",
         "MsgId=8 MsgType=Abandon Request",
         lines({"Lightweight Directory Access Protocol",
                "    Message: Id=8  Abandon Request",
                "        Message Length: 1",
                "        Abandon Msg Id: 5",
                "    Message: Id=9  Unbind Request",
                "        Message Length: 0"})},
        {"ReferralUrls",
         to_client(ldap_message(2, 0x65, result(10, ber_sequence(ber_string("ldap://a/") + ber_string("ldap://b/"))))),
         "LDAP",
         "MsgId=2 MsgType=Search Result",
         lines({"    Message: Id=2  Search Result",
                "        Message Length: 31",
                "        Result Code: Referral (0x0a)",
                "        Matched DN: (null)",
                "        Error Message: (null)",
                "        Referral URLs",
                "            Referral: ldap://a/",
                "            Referral: ldap://b/"})},
        {"ExtendedRequestAndResponse",
         to_client(ldap_message(2, 0x77, ber(0x80, octets("1.3.6.1.4.1.4203.1.11.3"))) +
                   ldap_message(2, 0x78, result(0, ber(0x8B, octets("dn:cn=admin," + base_dn))))),
         "LDAP",
         "MsgId=2 MsgType=Extended Request",
         lines({"Lightweight Directory Access Protocol",
                "    Message: Id=2  Extended Request",
                "        Message Length: 25",
                "    Message: Id=2  Extended Response",
                "        Message Length: 38"})},
        {"ExtendedResponse",
         to_client(ldap_message(2, 0x78, result(0))),
         "LDAP",
         "MsgId=2 MsgType=Extended Response",
         ""},
        // A message goes on after the controls of the one before, which are not shown.
        {"MessageAfterUndecodedControl",
         to_client(delete_with_control + ldap_message(3, 0x6B, result(0))),
         "LDAP",
         "MsgId=3 MsgType=Delete Request",
         lines({"Lightweight Directory Access Protocol",
                "    Message: Id=3  Delete Request",
                "        Message Length: 22",
                "        Distinguished Name: cn=x,dc=example,dc=org",
                "    Message: Id=3  Delete Result",
                "        Message Length: 7",
                "        Result Code: Success (0x00)",
                "        Matched DN: (null)",
                "        Error Message: (null)"})},
        {"BadMessageType20",
         to_server(ldap_message(5, 0x74, {})),
         "LDAP",
         "MsgId=5 MsgType=Bad message type (20)",
         lines({"Lightweight Directory Access Protocol",
                "    Message: Id=5  Bad message type (20)",
                "        Message Length: 0"})},
        {"OperationNotOfTheApplicationClass",
         to_server(ldap_message(5, 0xA0, ber_integer(3))),
         "LDAP",
         "MsgId=5 MsgType=Bad message type (not Application)",
         lines({"Lightweight Directory Access Protocol",
                "    Message: Id=5  Bad message type (not Application)",
                "        Message Length: 3"})},
        // A string longer than its message shows what the message holds.
        {"StringPastItsMessage",
         to_client(ber_sequence(ber_integer(1) + ber(0x61, enumerated(0) + hex("04 28") + octets("cn=ab")))),
         "LDAP",
         "MsgId=1 MsgType=Bind Result",
         lines({"    Message: Id=1  Bind Result",
                "        Message Length: 10",
                "        Result Code: Success (0x00)",
                "        Matched DN: cn=ab"})},
        {"ShortMessage",
         to_server(cut_bind),
         "TCP",
         tcp_info + "10",
         lines({"Lightweight Directory Access Protocol", "    Short message! (expected: 44, actual: 8)"})},
        {"InvalidPacket",
         to_server(hex("02 01 01")),
         "TCP",
         tcp_info + "3",
         lines({"Lightweight Directory Access Protocol", "    Invalid LDAP packet"})},
        // The first message sets the columns even when the second cannot be read.
        {"InvalidSecondMessage",
         to_server(ldap_message(9, 0x42, {}) + hex("04 00")),
         "LDAP",
         "MsgId=9 MsgType=Unbind Request",
         lines({"Lightweight Directory Access Protocol",
                "    Message: Id=9  Unbind Request",
                "        Message Length: 0",
                "    Invalid LDAP packet"})},
    };
}

const int samples_added = add_samples("ldap", ldap_cases());

INSTANTIATE_TEST_SUITE_P(Ldap, DecodedFrames, testing::ValuesIn(ldap_cases()), case_name());

TEST(Ldap, FieldsCarryTheValuesFiltersCompare)
{
    decode_frame(to_server(bind_request + search(and_filter)));
    auto ids = last_fields("ldap.message_id");
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids[0]->value.sinteger, 1);
    EXPECT_FALSE(ids[0]->visible);
    auto types = last_fields("ldap.message_type");
    ASSERT_EQ(types.size(), 2u);
    EXPECT_EQ(types[1]->value.uinteger, 3u);
    auto password = last_fields("ldap.bind.password");
    ASSERT_EQ(password.size(), 1u);
    EXPECT_STREQ(password[0]->value.string, "secret");
    auto filter = last_fields("ldap.search.filter");
    ASSERT_EQ(filter.size(), 1u);
    EXPECT_STREQ(filter[0]->value.string, "(&(objectClass=*)(cn=x))");
    EXPECT_EQ(filter[0]->length, static_cast<int>(and_filter.size()));
}

TEST(Ldap, FiltersNestUpToTheLimit)
{
    decode_frame(to_server(search(filter_of_depth(64))));
    auto filter = last_fields("ldap.search.filter");
    ASSERT_EQ(filter.size(), 1u);
    std::string text;
    for (int i = 0; i < 63; i++)
        text += "(!";
    text += "(cn=*)" + std::string(63, ')');
    EXPECT_EQ(filter[0]->value.string, text);
}

// Genuine traffic between the OpenLDAP tools and slapd (tests/fixtures/snmp-ldap/make-captures.sh):
// one connection per tool, each a bind, the operation and an unbind.
TEST(LdapCapture, EveryMessageDecodes)
{
    std::vector<decoded_frame> frames = decode_capture("snmp-ldap/ldap.pcap");
    std::vector<std::string> infos;
    for (const decoded_frame &f : frames) {
        EXPECT_TRUE(f.protocol == "LDAP" || f.protocol == "TCP") << f.protocol;
        EXPECT_EQ(f.tree.find("Invalid LDAP packet"), std::string::npos);
        EXPECT_EQ(f.tree.find("Short message"), std::string::npos);
        EXPECT_EQ(f.tree.find("Error parsing filter"), std::string::npos);
        if (f.protocol == "LDAP")
            infos.push_back(f.info.substr(0, f.info.find(' ')) + " " + f.info.substr(f.info.find("MsgType=") + 8));
    }
    auto operation = [](const std::vector<std::string> &exchange) {
        std::vector<std::string> out = {"MsgId=1 Bind Request", "MsgId=1 Bind Result"};
        out.insert(out.end(), exchange.begin(), exchange.end());
        // The unbind takes the id after the operation's.
        out.push_back("MsgId=" + std::string(1, static_cast<char>(exchange.back()[6] + 1)) + " Unbind Request");
        return out;
    };
    std::vector<std::string> expected;
    for (const auto &exchange : std::vector<std::vector<std::string>>{
             {"MsgId=2 Add Request",
              "MsgId=2 Add Result",
              "MsgId=3 Add Request",
              "MsgId=3 Add Result",
              "MsgId=4 Add Request",
              "MsgId=4 Add Result"},
             {"MsgId=2 Search Request", "MsgId=2 Search Entry", "MsgId=2 Search Result"},
             {"MsgId=2 Search Request", "MsgId=2 Search Entry", "MsgId=2 Search Result"},
             {"MsgId=2 Modify Request", "MsgId=2 Modify Result"},
             {"MsgId=2 Compare Request", "MsgId=2 Compare Result"},
             {"MsgId=2 Delete Request", "MsgId=2 Delete Result"},
             {"MsgId=2 Extended Request", "MsgId=2 Extended Response"},
         }) {
        std::vector<std::string> more = operation(exchange);
        expected.insert(expected.end(), more.begin(), more.end());
    }
    EXPECT_EQ(infos, expected);

    auto tree_with = [&](const std::string &text) {
        for (const decoded_frame &f : frames)
            if (f.tree.find(text) != std::string::npos)
                return true;
        return false;
    };
    EXPECT_TRUE(tree_with("        Auth Type: Simple (0x00)\n        Password: "));
    EXPECT_TRUE(tree_with("        Filter: (&(objectClass=*)(cn=Ann Lee))\n        Attribute: cn\n"
                          "        Attribute: mail\n"));
    // The substring (cn=Ann*) is left out of the text.
    EXPECT_TRUE(tree_with("        Filter: (&(objectClass=person)(!(sn=Smith))(|(telephoneNumber>=1000)"
                          "(telephoneNumber<=9999))(mail=*))\n"));
    EXPECT_TRUE(tree_with("        Attribute: objectClass\n            Value: inetOrgPerson\n"));
    EXPECT_TRUE(tree_with("        Replace: mail\n            Value: bob@example.org\n"
                          "        Add: description\n            Value: fixture\n"));
    EXPECT_TRUE(tree_with("        Test: sn=Lee\n"));
    EXPECT_TRUE(tree_with("        Result Code: Compare true (0x06)\n"));
    EXPECT_TRUE(tree_with("    Message: Id=2  Delete Request\n        Message Length: 30\n"
                          "        Distinguished Name: cn=Bob Smith,dc=example,dc=org\n"));
    EXPECT_TRUE(tree_with("    Message: Id=2  Extended Response\n"));
}

}  // namespace
