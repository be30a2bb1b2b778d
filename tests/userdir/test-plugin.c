/* A decoder plug-in built by the project for its tests: the "Orvandel Test Protocol" over UDP. */
#include <stddef.h>
#include <stdint.h>

#include "plugin-api.h"

const char version[] = "0.1";
const char protocol[] = "udp";
#ifdef TEST_PLUGIN_FILTER
const char filter_string[] = TEST_PLUGIN_FILTER;
#else
const char filter_string[] = "frame";
#endif
const char desc[] = "Orvandel test protocol";

static plugin_api_table *api;
static int proto_orvtest = -1;
static int hf_type = -1, hf_length = -1, hf_urgent = -1, hf_text = -1;
static int ett_orvtest = 0;

/* A second build leaves its registration out, for the loader and the window to cope without it. */
#ifndef TEST_PLUGIN_NO_INIT
static const value_name type_names[] = {
    {1, "Hello"},
    {2, "Goodbye"},
    {0, NULL},
};

static field_reg fields[] = {
    {&hf_type, {"Message Type", "orvtest.type", FT_UINT8, DISPLAY_DECIMAL, type_names, 0, "", 0, 0, 0}},
    {&hf_length, {"Length", "orvtest.length", FT_UINT16, DISPLAY_DECIMAL, NULL, 0, "", 0, 0, 0}},
    {&hf_urgent, {"Urgent", "orvtest.urgent", FT_BOOLEAN, 8, NULL, 0x80, "", 0, 0, 0}},
    {&hf_text, {"Text", "orvtest.text", FT_STRING, DISPLAY_NONE, NULL, 0, "", 0, 0, 0}},
};

void plugin_init(plugin_api_table *table)
{
    int *subtrees[] = {&ett_orvtest};
    api = table;
    proto_orvtest = api->proto_declare_protocol("Orvandel Test Protocol", "orvtest");
    api->proto_declare_fields(proto_orvtest, fields, (int)(sizeof fields / sizeof fields[0]));
    api->proto_declare_subtrees(subtrees, 1);
    /* Filters can name the new fields only once the index is rebuilt. */
    if (api->dfilter_teardown && api->dfilter_setup) {
        api->dfilter_teardown();
        api->dfilter_setup();
    }
}
#endif

/* A 4-byte header {type, 16-bit length, flags} and text. */
void dissector(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    int captured = api->dstate->captured_length;
    int left = captured > offset ? captured - offset : 0;
    if (api->packet_column_wanted(fd, COLFMT_PROTOCOL))
        api->packet_column_set_text(fd, COLFMT_PROTOCOL, "ORVTEST");
    if (left < 4) {
        if (api->packet_column_wanted(fd, COLFMT_INFO))
            api->packet_column_set_text(fd, COLFMT_INFO, "Short message");
        return;
    }
    unsigned type = pd[offset];
    unsigned length = ((unsigned)pd[offset + 1] << 8) | pd[offset + 2];
    unsigned flags = pd[offset + 3];
    if (api->packet_column_wanted(fd, COLFMT_INFO)) {
        api->packet_column_set_format(fd, COLFMT_INFO, "Type %u", type);
        api->packet_column_append_format(fd, COLFMT_INFO, ", %u bytes", length);
    }
    if (!tree)
        return;
    proto_node *item = api->proto_tree_add_protocol_labelled(
        tree, proto_orvtest, offset, left, "Orvandel Test Protocol, %d bytes", left);
    proto_node *sub = api->proto_item_make_subtree(item, ett_orvtest);
    api->proto_tree_add_item(sub, hf_type, offset, 1, type);
    api->proto_tree_add_item(sub, hf_length, offset + 1, 2, length);
    api->proto_tree_add_item(sub, hf_urgent, offset + 3, 1, flags);
    api->proto_tree_add_hidden_item(sub, hf_type, offset, 1, type);
    if (left > 4) {
        char text[64];
        int n = left - 4 < (int)sizeof text - 1 ? left - 4 : (int)sizeof text - 1;
        for (int i = 0; i < n; i++)
            text[i] = (char)pd[offset + 4 + i];
        text[n] = '\0';
        api->proto_tree_add_item(sub, hf_text, offset + 4, n, text);
    }
    api->proto_tree_add_empty_text(sub, offset, 0);
    api->proto_tree_add_text(sub, offset, left, "Payload: %d byte%s", left, left == 1 ? "" : "s");
}
