// Decoder plug-ins: the plug-in directories, the list of loaded plug-ins and their status file.
#include "plugins.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstddef>
#include <cstring>

#include "../dfilter/dfilter.h"
#include "column.h"
#include "frame-bytes.h"
#include "util.h"

#ifndef ORVANDEL_PLUGIN_DIR
#define ORVANDEL_PLUGIN_DIR "/usr/local/lib/orvandel/plugins/0.8.8"
#endif

namespace abi = plugin_abi;

// Plug-ins are built against the C records of plugin-api.h: they must be the core's own.
#define SAME_LAYOUT(record) static_assert(sizeof(abi::record) == sizeof(::record), #record " layout")
#define SAME_MEMBER(record, member)                                                                                    \
    static_assert(offsetof(abi::record, member) == offsetof(::record, member), #record "." #member " offset")
SAME_LAYOUT(value_name);
SAME_LAYOUT(bool_text_pair);
SAME_LAYOUT(time_pair);
SAME_LAYOUT(hfinfo);
SAME_MEMBER(hfinfo, strings);
SAME_MEMBER(hfinfo, bitmask);
SAME_MEMBER(hfinfo, description);
SAME_MEMBER(hfinfo, bitshift);
SAME_LAYOUT(field_reg);
SAME_MEMBER(field_reg, info);
SAME_LAYOUT(net_address);
SAME_MEMBER(net_address, address_bytes);
SAME_LAYOUT(decode_state);
SAME_MEMBER(decode_state, net_src);
SAME_MEMBER(decode_state, dst);
SAME_MEMBER(decode_state, ip_protocol);
SAME_MEMBER(decode_state, port_kind);
SAME_MEMBER(decode_state, src_port);
SAME_MEMBER(decode_state, matched_key);
SAME_MEMBER(decode_state, ip_header_words);
SAME_LAYOUT(frame_data);
SAME_MEMBER(frame_data, per_frame_data);
SAME_MEMBER(frame_data, number);
SAME_MEMBER(frame_data, captured_length);
SAME_MEMBER(frame_data, abs_secs);
SAME_MEMBER(frame_data, delta_usecs);
SAME_MEMBER(frame_data, data_offset);
SAME_MEMBER(frame_data, columns);
SAME_MEMBER(frame_data, encapsulation);
SAME_MEMBER(frame_data, flags);
SAME_MEMBER(frame_data, pseudo_header_slot);
static_assert(alignof(abi::frame_data) == alignof(::frame_data), "frame_data alignment");
constexpr bool same_code(int a, int b)
{
    return a == b;
}
static_assert(same_code(abi::FT_TEXT_ONLY, FT_TEXT_ONLY) && same_code(abi::DISPLAY_HEX, DISPLAY_HEX), "field codes");
static_assert(same_code(abi::ADDR_VINES, ADDR_VINES) && same_code(abi::PORT_NCP, PORT_NCP), "address and port codes");
static_assert(same_code(abi::COLFMT_PROTOCOL, COLFMT_PROTOCOL) && same_code(abi::COLFMT_INFO, COLFMT_INFO),
              "column codes");
static_assert(sizeof(abi::plugin_api_table) == 28 * sizeof(void *), "28 slots");

plugin_entry *plugin_entries = nullptr;
unsigned plugins_enabled_count = 0;
abi::plugin_api_table plugin_api_table;

namespace {

const char status_file_name[] = "plugins.status";
const char module_suffix[] = "." G_MODULE_SUFFIX;

// The value after the length, read as the field's type wants it.
proto_value plugin_item_value(int id, va_list ap)
{
    int type = proto_field_type(id);
    if (proto_type_holds_integer(type) || type == FT_IPXNET)
        return proto_value_of(va_arg(ap, unsigned int));
    switch (type) {
    case FT_NONE:
    case FT_TEXT_ONLY:
    case -1:
        return proto_value{proto_value::NONE, 0, 0.0, nullptr};
    case FT_DOUBLE:
        return proto_value_of(va_arg(ap, double));
    default:
        return proto_value_of(static_cast<const void *>(va_arg(ap, const void *)));
    }
}

// The C entry points of proto_tree_add_item (hidden FALSE) and proto_tree_add_hidden_item.
template <int hidden>
proto_node *plugin_add_item(proto_node *tree, int id, int start, int length, ...)
{
    va_list ap;
    va_start(ap, length);
    proto_value value = plugin_item_value(id, ap);
    va_end(ap);
    return proto_tree_add_value(tree, id, start, length, value, hidden);
}

// The slots point at the core's functions; only the C spelling of their record types differs.
template <class Slot, class Fn>
void set_slot(Slot &slot, Fn *fn)
{
    slot = reinterpret_cast<Slot>(fn);
}

void fill_api_table()
{
    abi::plugin_api_table &t = plugin_api_table;
    set_slot(t.packet_column_wanted, packet_column_wanted);
    set_slot(t.packet_column_set_format, packet_column_set_format);
    set_slot(t.packet_column_append_format, packet_column_append_format);
    set_slot(t.packet_column_set_text, packet_column_set_text);
    set_slot(t.packet_column_append_text, packet_column_append_text);
    t.dfilter_setup = dfilter_setup;
    t.dfilter_teardown = dfilter_teardown;
    t.dstate = reinterpret_cast<abi::decode_state *>(&dstate);
    set_slot(t.proto_declare_protocol, proto_declare_protocol);
    set_slot(t.proto_declare_fields, proto_declare_fields);
    set_slot(t.proto_declare_subtrees, proto_declare_subtrees);
    set_slot(t.dispatch_table_add, dispatch_table_add);
    set_slot(t.heuristic_list_add, heuristic_list_add);
    set_slot(t.proto_item_make_subtree, proto_item_make_subtree);
    set_slot(t.proto_tree_add_item, plugin_add_item<FALSE>);
    set_slot(t.proto_tree_add_hidden_item, plugin_add_item<TRUE>);
    set_slot(t.proto_tree_add_protocol_labelled, proto_tree_add_protocol_labelled);
    set_slot(t.proto_tree_add_bytes_labelled, proto_tree_add_bytes_labelled);
    set_slot(t.proto_tree_add_time_labelled, proto_tree_add_time_labelled);
    set_slot(t.proto_tree_add_ipxnet_labelled, proto_tree_add_ipxnet_labelled);
    using ipv4_by_value = proto_node *(proto_node *, int, int, int, uint32_t, const char *, ...);
    set_slot(t.proto_tree_add_ipv4_labelled, static_cast<ipv4_by_value *>(proto_tree_add_ipv4_labelled));
    set_slot(t.proto_tree_add_ipv6_labelled, proto_tree_add_ipv6_labelled);
    set_slot(t.proto_tree_add_ether_labelled, proto_tree_add_ether_labelled);
    set_slot(t.proto_tree_add_string_labelled, proto_tree_add_string_labelled);
    set_slot(t.proto_tree_add_boolean_labelled, proto_tree_add_boolean_labelled);
    set_slot(t.proto_tree_add_uint_labelled, proto_tree_add_uint_labelled);
    set_slot(t.proto_tree_add_text, proto_tree_add_text);
    set_slot(t.proto_tree_add_empty_text, proto_tree_add_empty_text);
}

std::string status_path()
{
    char *path = util_user_file_path(status_file_name);
    std::string result = path ? path : "";
    g_free(path);
    return result;
}

bool is_plugin_file_name(const char *name)
{
    const char *dot = strrchr(name, '.');
    return dot && strcmp(dot, module_suffix) == 0;
}

// Another user could have put code there: accept only what this user or root owns and nobody
// else may write to.
bool safe_to_load(const char *path, const struct stat &st)
{
    bool owner_ok = st.st_uid == getuid() || st.st_uid == 0;
    bool others_write = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    if (owner_ok && !others_write)
        return true;
    fprintf(stderr,
            "orvandel: skipping plug-in %s %s: %s\n",
            S_ISDIR(st.st_mode) ? "directory" : "file",
            path,
            others_write ? "others may write to it" : "it belongs to another user");
    return false;
}

void release_filter(dfilter_program *filter)
{
    dfilter_release(filter);
}

bool compile_filter(const char *text, dfilter_program **program)
{
    *program = nullptr;
    return dfilter_build(text, program) == 0;
}

bool same_plugin(const plugin_entry *e, const char *file_name, const char *version)
{
    return strcmp(e->file_name, file_name) == 0 && strcmp(e->version, version) == 0;
}

void load_plugin(const char *directory, const char *name, FILE *status)
{
    std::string path = std::string(directory) + "/" + name;
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || !safe_to_load(path.c_str(), st))
        return;
    GModule *module = g_module_open(path.c_str(), G_MODULE_BIND_LOCAL);
    if (!module)
        return;
    gpointer version = nullptr, protocol = nullptr, filter_string = nullptr, dissector = nullptr;
    if (!g_module_symbol(module, "version", &version) || !g_module_symbol(module, "protocol", &protocol) ||
        !g_module_symbol(module, "filter_string", &filter_string) || !version || !protocol || !filter_string) {
        g_module_close(module);
        return;
    }
    dfilter_program *filter;
    if (!compile_filter(static_cast<const char *>(filter_string), &filter)) {
        g_module_close(module);
        return;
    }
    if (!g_module_symbol(module, "dissector", &dissector) || !dissector) {
        release_filter(filter);
        g_module_close(module);
        return;
    }
    const char *version_text = static_cast<const char *>(version);
    int err = plugins_add(module,
                          g_strdup(name),
                          version_text,
                          static_cast<const char *>(protocol),
                          static_cast<const char *>(filter_string),
                          filter,
                          reinterpret_cast<decoder_fn>(dissector));
    if (err == 0) {
        if (status) {
            plugins_read_status(name, version_text, module, static_cast<const char *>(filter_string), status);
            rewind(status);
        }
        return;
    }
    if (err == EEXIST)
        fprintf(stderr, "The plugin : %s, version %s\nwas found in multiple directories\n", name, version_text);
    else
        fprintf(stderr, "Memory allocation problem\nwhen processing plugin %s, version %s\n", name, version_text);
    release_filter(filter);
    g_module_close(module);
}

}  // namespace

std::vector<std::string> plugins_directories()
{
    std::vector<std::string> dirs;
    const char *installed = ORVANDEL_PLUGIN_DIR;
    dirs.push_back(installed);
    const char *local = "/usr/local/lib/orvandel/plugins/0.8";
    struct stat local_st, installed_st;
    if (strcmp(local, installed) != 0 && stat(local, &local_st) == 0) {
        bool same = stat(installed, &installed_st) == 0 && installed_st.st_dev == local_st.st_dev &&
                    installed_st.st_ino == local_st.st_ino;
        if (!same)
            dirs.push_back(local);
    }
    char *personal = util_user_file_path("plugins");
    if (personal)
        dirs.push_back(personal);
    g_free(personal);
    return dirs;
}

void plugins_init()
{
    if (plugin_entries)
        return;
    plugins_enabled_count = 0;
    fill_api_table();
    for (const std::string &dir : plugins_directories())
        plugins_scan_dir(dir.c_str());
}

void plugins_scan_dir(const char *directory)
{
    // Never load code from wherever the program happens to run.
    if (!directory || directory[0] != '/') {
        fprintf(stderr, "orvandel: skipping plug-in directory %s: not an absolute path\n", directory ? directory : "");
        return;
    }
    struct stat st;
    if (stat(directory, &st) != 0 || !S_ISDIR(st.st_mode))
        return;
    if (!safe_to_load(directory, st))
        return;
    DIR *dir = opendir(directory);
    if (!dir)
        return;
    std::string status_name = status_path();
    FILE *status = status_name.empty() ? nullptr : fopen(status_name.c_str(), "r");
    while (struct dirent *entry = readdir(dir)) {
        const char *name = entry->d_name;
        if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0 || !is_plugin_file_name(name))
            continue;
        load_plugin(directory, name, status);
    }
    closedir(dir);
    if (status)
        fclose(status);
}

int plugins_add(GModule *module, char *file_name, const char *version, const char *protocol, const char *filter_text,
                dfilter_program *filter, decoder_fn decoder)
{
    plugin_entry **tail = &plugin_entries;
    for (; *tail; tail = &(*tail)->next) {
        if (same_plugin(*tail, file_name, version)) {
            g_free(file_name);
            return EEXIST;
        }
    }
    auto *entry = g_new0(plugin_entry, 1);
    entry->module = module;
    entry->file_name = file_name;
    entry->version = version;
    entry->enabled = 0;
    entry->protocol = protocol;
    entry->filter_text = g_strdup(filter_text);
    entry->filter = filter;
    entry->decoder = decoder;
    entry->next = nullptr;
    *tail = entry;
    return 0;
}

plugin_entry *plugins_find(const char *file_name, const char *version)
{
    for (plugin_entry *e = plugin_entries; e; e = e->next) {
        if (same_plugin(e, file_name, version))
            return e;
    }
    return nullptr;
}

plugin_entry *plugins_enable(const char *file_name, const char *version)
{
    plugin_entry *e = plugins_find(file_name, version);
    if (e && !e->enabled) {
        e->enabled = 1;
        plugins_enabled_count++;
    }
    return e;
}

plugin_entry *plugins_disable(const char *file_name, const char *version)
{
    plugin_entry *e = plugins_find(file_name, version);
    if (e && e->enabled) {
        e->enabled = 0;
        plugins_enabled_count--;
    }
    return e;
}

int plugins_is_enabled(const char *file_name, const char *version)
{
    plugin_entry *e = plugins_find(file_name, version);
    return e ? e->enabled : 0;
}

int plugins_run_init(plugin_entry *entry)
{
    gpointer init = nullptr;
    if (!entry || !g_module_symbol(entry->module, "plugin_init", &init) || !init)
        return FALSE;
    // Registering the same fields twice would be fatal.
    if (!entry->initialised) {
        entry->initialised = 1;
        reinterpret_cast<abi::plugin_init_fn>(init)(&plugin_api_table);
    }
    return TRUE;
}

void plugins_set_filter(const char *file_name, const char *version, const char *filter_text, dfilter_program *filter)
{
    plugin_entry *e = plugins_find(file_name, version);
    if (!e)
        return;
    char *copy = g_strdup(filter_text ? filter_text : "");
    g_free(e->filter_text);
    e->filter_text = copy;
    if (e->filter != filter)
        release_filter(e->filter);
    e->filter = filter;
}

int plugins_save_status()
{
    std::string path = status_path();
    if (path.empty())
        return -1;
    util_make_user_dir();
    util_replacement replacement;
    FILE *f = util_replacement_open(&replacement, path.c_str());
    if (!f)
        return -1;
    for (plugin_entry *e = plugin_entries; e; e = e->next)
        fprintf(f, "%s %s %s\n%s\n", e->file_name, e->version, e->enabled ? "1" : "0", e->filter_text);
    return util_replacement_close(&replacement, f) == 0 ? 0 : -1;
}

void plugins_read_status(const char *file_name, const char *version, GModule *, const char *filter_text, FILE *status)
{
    if (!status)
        return;
    std::string key = std::string(file_name) + " " + version + " ";
    std::string line;
    while (util_read_line(status, line)) {
        // Name and version must match exactly: "x.so 1.0" is not the line of version "1.0.1".
        bool ours = line.size() == key.size() + 1 && line.compare(0, key.size(), key) == 0 &&
                    (line.back() == '1' || line.back() == '0');
        if (!ours) {
            if (!util_read_line(status, line))
                return;
            continue;
        }
        plugin_entry *entry = plugins_find(file_name, version);
        if (line.back() == '1') {
            plugins_enable(file_name, version);
            if (!plugins_run_init(entry))
                return;
        }
        std::string saved;
        if (!util_read_line(status, saved))
            return;
        if (!saved.empty() && saved.back() == '\r')
            saved.pop_back();
        if (saved == (filter_text ? filter_text : ""))
            return;
        dfilter_program *filter;
        if (compile_filter(saved.c_str(), &filter))
            plugins_set_filter(file_name, version, saved.c_str(), filter);
        return;
    }
}

decoder_fn plugins_payload_decoder(const char *protocol, proto_node *tree, const uint8_t *pd)
{
    if (plugins_enabled_count == 0 || !tree)
        return nullptr;
    // The filter sees the whole frame, as every other filter does, not the datagram dstate is
    // narrowed to (Ethernet padding lies past it).
    int frame_length = frame_bytes_current_length();
    uint32_t length = static_cast<uint32_t>(frame_length >= 0 ? frame_length : dstate.captured_length);
    for (plugin_entry *e = plugin_entries; e; e = e->next) {
        if (!e->enabled || strcmp(e->protocol, protocol) != 0 || !e->filter)
            continue;
        if (dfilter_matches(e->filter, tree, pd, length))
            return e->decoder;
    }
    return nullptr;
}
