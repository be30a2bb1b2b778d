// Yellow Pages Bind (ONC RPC program 100007): its procedures by name, their arguments as data.
#include "decoder-entries.h"

namespace {

constexpr uint32_t YPBIND_PROGRAM = 100007;

int proto_ypbind = -1;
int ett_ypbind = 0;

// Versions 1 and 2 have the same procedures.
const rpc_procedure_row ypbind_procedures[] = {
    {0, "NULL", nullptr, nullptr},
    {1, "DOMAIN", nullptr, nullptr},
    {2, "SETDOMAIN", nullptr, nullptr},
    {0, nullptr, nullptr, nullptr},
};

}  // namespace

void register_ypbind()
{
    proto_ypbind = rpc_declare_program_protocol("Yellow Pages Bind", "ypbind", &ett_ypbind);
}

void handoff_ypbind()
{
    rpc_add_program(proto_ypbind, YPBIND_PROGRAM, ett_ypbind);
    rpc_add_procedures(YPBIND_PROGRAM, 1, ypbind_procedures);
    rpc_add_procedures(YPBIND_PROGRAM, 2, ypbind_procedures);
}
