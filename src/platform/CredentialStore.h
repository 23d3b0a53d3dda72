#pragma once
// The protected store for secrets (the password, the sign-in record): the desktop's keyring
// through libsecret, one item per key, labelled with the data folder it belongs to so two
// data folders never share a secret.
//
// Nothing secret is ever written anywhere else. When no keyring answers (no session bus, no
// secret service, a locked or refused collection), the values live in memory for this run
// only and the log says so once; the game goes on. A store made without a folder (scripts,
// tests that keep their settings in memory) never talks to a keyring.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace pw {

class CredentialStore {
public:
    // `scope` names the data folder; empty keeps everything in memory.
    explicit CredentialStore(std::string scope = {});

    std::optional<std::string> Get(std::string_view key);
    bool Has(std::string_view key) { return Get(key).has_value(); }
    void Set(std::string_view key, std::string_view value);
    void Delete(std::string_view key);

    // Whether values reach the keyring (false in memory, by choice or because none answered).
    bool usesKeyring() const { return keyring; }

private:
    void FallBack(const std::string& why);

    std::string scope;
    bool keyring = false;
    std::map<std::string, std::string, std::less<>> memory;
};

}  // namespace pw
