// The two registration lists in their designed order: the order fixes field ids, the order of
// init routines and the order of heuristic decoders within a list. A decoder not built yet is an
// optional (weak) reference whose address is null, and the lists skip it.
#include "registration.h"

#include "attributes.h"
#include "packet.h"

void register_aarp() ORV_WEAK;
void register_afs() ORV_WEAK;
void register_arp() ORV_WEAK;
void register_ascend() ORV_WEAK;
void register_ddp() ORV_WEAK;
void register_atm() ORV_WEAK;
void register_bgp() ORV_WEAK;
void register_bootp() ORV_WEAK;
void register_bootparams() ORV_WEAK;
void register_stp() ORV_WEAK;
void register_cdp() ORV_WEAK;
void register_cgmp() ORV_WEAK;
void register_clip() ORV_WEAK;
void register_ddtp() ORV_WEAK;
void register_dns() ORV_WEAK;
void register_esis() ORV_WEAK;
void register_eth() ORV_WEAK;
void register_ethertype() ORV_WEAK;
void register_fddi() ORV_WEAK;
void register_ftp() ORV_WEAK;
void register_giop() ORV_WEAK;
void register_gre() ORV_WEAK;
void register_h1() ORV_WEAK;
void register_http() ORV_WEAK;
void register_icmpv6() ORV_WEAK;
void register_icp() ORV_WEAK;
void register_icq() ORV_WEAK;
void register_imap() ORV_WEAK;
void register_igmp() ORV_WEAK;
void register_ip() ORV_WEAK;
void register_icmp() ORV_WEAK;
void register_eigrp() ORV_WEAK;
void register_ipp() ORV_WEAK;
void register_ipsec() ORV_WEAK;
void register_ipv6() ORV_WEAK;
void register_ipx() ORV_WEAK;
void register_irc() ORV_WEAK;
void register_isakmp() ORV_WEAK;
void register_isis() ORV_WEAK;
void register_isis_hello() ORV_WEAK;
void register_isis_lsp() ORV_WEAK;
void register_isis_csnp() ORV_WEAK;
void register_isis_psnp() ORV_WEAK;
void register_isl() ORV_WEAK;
void register_l2tp() ORV_WEAK;
void register_lapb() ORV_WEAK;
void register_lapd() ORV_WEAK;
void register_ldap() ORV_WEAK;
void register_llc() ORV_WEAK;
void register_lpd() ORV_WEAK;
void register_mapi() ORV_WEAK;
void register_mount() ORV_WEAK;
void register_mpls() ORV_WEAK;
void register_msproxy() ORV_WEAK;
void register_nbipx() ORV_WEAK;
void register_nbns() ORV_WEAK;
void register_ncp() ORV_WEAK;
void register_nfs() ORV_WEAK;
void register_nlm() ORV_WEAK;
void register_nntp() ORV_WEAK;
void register_ntp() ORV_WEAK;
void register_null() ORV_WEAK;
void register_osi() ORV_WEAK;
void register_osi_options() ORV_WEAK;
void register_ospf() ORV_WEAK;
void register_pim() ORV_WEAK;
void register_pop() ORV_WEAK;
void register_portmap() ORV_WEAK;
void register_ppp() ORV_WEAK;
void register_mp() ORV_WEAK;
void register_pppoe() ORV_WEAK;
void register_pptp() ORV_WEAK;
void register_q2931() ORV_WEAK;
void register_q931() ORV_WEAK;
void register_radius() ORV_WEAK;
void register_raw() ORV_WEAK;
void register_rip() ORV_WEAK;
void register_ripng() ORV_WEAK;
void register_rlogin() ORV_WEAK;
void register_rpc() ORV_WEAK;
void register_rsvp() ORV_WEAK;
void register_rtcp() ORV_WEAK;
void register_rtp() ORV_WEAK;
void register_rtsp() ORV_WEAK;
void register_rx() ORV_WEAK;
void register_sdp() ORV_WEAK;
void register_smb() ORV_WEAK;
void register_sna() ORV_WEAK;
void register_snmp() ORV_WEAK;
void register_socks() ORV_WEAK;
void register_srvloc() ORV_WEAK;
void register_sscop() ORV_WEAK;
void register_stat() ORV_WEAK;
void register_tacacs() ORV_WEAK;
void register_tcp() ORV_WEAK;
void register_telnet() ORV_WEAK;
void register_time() ORV_WEAK;
void register_tftp() ORV_WEAK;
void register_tr() ORV_WEAK;
void register_trmac() ORV_WEAK;
void register_udp() ORV_WEAK;
void register_v120() ORV_WEAK;
void register_vines() ORV_WEAK;
void register_vlan() ORV_WEAK;
void register_vtp() ORV_WEAK;
void register_wccp() ORV_WEAK;
void register_who() ORV_WEAK;
void register_x25() ORV_WEAK;
void register_yhoo() ORV_WEAK;
void register_ypbind() ORV_WEAK;
void register_ypserv() ORV_WEAK;
void register_ypxfr() ORV_WEAK;
void register_auto_rp() ORV_WEAK;
void register_clnp() ORV_WEAK;
void register_cotp() ORV_WEAK;
void register_hsrp() ORV_WEAK;
void register_netbios() ORV_WEAK;
void register_sap() ORV_WEAK;
void register_tns() ORV_WEAK;
void register_vrrp() ORV_WEAK;

void handoff_aarp() ORV_WEAK;
void handoff_arp() ORV_WEAK;
void handoff_ddp() ORV_WEAK;
void handoff_auto_rp() ORV_WEAK;
void handoff_bgp() ORV_WEAK;
void handoff_bootp() ORV_WEAK;
void handoff_bootparams() ORV_WEAK;
void handoff_stp() ORV_WEAK;
void handoff_clnp() ORV_WEAK;
void handoff_ddtp() ORV_WEAK;
void handoff_dns() ORV_WEAK;
void handoff_esis() ORV_WEAK;
void handoff_ftp() ORV_WEAK;
void handoff_giop() ORV_WEAK;
void handoff_gre() ORV_WEAK;
void handoff_h1() ORV_WEAK;
void handoff_hsrp() ORV_WEAK;
void handoff_http() ORV_WEAK;
void handoff_icmpv6() ORV_WEAK;
void handoff_icp() ORV_WEAK;
void handoff_icq() ORV_WEAK;
void handoff_imap() ORV_WEAK;
void handoff_igmp() ORV_WEAK;
void handoff_ip() ORV_WEAK;
void handoff_icmp() ORV_WEAK;
void handoff_eigrp() ORV_WEAK;
void handoff_ipp() ORV_WEAK;
void handoff_ipsec() ORV_WEAK;
void handoff_ipv6() ORV_WEAK;
void handoff_ipx() ORV_WEAK;
void handoff_irc() ORV_WEAK;
void handoff_isakmp() ORV_WEAK;
void handoff_isis() ORV_WEAK;
void handoff_l2tp() ORV_WEAK;
void handoff_ldap() ORV_WEAK;
void handoff_lpd() ORV_WEAK;
void handoff_mapi() ORV_WEAK;
void handoff_mount() ORV_WEAK;
void handoff_mpls() ORV_WEAK;
void handoff_msproxy() ORV_WEAK;
void handoff_nbns() ORV_WEAK;
void handoff_ncp() ORV_WEAK;
void handoff_netbios() ORV_WEAK;
void handoff_nfs() ORV_WEAK;
void handoff_nlm() ORV_WEAK;
void handoff_nntp() ORV_WEAK;
void handoff_ntp() ORV_WEAK;
void handoff_osi() ORV_WEAK;
void handoff_ospf() ORV_WEAK;
void handoff_pim() ORV_WEAK;
void handoff_pop() ORV_WEAK;
void handoff_portmap() ORV_WEAK;
void handoff_pppoe() ORV_WEAK;
void handoff_pptp() ORV_WEAK;
void handoff_radius() ORV_WEAK;
void handoff_rip() ORV_WEAK;
void handoff_ripng() ORV_WEAK;
void handoff_rlogin() ORV_WEAK;
void handoff_rsvp() ORV_WEAK;
void handoff_rtsp() ORV_WEAK;
void handoff_rx() ORV_WEAK;
void handoff_sap() ORV_WEAK;
void handoff_sna() ORV_WEAK;
void handoff_snmp() ORV_WEAK;
void handoff_socks() ORV_WEAK;
void handoff_srvloc() ORV_WEAK;
void handoff_stat() ORV_WEAK;
void handoff_tacacs() ORV_WEAK;
void handoff_tcp() ORV_WEAK;
void handoff_telnet() ORV_WEAK;
void handoff_time() ORV_WEAK;
void handoff_tns() ORV_WEAK;
void handoff_udp() ORV_WEAK;
void handoff_vines() ORV_WEAK;
void handoff_vlan() ORV_WEAK;
void handoff_vrrp() ORV_WEAK;
void handoff_wccp() ORV_WEAK;
void handoff_who() ORV_WEAK;
void handoff_x25() ORV_WEAK;
void handoff_yhoo() ORV_WEAK;
void handoff_ypbind() ORV_WEAK;
void handoff_ypserv() ORV_WEAK;
void handoff_ypxfr() ORV_WEAK;

#define ENTRY(fn) {#fn, fn}

const registration_entry registration_list[] = {
    ENTRY(register_aarp),
    ENTRY(register_afs),
    ENTRY(register_arp),
    ENTRY(register_ascend),
    ENTRY(register_ddp),
    ENTRY(register_atm),
    ENTRY(register_bgp),
    ENTRY(register_bootp),
    ENTRY(register_bootparams),
    ENTRY(register_stp),
    ENTRY(register_cdp),
    ENTRY(register_cgmp),
    ENTRY(register_clip),
    ENTRY(register_data),
    ENTRY(register_ddtp),
    ENTRY(register_dns),
    ENTRY(register_esis),
    ENTRY(register_eth),
    ENTRY(register_ethertype),
    ENTRY(register_fddi),
    ENTRY(register_ftp),
    ENTRY(register_giop),
    ENTRY(register_gre),
    ENTRY(register_h1),
    ENTRY(register_http),
    ENTRY(register_icmpv6),
    ENTRY(register_icp),
    ENTRY(register_icq),
    ENTRY(register_imap),
    ENTRY(register_igmp),
    ENTRY(register_ip),
    ENTRY(register_icmp),
    ENTRY(register_eigrp),
    ENTRY(register_ipp),
    ENTRY(register_ipsec),
    ENTRY(register_ipv6),
    ENTRY(register_ipx),
    ENTRY(register_irc),
    ENTRY(register_isakmp),
    ENTRY(register_isis),
    ENTRY(register_isis_hello),
    ENTRY(register_isis_lsp),
    ENTRY(register_isis_csnp),
    ENTRY(register_isis_psnp),
    ENTRY(register_isl),
    ENTRY(register_l2tp),
    ENTRY(register_lapb),
    ENTRY(register_lapd),
    ENTRY(register_ldap),
    ENTRY(register_llc),
    ENTRY(register_lpd),
    ENTRY(register_mapi),
    ENTRY(register_mount),
    ENTRY(register_mpls),
    ENTRY(register_msproxy),
    ENTRY(register_nbipx),
    ENTRY(register_nbns),
    ENTRY(register_ncp),
    ENTRY(register_nfs),
    ENTRY(register_nlm),
    ENTRY(register_nntp),
    ENTRY(register_ntp),
    ENTRY(register_null),
    ENTRY(register_osi),
    ENTRY(register_osi_options),
    ENTRY(register_ospf),
    ENTRY(register_pim),
    ENTRY(register_pop),
    ENTRY(register_portmap),
    ENTRY(register_ppp),
    ENTRY(register_mp),
    ENTRY(register_pppoe),
    ENTRY(register_pptp),
    ENTRY(register_q2931),
    ENTRY(register_q931),
    ENTRY(register_radius),
    ENTRY(register_raw),
    ENTRY(register_rip),
    ENTRY(register_ripng),
    ENTRY(register_rlogin),
    ENTRY(register_rpc),
    ENTRY(register_rsvp),
    ENTRY(register_rtcp),
    ENTRY(register_rtp),
    ENTRY(register_rtsp),
    ENTRY(register_rx),
    ENTRY(register_sdp),
    ENTRY(register_smb),
    ENTRY(register_sna),
    ENTRY(register_snmp),
    ENTRY(register_socks),
    ENTRY(register_srvloc),
    ENTRY(register_sscop),
    ENTRY(register_stat),
    ENTRY(register_tacacs),
    ENTRY(register_tcp),
    ENTRY(register_telnet),
    ENTRY(register_time),
    ENTRY(register_tftp),
    ENTRY(register_tr),
    ENTRY(register_trmac),
    ENTRY(register_udp),
    ENTRY(register_v120),
    ENTRY(register_vines),
    ENTRY(register_vlan),
    ENTRY(register_vtp),
    ENTRY(register_wccp),
    ENTRY(register_who),
    ENTRY(register_x25),
    ENTRY(register_yhoo),
    ENTRY(register_ypbind),
    ENTRY(register_ypserv),
    ENTRY(register_ypxfr),
    ENTRY(register_frame),
    ENTRY(register_auto_rp),
    ENTRY(register_clnp),
    ENTRY(register_cotp),
    ENTRY(register_hsrp),
    ENTRY(register_netbios),
    ENTRY(register_sap),
    ENTRY(register_tns),
    ENTRY(register_vrrp),
};
const int registration_list_length = static_cast<int>(sizeof registration_list / sizeof registration_list[0]);

const registration_entry handoff_list[] = {
    ENTRY(handoff_aarp),
    ENTRY(handoff_arp),
    ENTRY(handoff_ddp),
    ENTRY(handoff_auto_rp),
    ENTRY(handoff_bgp),
    ENTRY(handoff_bootp),
    ENTRY(handoff_bootparams),
    ENTRY(handoff_stp),
    ENTRY(handoff_clnp),
    ENTRY(handoff_ddtp),
    ENTRY(handoff_dns),
    ENTRY(handoff_esis),
    ENTRY(handoff_ftp),
    ENTRY(handoff_giop),
    ENTRY(handoff_gre),
    ENTRY(handoff_h1),
    ENTRY(handoff_hsrp),
    ENTRY(handoff_http),
    ENTRY(handoff_icmpv6),
    ENTRY(handoff_icp),
    ENTRY(handoff_icq),
    ENTRY(handoff_imap),
    ENTRY(handoff_igmp),
    ENTRY(handoff_ip),
    ENTRY(handoff_icmp),
    ENTRY(handoff_eigrp),
    ENTRY(handoff_ipp),
    ENTRY(handoff_ipsec),
    ENTRY(handoff_ipv6),
    ENTRY(handoff_ipx),
    ENTRY(handoff_irc),
    ENTRY(handoff_isakmp),
    ENTRY(handoff_isis),
    ENTRY(handoff_l2tp),
    ENTRY(handoff_ldap),
    ENTRY(handoff_lpd),
    ENTRY(handoff_mapi),
    ENTRY(handoff_mount),
    ENTRY(handoff_mpls),
    ENTRY(handoff_msproxy),
    ENTRY(handoff_nbns),
    ENTRY(handoff_ncp),
    ENTRY(handoff_netbios),
    ENTRY(handoff_nfs),
    ENTRY(handoff_nlm),
    ENTRY(handoff_nntp),
    ENTRY(handoff_ntp),
    ENTRY(handoff_osi),
    ENTRY(handoff_ospf),
    ENTRY(handoff_pim),
    ENTRY(handoff_pop),
    ENTRY(handoff_portmap),
    ENTRY(handoff_pppoe),
    ENTRY(handoff_pptp),
    ENTRY(handoff_radius),
    ENTRY(handoff_rip),
    ENTRY(handoff_ripng),
    ENTRY(handoff_rlogin),
    ENTRY(handoff_rsvp),
    ENTRY(handoff_rtsp),
    ENTRY(handoff_rx),
    ENTRY(handoff_sap),
    ENTRY(handoff_sna),
    ENTRY(handoff_snmp),
    ENTRY(handoff_socks),
    ENTRY(handoff_srvloc),
    ENTRY(handoff_stat),
    ENTRY(handoff_tacacs),
    ENTRY(handoff_tcp),
    ENTRY(handoff_telnet),
    ENTRY(handoff_time),
    ENTRY(handoff_tns),
    ENTRY(handoff_udp),
    ENTRY(handoff_vines),
    ENTRY(handoff_vlan),
    ENTRY(handoff_vrrp),
    ENTRY(handoff_wccp),
    ENTRY(handoff_who),
    ENTRY(handoff_x25),
    ENTRY(handoff_yhoo),
    ENTRY(handoff_ypbind),
    ENTRY(handoff_ypserv),
    ENTRY(handoff_ypxfr),
};
const int handoff_list_length = static_cast<int>(sizeof handoff_list / sizeof handoff_list[0]);

static void run_list(const registration_entry *list, int length)
{
    for (int i = 0; i < length; i++)
        if (list[i].fn)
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
