/*
 * Keeps secrets in the desktop keyring through libsecret, or in a map in memory when there is no
 * folder or the keyring fails. Get, Set and Delete try the keyring first while `keyring` is true;
 * the first error sends them through FallBack, which turns it off for the rest of this object's
 * life.
 */
#include "platform/CredentialStore.h"

#include <libsecret/secret.h>

#include "platform/Log.h"

namespace pw {

namespace {

// Items are matched by the schema's name and attributes, so changing them would leave stored
// passwords out of reach.
const SecretSchema* Schema() {
    static const SecretSchema schema = {
        "org.puzzlewick.Credential",
        SECRET_SCHEMA_NONE,
        {
            {"folder", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"key", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    };
    return &schema;
}

// Frees the error and nulls the caller's pointer, so the text must be copied first.
std::string TakeError(GError*& error) {
    std::string text = error && error->message ? error->message : "unknown error";
    if (error) g_error_free(error);
    error = nullptr;
    return text;
}

}  // namespace

CredentialStore::CredentialStore(std::string folder) : scope(std::move(folder)), keyring(!scope.empty()) {}

void CredentialStore::FallBack(const std::string& why) {
    if (!keyring) return;
    keyring = false;
    Log::Warning("no keyring answered (" + why +
                 "): the password is kept in memory for this run only and is not saved anywhere");
}

std::optional<std::string> CredentialStore::Get(std::string_view key) {
    if (keyring) {
        const std::string name(key);
        GError* error = nullptr;
        gchar* secret = secret_password_lookup_sync(Schema(), nullptr, &error, "folder", scope.c_str(), "key",
                                                    name.c_str(), nullptr);
        if (!error) {
            // A keyring that answers without an item settles the matter; memory is consulted only
            // after a failure.
            if (!secret) return std::nullopt;
            std::string value(secret);
            secret_password_free(secret);
            return value;
        }
        FallBack(TakeError(error));
    }
    if (auto it = memory.find(key); it != memory.end()) return it->second;
    return std::nullopt;
}

// When storing fails, the value goes on into memory, so Get still finds it during this run.
void CredentialStore::Set(std::string_view key, std::string_view value) {
    if (keyring) {
        const std::string name(key), text(value);
        const std::string label = "Puzzlewick " + name + " (" + scope + ")";
        GError* error = nullptr;
        const gboolean stored = secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                                           text.c_str(), nullptr, &error, "folder", scope.c_str(),
                                                           "key", name.c_str(), nullptr);
        if (stored && !error) return;
        FallBack(error ? TakeError(error) : std::string("the keyring refused the item"));
    }
    memory.insert_or_assign(std::string(key), std::string(value));
}

void CredentialStore::Delete(std::string_view key) {
    // Done in either mode, so no copy in memory outlives the call even if the keyring then fails.
    memory.erase(std::string(key));
    if (!keyring) return;
    const std::string name(key);
    GError* error = nullptr;
    secret_password_clear_sync(Schema(), nullptr, &error, "folder", scope.c_str(), "key", name.c_str(), nullptr);
    if (error) FallBack(TakeError(error));
}

}  // namespace pw
