// orvandel-pcap-floor: the floor of the load benchmark, a bare libpcap loop over every record of a file.
#include <pcap/pcap.h>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: orvandel-pcap-floor FILE\n");
        return 2;
    }
    char error[PCAP_ERRBUF_SIZE];
    pcap_t *p = pcap_open_offline(argv[1], error);
    if (!p) {
        fprintf(stderr, "orvandel-pcap-floor: %s\n", error);
        return 1;
    }
    pcap_pkthdr *header;
    const u_char *data;
    unsigned long frames = 0, bytes = 0;
    int status;
    // Touches every record's length and first byte, as any reader must.
    while ((status = pcap_next_ex(p, &header, &data)) == 1) {
        frames++;
        bytes += header->caplen + (header->caplen ? data[0] : 0u);
    }
    printf("%lu frames, %lu\n", frames, bytes);
    pcap_close(p);
    return status == PCAP_ERROR ? 1 : 0;
}
