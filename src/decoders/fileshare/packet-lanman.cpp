// LANMAN: the registration of the remote API calls over the LANMAN pipe and mailslot.
#include "decoder-entries.h"
#include "packet-smb.h"
#include "proto.h"
#include "value-text.h"

namespace {

int proto_lanman = -1;
int ett_lanman = 0;
int ett_lanman_servers = 0;
int ett_lanman_server = 0;
int ett_lanman_shares = 0;
int ett_lanman_share = 0;
int ett_lanman_server_type = 0;

}  // namespace

int dissect_lanman(const uint8_t *, int, frame_data *, proto_node *, proto_node *, smb_command_context, int, int, int,
                   int, const char *, int, int, int, int)
{
    return 0;
}

int lanman_route_pipe(const uint8_t *, int, frame_data *, proto_node *, proto_node *, smb_command_context, int, int,
                      int, int, const char *, int, int, int, int)
{
    return 0;
}

void register_lanman()
{
    static int *subtrees[] = {
        &ett_lanman,
        &ett_lanman_servers,
        &ett_lanman_server,
        &ett_lanman_shares,
        &ett_lanman_share,
        &ett_lanman_server_type,
    };
    proto_lanman = proto_declare_protocol("Microsoft Windows Lanman Protocol", "lanman");
    proto_declare_subtrees(subtrees, array_length(subtrees));
}
