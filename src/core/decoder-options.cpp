// The decoders' settings.
#include "decoder-options.h"

int ip_show_dscp = 1;
