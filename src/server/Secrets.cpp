/*
 * Wraps libsodium for password hashes, tokens and one-time codes. Init must succeed before the
 * rest is used. Hashing and verifying both pass through one process-wide gate, which limits how
 * many run together; the other functions are cheap and skip it.
 */
#include "Secrets.h"

#include "Text.h"

#include <sodium.h>

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <stdexcept>

namespace pwserver {

namespace {

// Bounds how many argon2id computations hold their memory at the same time.
class HashGate {
public:
    void Enter() {
        std::unique_lock lock(mutex);
        // A fifth caller sleeps here until a slot frees; the condition is tested again after every
        // wake-up.
        free.wait(lock, [&] { return running < kLimit; });
        ++running;
    }
    void Leave() {
        {
            std::lock_guard lock(mutex);
            --running;
        }
        free.notify_one();
    }

private:
    static constexpr int kLimit = 4;
    std::mutex mutex;
    std::condition_variable free;
    int running = 0;
};

HashGate& Gate() {
    static HashGate gate;
    return gate;
}

// The destructor gives the slot back even when HashPassword throws; otherwise four failures would
// block every later caller.
struct GateTurn {
    GateTurn() { Gate().Enter(); }
    ~GateTurn() { Gate().Leave(); }
};

}  // namespace

// sodium_init returns 1 when already initialised, so repeated calls also succeed.
bool Secrets::Init() { return sodium_init() >= 0; }

std::string Secrets::HashPassword(std::string_view password) {
    char out[crypto_pwhash_STRBYTES];
    GateTurn turn;
    if (crypto_pwhash_str_alg(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return out;
}

bool Secrets::VerifyPassword(const std::string& hash, std::string_view password) {
    GateTurn turn;
    // Salt and cost settings come from the hash text itself. A malformed hash gives false, just
    // like a wrong password.
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

std::string Secrets::NewToken() {
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    std::string token = Base64Url(bytes, sizeof bytes);
    sodium_memzero(bytes, sizeof bytes);
    return token;
}

std::string Secrets::TokenDigest(std::string_view token) {
    unsigned char digest[32];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(token.data()), token.size(),
                       nullptr, 0);
    // Two hex digits per byte plus the terminating zero: 65 characters.
    char hex[sizeof digest * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return hex;
}

bool Secrets::LooksLikeToken(std::string_view token) {
    // 32 bytes are 256 bits, and at 6 bits per character that takes 43. Only the shape is checked,
    // not whether the token was issued.
    if (token.size() != 43) return false;
    for (char c : token) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!ok) return false;
    }
    return true;
}

std::string Secrets::NewCode() {
    char text[8];
    // Padding keeps leading zeros: 42 becomes 000042.
    std::snprintf(text, sizeof text, "%06u", static_cast<unsigned>(randombytes_uniform(1000000)));
    return text;
}

bool Secrets::EqualConstantTime(std::string_view a, std::string_view b) {
    // sodium_memcmp compares equal lengths only.
    if (a.size() != b.size()) return false;
    return sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace pwserver
