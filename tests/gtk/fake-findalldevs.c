/* Stands in for libpcap's interface look-up (loaded with LD_PRELOAD): ORVTEST_FINDALLDEVS=fail makes
   the look-up fail, =empty finds no interface. */
#include <pcap/pcap.h>
#include <stdlib.h>
#include <string.h>

int pcap_findalldevs(pcap_if_t **devices, char *errbuf)
{
    const char *mode = getenv("ORVTEST_FINDALLDEVS");
    *devices = NULL;
    if (mode && strcmp(mode, "fail") == 0) {
        strcpy(errbuf, "fake look-up failure");
        return -1;
    }
    return 0;
}
