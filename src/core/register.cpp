// The two registration lists in their designed order: the order fixes field ids, the order of
// init routines and the order of heuristic decoders within a list.
#include "registration.h"

#include "packet.h"
#include "registration-functions.h"

#define ENTRY(fn)                                                                                                      \
    {                                                                                                                  \
#fn, fn                                                                                                        \
    }

const registration_entry registration_list[] = {
    ENTRY(register_aarp),        ENTRY(register_afs),      ENTRY(register_arp),       ENTRY(register_ascend),
    ENTRY(register_ddp),         ENTRY(register_atm),      ENTRY(register_bgp),       ENTRY(register_bootp),
    ENTRY(register_bootparams),  ENTRY(register_stp),      ENTRY(register_cdp),       ENTRY(register_cgmp),
    ENTRY(register_clip),        ENTRY(register_data),     ENTRY(register_ddtp),      ENTRY(register_dns),
    ENTRY(register_esis),        ENTRY(register_eth),      ENTRY(register_ethertype), ENTRY(register_fddi),
    ENTRY(register_ftp),         ENTRY(register_giop),     ENTRY(register_gre),       ENTRY(register_h1),
    ENTRY(register_http),        ENTRY(register_icmpv6),   ENTRY(register_icp),       ENTRY(register_icq),
    ENTRY(register_imap),        ENTRY(register_igmp),     ENTRY(register_ip),        ENTRY(register_icmp),
    ENTRY(register_eigrp),       ENTRY(register_ipp),      ENTRY(register_ipsec),     ENTRY(register_ipv6),
    ENTRY(register_ipx),         ENTRY(register_irc),      ENTRY(register_isakmp),    ENTRY(register_isis),
    ENTRY(register_isis_hello),  ENTRY(register_isis_lsp), ENTRY(register_isis_csnp), ENTRY(register_isis_psnp),
    ENTRY(register_isl),         ENTRY(register_l2tp),     ENTRY(register_lapb),      ENTRY(register_lapd),
    ENTRY(register_ldap),        ENTRY(register_llc),      ENTRY(register_lpd),       ENTRY(register_mapi),
    ENTRY(register_mount),       ENTRY(register_mpls),     ENTRY(register_msproxy),   ENTRY(register_nbipx),
    ENTRY(register_nbns),        ENTRY(register_ncp),      ENTRY(register_nfs),       ENTRY(register_nlm),
    ENTRY(register_nntp),        ENTRY(register_ntp),      ENTRY(register_null),      ENTRY(register_osi),
    ENTRY(register_osi_options), ENTRY(register_ospf),     ENTRY(register_pim),       ENTRY(register_pop),
    ENTRY(register_portmap),     ENTRY(register_ppp),      ENTRY(register_mp),        ENTRY(register_pppoe),
    ENTRY(register_pptp),        ENTRY(register_q2931),    ENTRY(register_q931),      ENTRY(register_radius),
    ENTRY(register_raw),         ENTRY(register_rip),      ENTRY(register_ripng),     ENTRY(register_rlogin),
    ENTRY(register_rpc),         ENTRY(register_rsvp),     ENTRY(register_rtcp),      ENTRY(register_rtp),
    ENTRY(register_rtsp),        ENTRY(register_rx),       ENTRY(register_sdp),       ENTRY(register_smb),
    ENTRY(register_sna),         ENTRY(register_snmp),     ENTRY(register_socks),     ENTRY(register_srvloc),
    ENTRY(register_sscop),       ENTRY(register_stat),     ENTRY(register_tacacs),    ENTRY(register_tcp),
    ENTRY(register_telnet),      ENTRY(register_time),     ENTRY(register_tftp),      ENTRY(register_tr),
    ENTRY(register_trmac),       ENTRY(register_udp),      ENTRY(register_v120),      ENTRY(register_vines),
    ENTRY(register_vlan),        ENTRY(register_vtp),      ENTRY(register_wccp),      ENTRY(register_who),
    ENTRY(register_x25),         ENTRY(register_yhoo),     ENTRY(register_ypbind),    ENTRY(register_ypserv),
    ENTRY(register_ypxfr),       ENTRY(register_frame),    ENTRY(register_auto_rp),   ENTRY(register_clnp),
    ENTRY(register_cotp),        ENTRY(register_hsrp),     ENTRY(register_netbios),   ENTRY(register_sap),
    ENTRY(register_tns),         ENTRY(register_vrrp),
};
const int registration_list_length = static_cast<int>(sizeof registration_list / sizeof registration_list[0]);

const registration_entry handoff_list[] = {
    ENTRY(handoff_aarp),   ENTRY(handoff_arp),    ENTRY(handoff_ddp),        ENTRY(handoff_auto_rp),
    ENTRY(handoff_bgp),    ENTRY(handoff_bootp),  ENTRY(handoff_bootparams), ENTRY(handoff_stp),
    ENTRY(handoff_clnp),   ENTRY(handoff_ddtp),   ENTRY(handoff_dns),        ENTRY(handoff_esis),
    ENTRY(handoff_ftp),    ENTRY(handoff_giop),   ENTRY(handoff_gre),        ENTRY(handoff_h1),
    ENTRY(handoff_hsrp),   ENTRY(handoff_http),   ENTRY(handoff_icmpv6),     ENTRY(handoff_icp),
    ENTRY(handoff_icq),    ENTRY(handoff_imap),   ENTRY(handoff_igmp),       ENTRY(handoff_ip),
    ENTRY(handoff_icmp),   ENTRY(handoff_eigrp),  ENTRY(handoff_ipp),        ENTRY(handoff_ipsec),
    ENTRY(handoff_ipv6),   ENTRY(handoff_ipx),    ENTRY(handoff_irc),        ENTRY(handoff_isakmp),
    ENTRY(handoff_isis),   ENTRY(handoff_l2tp),   ENTRY(handoff_ldap),       ENTRY(handoff_lpd),
    ENTRY(handoff_mapi),   ENTRY(handoff_mount),  ENTRY(handoff_mpls),       ENTRY(handoff_msproxy),
    ENTRY(handoff_nbns),   ENTRY(handoff_ncp),    ENTRY(handoff_netbios),    ENTRY(handoff_nfs),
    ENTRY(handoff_nlm),    ENTRY(handoff_nntp),   ENTRY(handoff_ntp),        ENTRY(handoff_osi),
    ENTRY(handoff_ospf),   ENTRY(handoff_pim),    ENTRY(handoff_pop),        ENTRY(handoff_portmap),
    ENTRY(handoff_pppoe),  ENTRY(handoff_pptp),   ENTRY(handoff_radius),     ENTRY(handoff_rip),
    ENTRY(handoff_ripng),  ENTRY(handoff_rlogin), ENTRY(handoff_rsvp),       ENTRY(handoff_rtsp),
    ENTRY(handoff_rx),     ENTRY(handoff_sap),    ENTRY(handoff_sna),        ENTRY(handoff_snmp),
    ENTRY(handoff_socks),  ENTRY(handoff_srvloc), ENTRY(handoff_stat),       ENTRY(handoff_tacacs),
    ENTRY(handoff_tcp),    ENTRY(handoff_telnet), ENTRY(handoff_time),       ENTRY(handoff_tns),
    ENTRY(handoff_udp),    ENTRY(handoff_vines),  ENTRY(handoff_vlan),       ENTRY(handoff_vrrp),
    ENTRY(handoff_wccp),   ENTRY(handoff_who),    ENTRY(handoff_x25),        ENTRY(handoff_yhoo),
    ENTRY(handoff_ypbind), ENTRY(handoff_ypserv), ENTRY(handoff_ypxfr),
};
const int handoff_list_length = static_cast<int>(sizeof handoff_list / sizeof handoff_list[0]);

static void run_list(const registration_entry *list, int length)
{
    for (int i = 0; i < length; i++)
        list[i].fn();
}

void register_every_protocol()
{
    run_list(registration_list, registration_list_length);
}

void handoff_every_protocol()
{
    run_list(handoff_list, handoff_list_length);
}
