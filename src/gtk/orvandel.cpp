// The program's entry: hands the arguments to start-up.
#include "main.h"

int main(int argc, char *argv[])
{
    orvandel_main(argc, argv);
}
