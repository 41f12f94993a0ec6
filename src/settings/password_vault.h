#pragma once

#include <optional>
#include <string>
#include <string_view>

// Keeps the game password unreadable in the settings files. A protected value is the prefix
// "kroveth-protected:v1:" and the base64 of a random nonce followed by the libsodium secretbox
// (XSalsa20-Poly1305) of the password, under a random 32-byte key kept in the file
// "password.key" in the settings folder, readable by its owner only (0600) and created the
// first time a password is protected.
class PasswordVault {
public:
    static constexpr std::string_view kPrefix = "kroveth-protected:v1:";
    static constexpr std::string_view kAnyVersionPrefix = "kroveth-protected:";

    explicit PasswordVault(std::string settingsFolder);

    // The protected form of a password; an empty password stays empty. Nothing when no key
    // could be made or read (the settings folder cannot be written).
    std::optional<std::string> Protect(std::string_view clear) const;

    // The clear password of a stored value. A value without the prefix is a clear password from
    // an older file and comes back unchanged; a protected value that cannot be opened (written
    // under another key, damaged, or of a later version) gives the empty string.
    std::string Reveal(std::string_view stored) const;

    std::string keyFile() const;

private:
    std::string m_settingsFolder;
};
