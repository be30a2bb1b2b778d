// The Status Service (ONC RPC program 100024): its procedures by name, their arguments as data.
#include "decoder-entries.h"

namespace {

constexpr uint32_t STAT_PROGRAM = 100024;

int proto_stat = -1;
int ett_stat = 0;

const rpc_procedure_row stat_version_1[] = {
    {0, "NULL", nullptr, nullptr},
    {1, "STAT", nullptr, nullptr},
    {2, "MON", nullptr, nullptr},
    {3, "UNMON", nullptr, nullptr},
    {4, "UNMON_ALL", nullptr, nullptr},
    {5, "SIMU_CRASH", nullptr, nullptr},
    {6, "NOTIFY", nullptr, nullptr},
    {0, nullptr, nullptr, nullptr},
};

}  // namespace

void register_stat()
{
    proto_stat = rpc_declare_program_protocol("Status Service", "stat", &ett_stat);
}

void handoff_stat()
{
    rpc_add_program(proto_stat, STAT_PROGRAM, ett_stat);
    rpc_add_procedures(STAT_PROGRAM, 1, stat_version_1);
}
