// A network namespace of the test's own, for live captures: made with "ip netns add", loopback up,
// entered by the calling thread (and every process it starts), deleted when left.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

class test_netns {
public:
    test_netns() = default;
    test_netns(const test_netns &) = delete;
    test_netns &operator=(const test_netns &) = delete;
    ~test_netns() { leave(); }

    // "" when the namespace is made and entered; else why not, for the skip message.
    std::string enter()
    {
        if (geteuid() != 0)
            return "live-capture tests need root (they make a network namespace with \"ip netns add\")";
        static int serial = 0;
        name_ = "orvtest-" + std::to_string(getpid()) + "-" + std::to_string(serial++);
        if (!ip("netns add " + name_))
            return "\"ip netns add " + name_ + "\" failed";
        made_ = true;
        if (!ip("-n " + name_ + " link set lo up"))
            return "the namespace's loopback could not be brought up";
        home_fd_ = open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
        int ns_fd = open(("/run/netns/" + name_).c_str(), O_RDONLY | O_CLOEXEC);
        bool entered = home_fd_ >= 0 && ns_fd >= 0 && setns(ns_fd, CLONE_NEWNET) == 0;
        if (ns_fd >= 0)
            close(ns_fd);
        if (!entered)
            return "the namespace could not be entered";
        return "";
    }

    void leave()
    {
        if (home_fd_ >= 0) {
            setns(home_fd_, CLONE_NEWNET);
            close(home_fd_);
            home_fd_ = -1;
        }
        if (made_) {
            ip("netns del " + name_);
            made_ = false;
        }
    }

    bool entered() const { return home_fd_ >= 0; }

    // Runs "ip -n <namespace> <args>": TRUE when it succeeded.
    bool ip_in(const std::string &args) { return ip("-n " + name_ + " " + args); }

private:
    static bool ip(const std::string &args)
    {
        std::string command = "ip " + args + " >/dev/null 2>&1";
        return std::system(command.c_str()) == 0;
    }

    std::string name_;
    int home_fd_ = -1;
    bool made_ = false;
};

// Traffic to 127.0.0.1 only, from inside the namespace.
inline sockaddr_in test_loopback_address(uint16_t port)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return to;
}

// One UDP datagram: one frame on the loopback.
inline bool test_send_udp(uint16_t port, size_t payload_length)
{
    int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return false;
    std::vector<char> payload(payload_length, 'u');
    sockaddr_in to = test_loopback_address(port);
    bool sent = sendto(s, payload.data(), payload.size(), 0, reinterpret_cast<sockaddr *>(&to), sizeof to) ==
                static_cast<ssize_t>(payload.size());
    close(s);
    return sent;
}

// A TCP connection attempt to a port nobody listens on: two frames, the SYN and the reset.
inline bool test_send_tcp_syn(uint16_t port)
{
    int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return false;
    sockaddr_in to = test_loopback_address(port);
    int result = connect(s, reinterpret_cast<sockaddr *>(&to), sizeof to);
    close(s);
    return result != 0;
}

// A bound UDP socket, so that datagrams to its port are taken instead of answered with an ICMP
// port-unreachable frame.
class test_udp_sink {
public:
    explicit test_udp_sink(uint16_t port)
    {
        fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in at = test_loopback_address(port);
        if (fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr *>(&at), sizeof at) != 0) {
            close(fd_);
            fd_ = -1;
        }
    }
    test_udp_sink(const test_udp_sink &) = delete;
    test_udp_sink &operator=(const test_udp_sink &) = delete;
    ~test_udp_sink()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    bool ok() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};
