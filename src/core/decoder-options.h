// Settings of the decoders that start-up and the dialogs change: they live in the core, so the user
// interface sets them without reaching into a decoder.
#pragma once

// Shows the second IPv4 header byte as the DS field (set, the default) or as the old type of service.
extern int ip_show_dscp;
