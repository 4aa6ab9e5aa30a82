"""The test CA and its certificates, made fresh by openssl at each start (EC P-256, valid
for two days), all in one folder as NAME.crt and NAME.key:
    ca, other-ca    two CAs; only ca is ever trusted by the tests
    intermediate    an intermediate CA under ca
    good            a leaf of ca for DNS:localhost, IP:127.0.0.1, IP:127.0.0.2 and IP:::1
    expired         the same, valid for one day of 2020
    wrongname       a leaf of ca for DNS:wrong.example alone
    otherca         a leaf of other-ca
    unchained       a leaf of intermediate; chained is that leaf followed by intermediate
    selfsigned      a self-signed certificate for the names of good
A set that needs only some of them makes those alone (make's names), which is quicker."""
import base64
import hashlib
import shutil
import subprocess
from pathlib import Path

from .process import ServerError

NAMES = "DNS:localhost,IP:127.0.0.1,IP:127.0.0.2,IP:::1"
EC = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes"]
CA_USAGE = "keyUsage=critical,keyCertSign,cRLSign"


def _leaf_extensions(names):
    return ("basicConstraints=critical,CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=serverAuth\n"
            f"subjectKeyIdentifier=hash\nauthorityKeyIdentifier=keyid\nsubjectAltName={names}\n")


def _der_item(data, at):
    """The tag, the content's start and the end of the DER item at AT."""
    tag, length, at = data[at], data[at + 1], at + 2
    if length & 0x80:
        count = length & 0x7F
        length, at = int.from_bytes(data[at:at + count], "big"), at + count
    return tag, at, at + length


def _has_short_ecdsa_integer(pem):
    """Whether the certificate's signature has an r or s below 2^248 (a P-256 signature)."""
    body = pem.split(b"-----BEGIN CERTIFICATE-----")[1].split(b"-----END CERTIFICATE-----")[0]
    der = base64.b64decode(body)
    _, at, _ = _der_item(der, 0)          # Certificate ::= SEQUENCE {
    _, _, at = _der_item(der, at)         #   tbsCertificate,
    _, _, at = _der_item(der, at)         #   signatureAlgorithm,
    _, bits, _ = _der_item(der, at)       #   signatureValue BIT STRING }
    _, at, _ = _der_item(der, bits + 1)   # past the unused-bits byte: SEQUENCE { r, s }
    for _ in range(2):
        _, start, end = _der_item(der, at)
        if len(der[start:end].lstrip(b"\0")) < 32:
            return True
        at = end
    return False


class Certificates:
    def __init__(self, folder):
        self.folder = Path(folder)

    def __getitem__(self, name):
        """NAME's path without its extension, as the servers' descriptions take it."""
        return self.folder / name

    def fingerprint(self, name):
        """The SHA-256 fingerprint of NAME.crt, as "openssl x509 -fingerprint" writes it."""
        pem = (self.folder / f"{name}.crt").read_text()
        body = pem.split("-----BEGIN CERTIFICATE-----")[1].split("-----END CERTIFICATE-----")[0]
        digest = hashlib.sha256(base64.b64decode(body)).hexdigest().upper()
        return ":".join(digest[i:i + 2] for i in range(0, len(digest), 2))

    def make(self, log, names=None):
        """Makes the certificates named (all by default; ca always)."""
        # Wine's crypt32 refuses an ECDSA signature whose r or s is shorter than the curve's
        # 32 bytes (about one signature in 128), so such a set is made again.
        for _ in range(20):
            self._make_once(log, names)
            if not any(_has_short_ecdsa_integer(path.read_bytes()) for path in self.folder.glob("*.crt")
                       if path.name != "chained.crt"):
                return self
        raise ServerError("openssl kept making ECDSA signatures with short integers")

    def _make_once(self, log, names):
        shutil.rmtree(self.folder, ignore_errors=True)
        self.folder.mkdir(parents=True)
        (self.folder / "leaf.ext").write_text(_leaf_extensions(NAMES))
        (self.folder / "wrong.ext").write_text(_leaf_extensions("DNS:wrong.example"))
        (self.folder / "intermediate.ext").write_text(
            "basicConstraints=critical,CA:TRUE,pathlen:0\nkeyUsage=critical,keyCertSign,cRLSign\n"
            "subjectKeyIdentifier=hash\nauthorityKeyIdentifier=keyid\n")
        # Only "openssl ca" takes a start date in the past.
        (self.folder / "ca.cnf").write_text(
            "[ca]\ndefault_ca=c\n[c]\ndatabase=index.txt\nserial=serial\nnew_certs_dir=.\ndefault_md=sha256\n"
            "policy=p\n[p]\ncommonName=supplied\n")
        (self.folder / "index.txt").write_text("")
        (self.folder / "serial").write_text("03\n")

        def sign(name, ca, serial, extensions):
            return ["x509", "-req", "-in", f"{name}.csr", "-CA", f"{ca}.crt", "-CAkey", f"{ca}.key",
                    "-set_serial", str(serial), "-days", "2", "-extfile", extensions, "-out", f"{name}.crt"]

        # In three waves, each of steps that need only what the waves before made.
        keys = [
            ["req", "-x509", *EC, "-keyout", "ca.key", "-out", "ca.crt", "-days", "2", "-subj", "/CN=Quillbox Test CA",
             "-addext", CA_USAGE],
            ["req", "-x509", *EC, "-keyout", "other-ca.key", "-out", "other-ca.crt", "-days", "2",
             "-subj", "/CN=Quillbox Other CA", "-addext", CA_USAGE],
            ["req", "-new", *EC, "-keyout", "intermediate.key", "-out", "intermediate.csr",
             "-subj", "/CN=Quillbox Test Intermediate CA"],
            *(["req", "-new", *EC, "-keyout", f"{name}.key", "-out", f"{name}.csr", "-subj", "/CN=localhost"]
              for name in ("good", "expired", "wrongname", "otherca", "unchained")),
            ["req", "-x509", *EC, "-keyout", "selfsigned.key", "-out", "selfsigned.crt", "-days", "2",
             "-subj", "/CN=localhost", "-addext", f"subjectAltName={NAMES}"],
        ]
        signatures = [
            sign("good", "ca", 1, "leaf.ext"),
            sign("wrongname", "ca", 2, "wrong.ext"),
            sign("otherca", "other-ca", 4, "leaf.ext"),
            sign("intermediate", "ca", 5, "intermediate.ext"),
            ["ca", "-batch", "-notext", "-config", "ca.cnf", "-cert", "ca.crt", "-keyfile", "ca.key", "-in", "expired.csr",
             "-out", "expired.crt", "-startdate", "20200101000000Z", "-enddate", "20200102000000Z", "-extfile", "leaf.ext"],
        ]
        waves = [keys, signatures, [sign("unchained", "intermediate", 6, "leaf.ext")]]
        if names is not None:
            # Each step makes the certificate or key named after its -out or -keyout.
            wanted = {"ca", *names}

            def makes(step):
                for option in ("-out", "-keyout"):
                    if option in step and step[step.index(option) + 1].split(".")[0] in wanted:
                        return True
                return False
            waves = [[step for step in wave if makes(step)] for wave in waves]
        with open(log, "ab") as errors:
            for wave in waves:
                running = [(step, subprocess.Popen(["openssl", *step], cwd=self.folder, stdin=subprocess.DEVNULL,
                                                   stdout=subprocess.DEVNULL, stderr=errors)) for step in wave]
                for step, openssl in running:
                    if openssl.wait() != 0:
                        raise ServerError(f"openssl {' '.join(step)} failed; see {log}")
        if names is None:
            shutil.copy(self.folder / "unchained.key", self.folder / "chained.key")
            (self.folder / "chained.crt").write_bytes((self.folder / "unchained.crt").read_bytes() +
                                                      (self.folder / "intermediate.crt").read_bytes())
        for path in list(self.folder.glob("*.crt")) + list(self.folder.glob("*.key")):
            path.chmod(0o644)
