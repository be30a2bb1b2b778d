// Decoder plug-ins: loading them from the plug-in directories, their list, the status file, and the
// table of core entry points they are given.
#pragma once

#include <gmodule.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "dispatch.h"

// The C interface plug-ins are built against, kept apart from the core's own declarations.
namespace plugin_abi {
#define ORVANDEL_PLUGIN_NO_EXPORTS
#include "plugin-api.h"
#undef ORVANDEL_PLUGIN_NO_EXPORTS
}  // namespace plugin_abi

struct dfilter_program;

// One loaded plug-in, chained in load order from plugin_entries.
struct plugin_entry {
    GModule *module;      // open for the rest of the run
    char *file_name;      // without directory (owned)
    const char *version;  // the library's "version"
    int enabled;
    const char *protocol;     // the library's "protocol": "tcp" or "udp"
    char *filter_text;        // the filter in force (owned)
    dfilter_program *filter;  // compiled from filter_text (owned); null matches nothing
    decoder_fn decoder;       // the library's "dissector"
    plugin_entry *next;
    int initialised;  // its plugin_init has run; it never runs twice
};

extern plugin_entry *plugin_entries;
extern unsigned plugins_enabled_count;
// The 28 core entry points, filled by plugins_init; plug-ins receive its address.
extern plugin_abi::plugin_api_table plugin_api_table;

// Loads the plug-ins of every plug-in directory once (see plugins_directories).
void plugins_init();
// The directories plugins_init scans, in order: the installed one, /usr/local/lib/orvandel/plugins/0.8
// (unless it is the same directory or missing) and $HOME/.orvandel/plugins.
std::vector<std::string> plugins_directories();
// Loads every "*.so" of one directory. Relative directories, and directories or files writable by
// others or owned by another user, are skipped with a warning on standard error.
void plugins_scan_dir(const char *directory);

// 0, or EEXIST when a plug-in of that file name and version is loaded already. Takes over file_name.
int plugins_add(GModule *module, char *file_name, const char *version, const char *protocol, const char *filter_text,
                dfilter_program *filter, decoder_fn decoder);
plugin_entry *plugins_find(const char *file_name, const char *version);
// Enabling an enabled plug-in, or disabling a disabled one, changes nothing.
plugin_entry *plugins_enable(const char *file_name, const char *version);
plugin_entry *plugins_disable(const char *file_name, const char *version);
int plugins_is_enabled(const char *file_name, const char *version);
// Runs the plug-in's plugin_init with plugin_api_table the first time only: FALSE when it has none.
int plugins_run_init(plugin_entry *entry);
// Replaces the filter text (copied) and takes over the compiled filter, releasing the old one.
void plugins_set_filter(const char *file_name, const char *version, const char *filter_text, dfilter_program *filter);
// Writes ~/.orvandel/plugins.status: 0, or -1 when it cannot be written.
int plugins_save_status();
// Applies the status file's lines for one plug-in (exact file name and version).
void plugins_read_status(const char *file_name, const char *version, GModule *module, const char *filter_text,
                         FILE *status);

// For the TCP and UDP payload hand-offs: the decoder of the first enabled plug-in of the transport
// ("tcp" or "udp") whose filter matches the packet decoded so far into tree; null without one.
decoder_fn plugins_payload_decoder(const char *protocol, proto_node *tree, const uint8_t *pd);
