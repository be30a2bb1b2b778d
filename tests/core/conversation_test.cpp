// Conversations: found in either direction, by port kind, replaced by an equal key, reset per pass.
#include <gtest/gtest.h>

#include "conversation.h"

namespace {

net_address ipv4(const uint8_t *bytes)
{
    net_address a;
    net_address_set(&a, ADDR_IPV4, 4, bytes);
    return a;
}

void attached_decoder(const uint8_t *, int, frame_data *, proto_node *) {}

class ConversationTest : public ::testing::Test {
protected:
    void SetUp() override { conversation_table_reset(); }
    const uint8_t client_[4] = {10, 0, 0, 1};
    const uint8_t server_[4] = {10, 0, 0, 2};
    net_address client = ipv4(client_);
    net_address server = ipv4(server_);
};

TEST_F(ConversationTest, FoundInEitherDirectionOnlyWithItsPortKind)
{
    int data = 7;
    conversation *conv = conversation_add(&client, &server, PORT_TCP, 1025, 80, &data);
    ASSERT_NE(conv, nullptr);
    EXPECT_EQ(conv->data, &data);
    EXPECT_EQ(conv->decoder, nullptr);

    struct lookup {
        const net_address *src, *dst;
        int port_kind;
        uint32_t src_port, dst_port;
        bool found;
    } cases[] = {
        {&client, &server, PORT_TCP, 1025, 80, true},
        {&server, &client, PORT_TCP, 80, 1025, true},
        {&server, &client, PORT_UDP, 80, 1025, false},
        {&client, &server, PORT_TCP, 80, 1025, false},  // ports swapped, addresses not
        {&server, &client, PORT_TCP, 1025, 80, false},  // addresses swapped, ports not
        {&client, &client, PORT_TCP, 1025, 80, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(conversation_find(c.src, c.dst, c.port_kind, c.src_port, c.dst_port) == conv, c.found)
            << c.src_port << " -> " << c.dst_port << " kind " << c.port_kind;
}

TEST_F(ConversationTest, AddressesAreCopied)
{
    uint8_t bytes[4] = {192, 168, 0, 9};
    net_address moving = ipv4(bytes);
    conversation *conv = conversation_add(&moving, &server, PORT_UDP, 5000, 53, nullptr);
    uint8_t same[4] = {192, 168, 0, 9};
    bytes[3] = 10;  // the packet's bytes change with the next frame
    net_address original = ipv4(same);
    EXPECT_EQ(conversation_find(&original, &server, PORT_UDP, 5000, 53), conv);
}

TEST_F(ConversationTest, AnEqualKeyReplacesTheEarlierConversation)
{
    conversation *first = conversation_add(&client, &server, PORT_TCP, 1025, 80, nullptr);
    conversation *second = conversation_add(&server, &client, PORT_TCP, 80, 1025, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->index, 0u);
    EXPECT_EQ(second->index, 1u);
    EXPECT_EQ(conversation_find(&client, &server, PORT_TCP, 1025, 80), second);
}

TEST_F(ConversationTest, AddressesWhoseBytesSumAlikeAreStillDifferent)
{
    const uint8_t a[4] = {1, 2, 3, 4}, b[4] = {4, 3, 2, 1};
    net_address first = ipv4(a), second = ipv4(b);
    conversation_add(&first, &server, PORT_UDP, 1, 2, nullptr);
    EXPECT_EQ(conversation_find(&second, &server, PORT_UDP, 1, 2), nullptr);
    // Same bytes, other kind: not the same address either.
    net_address other_kind;
    net_address_set(&other_kind, ADDR_ATALK, 4, a);
    EXPECT_EQ(conversation_find(&other_kind, &server, PORT_UDP, 1, 2), nullptr);
}

TEST_F(ConversationTest, EmptyAddressesAreValidEnds)
{
    net_address none;
    net_address_set(&none, ADDR_NONE, 0, nullptr);
    conversation *conv = conversation_add(&none, &none, PORT_NCP, 0, 0, nullptr);
    net_address other_none;
    net_address_set(&other_none, ADDR_NONE, 0, nullptr);
    EXPECT_EQ(conversation_find(&other_none, &none, PORT_NCP, 0, 0), conv);
}

TEST_F(ConversationTest, AttachedDecoderIsFoundThroughItsConversation)
{
    EXPECT_EQ(conversation_find_decoder(&client, &server, PORT_UDP, 5004, 5004), nullptr);
    conversation *conv = conversation_add(&client, &server, PORT_UDP, 5004, 5004, nullptr);
    EXPECT_EQ(conversation_find_decoder(&client, &server, PORT_UDP, 5004, 5004), nullptr);
    conv->decoder = attached_decoder;
    EXPECT_EQ(conversation_find_decoder(&server, &client, PORT_UDP, 5004, 5004), attached_decoder);
}

TEST_F(ConversationTest, ResetForgetsEverythingAndRestartsTheIndex)
{
    for (uint32_t port = 1; port <= 3; port++)
        conversation_add(&client, &server, PORT_TCP, port, 80, nullptr);
    conversation_table_reset();
    EXPECT_EQ(conversation_find(&client, &server, PORT_TCP, 1, 80), nullptr);
    EXPECT_EQ(conversation_add(&client, &server, PORT_TCP, 1, 80, nullptr)->index, 0u);
}

}  // namespace
