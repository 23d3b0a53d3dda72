/*
 * Creates a small certificate chain with OpenSSL and stores it as PEM files: a self-signed CA, and
 * a server certificate signed with the CA's key. EnsureLocalCa returns early when the CA
 * certificate, server certificate and server key all exist; otherwise it builds both certificates
 * in memory and only then writes the files. Each certificate gets its key, names and extensions
 * before it is signed, because the signature covers them all. Failed steps checked by Require end
 * the run with an exception.
 */
#include "LocalCa.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>

namespace pwserver {

namespace {

using KeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using CertPtr = std::unique_ptr<X509, decltype(&X509_free)>;

void Require(bool ok, const char* step) {
    if (!ok) throw std::runtime_error(std::string("certificate: ") + step + " failed");
}

KeyPtr NewKey() {
    KeyPtr key(EVP_EC_gen("P-256"), EVP_PKEY_free);
    Require(key != nullptr, "key generation");
    return key;
}

// The context supplies the subject and issuer certificates from which OpenSSL works out values
// such as "hash" and "keyid". The subject's public key must therefore already be set, and the
// issuer needs its own key identifier before a certificate under it asks for "keyid:always".
void AddExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    Require(ext != nullptr, "certificate extension");
    X509_add_ext(cert, ext, -1);
    // X509_add_ext stores a copy, so this one is still ours to free.
    X509_EXTENSION_free(ext);
}

CertPtr NewCert(EVP_PKEY* key, const std::string& commonName, long days) {
    CertPtr cert(X509_new(), X509_free);
    Require(cert != nullptr, "certificate allocation");
    // The version field counts from zero, so 2 means X.509 v3, which extensions require.
    X509_set_version(cert.get(), 2);
    unsigned char serial[16];
    Require(RAND_bytes(serial, sizeof serial) == 1, "serial number");
    // Clearing the top bit keeps the serial below 2^127, so it is positive and fits 16 bytes in
    // DER without a leading zero byte.
    serial[0] &= 0x7f;
    BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get()));
    BN_free(bn);
    // Starting an hour in the past lets a client whose clock runs slightly behind accept a new
    // certificate.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), days * 24 * 3600);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>("Puzzlewick local"),
                               -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(commonName.c_str()),
                               -1, -1, 0);
    return cert;
}

// The content goes to a temporary file beside the target and is renamed over it only after a
// successful close, so a failed write leaves any earlier file at path as it was.
void WritePem(const std::string& path, bool secret, const std::function<int(FILE*)>& write) {
    std::string temp = path + ".tmp";
    // A key is never readable by others, not even for a moment before a chmod.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, secret ? 0600 : 0644);
    FILE* file = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
    // fdopen takes over the descriptor only when it succeeds; after a failure it must be closed
    // here.
    if (!file && fd >= 0) ::close(fd);
    Require(file != nullptr, ("writing " + path).c_str());
    bool ok = write(file) == 1;
    // fclose comes first in the condition so that the file is closed even when the write failed.
    // Buffered data may reach the disk only now, so its result counts too.
    ok = std::fclose(file) == 0 && ok;
    Require(ok, ("writing " + path).c_str());
    std::filesystem::rename(temp, path);
}

bool IsAddress(const std::string& name) {
    return !name.empty() && name.find_first_not_of("0123456789.") == std::string::npos;
}

}  // namespace

TlsFiles EnsureLocalCa(const std::string& dir, const std::vector<std::string>& extraNames) {
    namespace fs = std::filesystem;
    fs::create_directories(dir);
    TlsFiles files{dir + "/ca.pem", dir + "/server.pem", dir + "/server.key", false};
    if (fs::exists(files.caCert) && fs::exists(files.serverCert) && fs::exists(files.serverKey)) return files;

    KeyPtr caKey = NewKey();
    CertPtr ca = NewCert(caKey.get(), "Puzzlewick local CA", 3650);
    // Subject and issuer are the same name, as a self-signed root needs.
    X509_set_issuer_name(ca.get(), X509_get_subject_name(ca.get()));
    // pathlen:0 lets this CA sign server certificates but no further CA beneath it.
    AddExtension(ca.get(), ca.get(), NID_basic_constraints, "critical,CA:TRUE,pathlen:0");
    AddExtension(ca.get(), ca.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
    AddExtension(ca.get(), ca.get(), NID_subject_key_identifier, "hash");
    Require(X509_sign(ca.get(), caKey.get(), EVP_sha256()) > 0, "signing the CA");

    KeyPtr key = NewKey();
    CertPtr cert = NewCert(key.get(), "localhost", 825);
    X509_set_issuer_name(cert.get(), X509_get_subject_name(ca.get()));
    std::string names = "DNS:localhost,IP:127.0.0.1,IP:::1";
    for (const std::string& extra : extraNames)
        if (extra != "localhost" && extra != "127.0.0.1") names += (IsAddress(extra) ? ",IP:" : ",DNS:") + extra;
    AddExtension(cert.get(), ca.get(), NID_basic_constraints, "critical,CA:FALSE");
    AddExtension(cert.get(), ca.get(), NID_key_usage, "critical,digitalSignature");
    AddExtension(cert.get(), ca.get(), NID_ext_key_usage, "serverAuth");
    AddExtension(cert.get(), ca.get(), NID_subject_alt_name, names);
    AddExtension(cert.get(), ca.get(), NID_subject_key_identifier, "hash");
    AddExtension(cert.get(), ca.get(), NID_authority_key_identifier, "keyid:always");
    Require(X509_sign(cert.get(), caKey.get(), EVP_sha256()) > 0, "signing the server certificate");

    WritePem(dir + "/ca.key", true, [&](FILE* f) {
        return PEM_write_PrivateKey(f, caKey.get(), nullptr, nullptr, 0, nullptr, nullptr);
    });
    WritePem(files.serverKey, true, [&](FILE* f) {
        return PEM_write_PrivateKey(f, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    });
    WritePem(files.serverCert, false, [&](FILE* f) { return PEM_write_X509(f, cert.get()); });
    // The CA goes last: its presence is what marks the set complete.
    WritePem(files.caCert, false, [&](FILE* f) { return PEM_write_X509(f, ca.get()); });
    files.created = true;
    return files;
}

}  // namespace pwserver
