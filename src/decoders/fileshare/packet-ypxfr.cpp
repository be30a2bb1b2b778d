// Yellow Pages Transfer (ONC RPC program 100069): its procedures by name, their arguments as data.
#include "decoder-entries.h"

namespace {

constexpr uint32_t YPXFR_PROGRAM = 100069;

int proto_ypxfr = -1;
int ett_ypxfr = 0;

const rpc_procedure_row ypxfr_version_1[] = {
    {0, "NULL", nullptr, nullptr},
    {1, "GETMAP", nullptr, nullptr},
    {0, nullptr, nullptr, nullptr},
};

}  // namespace

void register_ypxfr()
{
    proto_ypxfr = rpc_declare_program_protocol("Yellow Pages Transfer", "ypxfr", &ett_ypxfr);
}

void handoff_ypxfr()
{
    rpc_add_program(proto_ypxfr, YPXFR_PROGRAM, ett_ypxfr);
    rpc_add_procedures(YPXFR_PROGRAM, 1, ypxfr_version_1);
}
