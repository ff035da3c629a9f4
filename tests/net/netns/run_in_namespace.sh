#!/usr/bin/env bash
# Runs the network layout tests inside a Linux network namespace of their own, one layout after
# another, with a Wine session of their own: a dedicated prefix whose wineserver and services are
# started inside the namespace (Wine's network queries answer from the namespace its server runs
# in). Needs root and iproute2's `ip`; where no namespace can be made the test is skipped (77).
# Nothing leaves the machine: the namespace has only veth pairs whose both ends it holds.
#   run_in_namespace.sh TEST_PROGRAM
# WINEPREFIX names the dedicated prefix, with Wine's settings in the environment.
set -uo pipefail
: "${WINEPREFIX:?}"
prefix="$WINEPREFIX"
program="$1"
ns="kmxnet-$$-$RANDOM"

if ! ip netns add "$ns" 2>/dev/null; then
    echo "SKIPPED: cannot create a network namespace (needs root and iproute2's ip)"
    exit 77
fi

in_ns() { ip netns exec "$ns" "$@"; }
finish() {
    in_ns wineserver -k </dev/null >/dev/null 2>&1
    ip netns del "$ns"
}
trap finish EXIT

ip -n "$ns" link set lo up
ip -n "$ns" link add va0 type veth peer name va1
ip -n "$ns" link add vb0 type veth peer name vb1

# layout NAME: addresses, links and routes for one group of tests, from a clean start.
layout() {
    for link in va0 va1 vb0 vb1; do
        ip -n "$ns" addr flush dev "$link"
        ip -n "$ns" link set "$link" up
    done
    ip -n "$ns" route flush table main
    case "$1" in
    two-networks)      # 192.168.1.10/24 + 10.0.0.5/8, everything else out through the /24
        ip -n "$ns" addr add 10.0.0.5/8 dev va0
        ip -n "$ns" addr add 192.168.1.10/24 dev vb0
        ip -n "$ns" route add default dev vb0 ;;
    routed-through-lan)  # one /24, and the default route through it
        ip -n "$ns" addr add 192.168.1.10/24 dev vb0
        ip -n "$ns" route add default dev vb0 ;;
    no-route)          # one /24 and no default route
        ip -n "$ns" addr add 192.168.1.10/24 dev vb0 ;;
    interface-down)    # 10.0.0.5/8 up with the default route, 192.168.1.10/24 on a link that is down
        ip -n "$ns" addr add 10.0.0.5/8 dev va0
        ip -n "$ns" addr add 192.168.1.10/24 dev vb0
        ip -n "$ns" route add default dev va0
        ip -n "$ns" link set vb0 down ;;
    tunnels)           # 10.0.0.5/8, and every tunnel device this kernel can make, up
        ip -n "$ns" addr add 10.0.0.5/8 dev va0
        ip -n "$ns" route add default dev va0
        for kind in sit gre ipip; do
            ip -n "$ns" link add "t$kind" type "$kind" local 10.0.0.5 remote 10.9.9.9 2>/dev/null &&
                ip -n "$ns" link set "t$kind" up
        done
        ip -n "$ns" tuntap add mode tun name ttun 2>/dev/null && ip -n "$ns" link set ttun up
        ip -n "$ns" -br link ;;
    many-interfaces)   # 20 IPv4 interfaces: 10.0.0.5/16, 192.168.1.10/24 with the default route,
                       # and 172.16.N.1/24 for N = 1..18 on the other ends and 8 more pairs
        ip -n "$ns" addr add 10.0.0.5/16 dev va0
        ip -n "$ns" addr add 192.168.1.10/24 dev vb0
        ip -n "$ns" addr add 172.16.1.1/24 dev va1
        ip -n "$ns" addr add 172.16.2.1/24 dev vb1
        for pair in 0 1 2 3 4 5 6 7; do
            ip -n "$ns" link add "vc$pair" type veth peer name "vd$pair"
            ip -n "$ns" addr add "172.16.$((pair * 2 + 3)).1/24" dev "vc$pair"
            ip -n "$ns" addr add "172.16.$((pair * 2 + 4)).1/24" dev "vd$pair"
            ip -n "$ns" link set "vc$pair" up
            ip -n "$ns" link set "vd$pair" up
        done
        ip -n "$ns" route add default dev vb0 ;;
    esac
}

# Any server of this prefix left from an interrupted run lives in another namespace.
wineserver -k </dev/null >/dev/null 2>&1
mkdir -p "$prefix"
in_ns wineserver -p </dev/null >/dev/null 2>&1
if [ ! -f "$prefix/system.reg" ]; then
    echo "creating Wine prefix $prefix"
    in_ns wine wineboot -i </dev/null >/dev/null 2>&1
else
    in_ns wine wineboot </dev/null >/dev/null 2>&1
fi

failed=0
for name in two-networks routed-through-lan no-route interface-down tunnels many-interfaces; do
    layout "$name"
    echo "=== layout $name"
    ip -n "$ns" -4 -br addr
    KMX_NET_LAYOUT="$name" in_ns wine "$program" --gtest_filter="Layout_${name//-/_}*" || failed=1
done
exit "$failed"
