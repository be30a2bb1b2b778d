// The Network Lock Manager (ONC RPC program 100021): its procedures by name, their arguments as data.
#include "decoder-entries.h"

namespace {

constexpr uint32_t NLM_PROGRAM = 100021;

int proto_nlm = -1;
int ett_nlm = 0;

const rpc_procedure_row nlm_version_3[] = {
    {0, "NULL", nullptr, nullptr},         {1, "TEST", nullptr, nullptr},         {2, "LOCK", nullptr, nullptr},
    {3, "CANCEL", nullptr, nullptr},       {4, "UNLOCK", nullptr, nullptr},       {5, "GRANTED", nullptr, nullptr},
    {6, "TEST_MSG", nullptr, nullptr},     {7, "LOCK_MSG", nullptr, nullptr},     {8, "CANCEL_MSG", nullptr, nullptr},
    {9, "UNLOCK_MSG", nullptr, nullptr},   {10, "GRANTED_MSG", nullptr, nullptr}, {11, "TEST_RES", nullptr, nullptr},
    {12, "LOCK_RES", nullptr, nullptr},    {13, "CANCEL_RES", nullptr, nullptr},  {14, "UNLOCK_RES", nullptr, nullptr},
    {15, "GRANTED_RES", nullptr, nullptr}, {20, "SHARE", nullptr, nullptr},       {21, "UNSHARE", nullptr, nullptr},
    {22, "NM_LOCK", nullptr, nullptr},     {23, "FREE_ALL", nullptr, nullptr},    {0, nullptr, nullptr, nullptr},
};

}  // namespace

void register_nlm()
{
    proto_nlm = rpc_declare_program_protocol("Network Lock Manager Protocol", "nlm", &ett_nlm);
}

void handoff_nlm()
{
    rpc_add_program(proto_nlm, NLM_PROGRAM, ett_nlm);
    rpc_add_procedures(NLM_PROGRAM, 3, nlm_version_3);
}
