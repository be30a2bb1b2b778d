// Mailslots: the registration of the mailslot writes that SMB transactions carry.
#include "decoder-entries.h"
#include "proto.h"
#include "value-text.h"

namespace {

int proto_mailslot = -1;
int ett_mailslot = 0;

}  // namespace

void register_mailslot()
{
    static int *subtrees[] = {&ett_mailslot};
    proto_mailslot = proto_declare_protocol("SMB MailSlot Protocol", "mailslot");
    proto_declare_subtrees(subtrees, array_length(subtrees));
}
