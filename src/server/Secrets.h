#pragma once
// Everything secret the service handles: password hashes (argon2id), sign-in tokens and
// one-time codes. Plain passwords and tokens live only in the request that carries them;
// what is stored is a hash (passwords) or a digest (tokens).

#include <string>
#include <string_view>

namespace pwserver {

class Secrets {
public:
    // libsodium must be initialised once before any other call; false when it cannot be.
    static bool Init();

    // An argon2id hash in libsodium's self-describing text form. At most a few run at once:
    // each holds tens of megabytes, and a burst of sign-ins must not exhaust memory.
    static std::string HashPassword(std::string_view password);
    static bool VerifyPassword(const std::string& hash, std::string_view password);

    // 32 random bytes, URL-safe base64 (43 characters).
    static std::string NewToken();
    // What the store keeps of a token: an unkeyed BLAKE2b digest in hex. Tokens carry 256
    // random bits, so a fast digest is as strong as a slow hash here.
    static std::string TokenDigest(std::string_view token);
    static bool LooksLikeToken(std::string_view token);

    // Six decimal digits, uniformly drawn.
    static std::string NewCode();

    static bool EqualConstantTime(std::string_view a, std::string_view b);
};

}  // namespace pwserver
