#!/usr/bin/env bash
# Builds Parlotex and starts it, with a local IRC server on 127.0.0.1:6667 (plain) and 6697
# (TLS, with a certificate of its own made on the first start) while it runs.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" --target parlotex -j"$(nproc)"

# A first set of settings for the local server, so the first start needs no typing.
config="$root/build/ConfigIRC.cfg"
if [ ! -e "$config" ]; then
    printf 'localhost\r\n6667\r\ncharlador\r\nSoyYo\r\nMi Nombre Completo\r\n' >"$config"
    printf 'localhost\r\n' >"$root/build/Servidores.cfg"
    printf 'parlotex\r\n' >"$root/build/Canales.cfg"
fi

server_pid=""
work="$(mktemp -d)"
cleanup() {
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# The local server's own certificate, made once and kept in build/ with the settings: the first
# encrypted connection asks about it, and trusting it pins it for the later ones.
certificate="$root/build/servidor-local.pem"
key="$root/build/servidor-local.key"
if [ ! -e "$certificate" ] || [ ! -e "$key" ]; then
    openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 3650 \
        -subj "/CN=localhost" -addext "subjectAltName=DNS:localhost,IP:127.0.0.1" \
        -keyout "$key" -out "$certificate" 2>/dev/null
fi

if (exec 3<>/dev/tcp/127.0.0.1/6667) 2>/dev/null; then
    echo "An IRC server already listens on 127.0.0.1:6667; Parlotex will use it."
else
    cat >"$work/ngircd.conf" <<CONF
[Global]
Name = irc.parlotex.local
Info = Parlotex local server
Listen = 127.0.0.1
Ports = 6667
MotdPhrase = "Bienvenido a Parlotex"
[Limits]
# ngircd drops a connection that is still unregistered after PongTimeout seconds (20 by
# default; it has no setting of its own for that); ten minutes leave time to register by hand.
PongTimeout = 600
[Options]
PAM = no
DNS = no
Ident = no
# A user mode set at registration makes the server confirm it with a MODE line, which
# opens the channel chooser by itself.
DefaultUserModes = i
[SSL]
CertFile = $work/servidor-local.pem
KeyFile = $work/servidor-local.key
Ports = 6697
CONF
    # The server reads its key after dropping its privileges: a readable copy in the work folder.
    cp "$certificate" "$key" "$work/"
    chmod a+r "$work/servidor-local.pem" "$work/servidor-local.key"
    chmod a+rx "$work"
    /usr/sbin/ngircd -n -f "$work/ngircd.conf" >"$work/ngircd.log" 2>&1 &
    server_pid=$!
    for _ in $(seq 50); do
        (exec 3<>/dev/tcp/127.0.0.1/6667) 2>/dev/null && break
        sleep 0.1
    done
fi

"$root/build/parlotex"
