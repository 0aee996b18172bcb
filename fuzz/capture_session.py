# Records what one raw client receives from ngircd in a scripted session: the sample inputs
# that the fuzzing starts from.
# Usage: python3 fuzz/capture_session.py PORT SCRATCH_DIR OUTPUT
import os
import socket
import subprocess
import sys
import time

port, scratch, output = int(sys.argv[1]), sys.argv[2], sys.argv[3]
config = os.path.join(scratch, "ngircd.conf")
with open(config, "w") as file:
    file.write(f"""[Global]
Name = irc.parlotex.test
Info = Parlotex test
Listen = 127.0.0.1
Ports = {port}
MotdPhrase = "Hola"
[Limits]
PingTimeout = 4
PongTimeout = 20
MaxConnectionsIP = 0
MaxJoins = 0
[Options]
PAM = no
DNS = no
Ident = no
""")
# The server drops its privileges after reading the configuration.
os.chmod(scratch, 0o755)
server = subprocess.Popen(["/usr/sbin/ngircd", "-n", "-f", config],
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
time.sleep(1.0)
recorded = bytearray()


def connect(nick):
    peer = socket.create_connection(("127.0.0.1", port))
    peer.settimeout(0.2)
    peer.sendall(f"NICK {nick}\r\nUSER {nick} 0 * :{nick}\r\n".encode())
    return peer


def drain(peer, record, seconds=0.5):
    """Reads for a while, answering PINGs; what the recorded client gets is kept."""
    end = time.time() + seconds
    while time.time() < end:
        try:
            data = peer.recv(65536)
        except socket.timeout:
            continue
        if not data:
            return
        if record:
            recorded.extend(data)
        for line in data.split(b"\r\n"):
            if line.startswith(b"PING "):
                try:
                    peer.sendall(b"PONG " + line[5:] + b"\r\n")
                except OSError:
                    pass


me = connect("pepe")
drain(me, True, 1.0)
crowd = []
for i in range(40):
    peer = connect(f"Nick{i:02d}")
    peer.sendall(b"JOIN #canal\r\n")
    crowd.append(peer)
for peer in crowd:
    drain(peer, False, 0.05)
bob = connect("Bob")
drain(bob, False, 0.5)
bob.sendall(b"JOIN #canal\r\n")
drain(bob, False, 0.3)
me.sendall(b"JOIN #canal\r\n")
drain(me, True, 1.0)
for line, peer in [(b"PRIVMSG pepe :en privado", bob), (b"MODE #canal +o pepe", crowd[0]),
                   (b"NICK Roberto", bob), (b"PART #canal :adios", bob),
                   (b"JOIN #canal", bob), (b"PRIVMSG pepe :otra vez", bob),
                   (b"QUIT :me voy", bob)]:
    peer.sendall(line + b"\r\n")
    drain(me, True, 0.5)
for i in range(30):
    crowd[5 + i % 3].sendall(f"PRIVMSG #canal :hola {i} JOIN PART QUIT\r\n".encode())
drain(me, True, 2.0)
crowd[0].sendall(b"NICK ana\r\n")
crowd[1].sendall(b"QUIT :fin\r\n")
drain(me, True, 5)  # long enough for the server to ping the recorded client
for peer in crowd[2:]:
    peer.close()
drain(me, True, 0.5)
try:
    me.sendall(b"QUIT :hasta luego\r\n")
    drain(me, True, 0.5)
except OSError:
    pass
server.terminate()
server.wait()
with open(output, "wb") as file:
    file.write(recorded)
print(len(recorded), "bytes recorded")
