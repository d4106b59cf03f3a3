#!/bin/bash
# Makes the test service's certificates into CERT_DIR (once; kept while the
# build folder lives):
#   ca.crt/ca.der        the test authority the harness trusts in the prefix
#   trusted.crt/.key     DNS:localhost, signed by the test authority
#   wrong_host.crt/.key  DNS:other-host.invalid, signed by the test authority
#   expired.crt/.key     DNS:localhost, signed by the test authority, out of date
#   untrusted_ca.crt/.key DNS:localhost, signed by an authority nobody trusts
set -euo pipefail
CERT_DIR="${1:?usage: make_certs.sh CERT_DIR}"
[ -f "$CERT_DIR/complete" ] && exit 0
rm -rf "$CERT_DIR"
mkdir -p "$CERT_DIR"
cd "$CERT_DIR"

server_ext() {
    printf 'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\nsubjectAltName=DNS:%s\n' "$1"
}

make_ca() {  # name subject
    openssl req -x509 -newkey rsa:2048 -nodes -keyout "$1.key" -out "$1.crt" -days 3650 \
        -subj "/CN=$2" -addext "basicConstraints=critical,CA:TRUE" \
        -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
}

make_server() {  # name ca host [startdate enddate]
    openssl req -newkey rsa:2048 -nodes -keyout "$1.key" -out "$1.csr" -subj "/CN=$3" 2>/dev/null
    server_ext "$3" >"$1.ext"
    if [ $# -ge 5 ]; then
        # Dates in the past need openssl ca, which keeps a small database.
        mkdir -p "db-$1"
        : >"db-$1/index.txt"
        echo 01 >"db-$1/serial"
        cat >"db-$1/ca.cnf" <<CNF
[ca]
default_ca = test
[test]
database = db-$1/index.txt
serial = db-$1/serial
new_certs_dir = db-$1
default_md = sha256
policy = anything
copy_extensions = none
[anything]
commonName = supplied
CNF
        openssl ca -batch -config "db-$1/ca.cnf" -cert "$2.crt" -keyfile "$2.key" -in "$1.csr" \
            -out "$1.crt" -startdate "$4" -enddate "$5" -extfile "$1.ext" -notext 2>/dev/null
    else
        openssl x509 -req -in "$1.csr" -CA "$2.crt" -CAkey "$2.key" -CAcreateserial -out "$1.crt" \
            -days 825 -sha256 -extfile "$1.ext" 2>/dev/null
    fi
}

make_ca ca "Tirvo Test Authority"
make_ca rogue_ca "Tirvo Rogue Authority"
make_server trusted ca localhost
make_server wrong_host ca other-host.invalid
make_server expired ca localhost 20200101000000Z 20210101000000Z
make_server untrusted_ca rogue_ca localhost
openssl x509 -in ca.crt -outform DER -out ca.der
touch complete
