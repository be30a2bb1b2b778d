// Browser: the registration of the browser announcements and elections that SMB mailslots carry.
#include "decoder-entries.h"
#include "proto.h"
#include "value-text.h"

namespace {

int proto_browser = -1;
int ett_browser = 0;
int ett_browser_server_type = 0;
int ett_browser_election_criteria = 0;
int ett_browser_election_os = 0;
int ett_browser_election_desire = 0;

}  // namespace

void register_browser()
{
    static int *subtrees[] = {
        &ett_browser,
        &ett_browser_server_type,
        &ett_browser_election_criteria,
        &ett_browser_election_os,
        &ett_browser_election_desire,
    };
    proto_browser = proto_declare_protocol("Microsoft Windows Browser Protocol", "browser");
    proto_declare_subtrees(subtrees, array_length(subtrees));
}
