// Program start-up: the capture-child test of the program's name and the "-G" registry dump.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "packet.h"
#include "proto.h"
#include "util.h"

int capture_child_mode = FALSE;

int main(int argc, char *argv[])
{
    const char *program_path = argv[0] ? argv[0] : "orvandel";
    capture_child_mode = std::strcmp(util_base_name(program_path), "orvandel-capture") == 0;

    // The registry dump needs no display and reads nothing else.
    if (argc >= 2 && std::strcmp(argv[1], "-G") == 0) {
        packet_startup();
        proto_dump_registry();
        std::fflush(stdout);
        std::exit(0);
    }

    int save_file_fd = -1;
    int opt;
    opterr = 0;
    while ((opt = getopt(argc, argv, "b:B:c:Df:hi:km:nP:Qr:R:Ss:t:T:w:W:v")) != -1) {
        if (opt == 'W')
            save_file_fd = std::atoi(optarg);
    }
    if (capture_child_mode && save_file_fd == -1) {
        std::fprintf(stderr, "%s: \"-W\" flag not specified\n", "orvandel-capture");
        std::exit(1);
    }
    std::fprintf(stderr, "%s: only the registry dump (-G) works in this build; the main window is not built yet\n",
                 capture_child_mode ? "orvandel-capture" : "orvandel");
    return 1;
}
