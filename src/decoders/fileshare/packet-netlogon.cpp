// NETLOGON: the registration of the logon messages that SMB mailslots carry.
#include "decoder-entries.h"
#include "proto.h"
#include "value-text.h"

namespace {

int proto_netlogon = -1;
int ett_netlogon = 0;
int ett_netlogon_account_control = 0;

}  // namespace

void register_netlogon()
{
    static int *subtrees[] = {&ett_netlogon, &ett_netlogon_account_control};
    proto_netlogon = proto_declare_protocol("Microsoft Windows Logon Protocol", "netlogon");
    proto_declare_subtrees(subtrees, array_length(subtrees));
}
