/* A plug-in without its "dissector" export, which the loader must pass over. */
#include "plugin-api.h"

const char version[] = "0.1";
const char protocol[] = "udp";
const char filter_string[] = "frame";
