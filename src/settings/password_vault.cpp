#include "settings/password_vault.h"

#include "platform/file_io.h"

#include "platform/paths.h"

#include <sodium.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr size_t kKeyBytes = crypto_secretbox_KEYBYTES;
static_assert(kKeyBytes == 32, "the key file holds exactly 32 bytes");

constexpr size_t kNonceBytes = crypto_secretbox_NONCEBYTES;
constexpr size_t kMacBytes = crypto_secretbox_MACBYTES;

bool sodiumReady()
{
    // sodium_init may be called any number of times, from any thread; once is enough.
    static const bool ready = ::sodium_init() >= 0;
    return ready;
}

// The key while it is needed, wiped when it goes out of scope.
struct Key {
    unsigned char bytes[kKeyBytes];

    Key() = default;
    ~Key() { ::sodium_memzero(bytes, sizeof bytes); }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
};

enum class KeyRead { Ok, Missing, Unusable };

// Reads up to `size` bytes, going on after interruptions and short reads; -1 on an error.
ssize_t readFully(int fd, unsigned char* data, size_t size)
{
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::read(fd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += size_t(n);
    }
    return ssize_t(done);
}

// A key file holds exactly the key and nothing else. Its permissions are left as they are: a
// key readable by others still opens the player's passwords rather than locking them out.
KeyRead readKey(const std::string& path, Key& key)
{
    // O_NONBLOCK so that a FIFO in the key's place cannot hang the launcher; it does not change
    // reads from a regular file.
    platform::FileDescriptor file(
        ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file.get() < 0)
        return errno == ENOENT ? KeyRead::Missing : KeyRead::Unusable;
    struct stat st;
    if (::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != off_t(kKeyBytes))
        return KeyRead::Unusable;
    // One byte more than the key, so a file that grew after the fstat still counts as wrong.
    unsigned char buffer[kKeyBytes + 1];
    ssize_t got = readFully(file.get(), buffer, sizeof buffer);
    bool ok = got == ssize_t(kKeyBytes);
    if (ok)
        ::memcpy(key.bytes, buffer, kKeyBytes);
    ::sodium_memzero(buffer, sizeof buffer);
    return ok ? KeyRead::Ok : KeyRead::Unusable;
}

enum class KeyWrite { Ok, Exists, Failed };

KeyWrite createKey(const std::string& path, Key& key)
{
    // O_EXCL: when two launchers start at once, only one of them makes the key.
    platform::FileDescriptor file(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600));
    platform::forgetListings();
    if (file.get() < 0)
        return errno == EEXIST ? KeyWrite::Exists : KeyWrite::Failed;
    // The umask can only take bits away; a stricter one must not leave the owner unable to read
    // the key back. The file is our own, just made, so this loosens nothing someone chose.
    bool ok = ::fchmod(file.get(), 0600) == 0;
    ::randombytes_buf(key.bytes, kKeyBytes);
    ok = ok &&
         platform::writeAll(
             file.get(), std::string_view(reinterpret_cast<const char*>(key.bytes), kKeyBytes)) &&
         ::fsync(file.get()) == 0;
    ok = file.close() && ok;
    if (!ok) {
        // A short key file would make every later Protect fail; leave no file rather than that.
        ::unlink(path.c_str());
        return KeyWrite::Failed;
    }
    return KeyWrite::Ok;
}

// The key of a settings folder, made when `create` is set and there is none yet. The key file is
// found like every other file of the launcher, without regard to case.
bool obtainKey(const std::string& folder, const std::string& keyFile, bool create, Key& key)
{
    std::string path = platform::resolvePath(keyFile);
    KeyRead read = readKey(path, key);
    if (read == KeyRead::Ok)
        return true;
    if (read == KeyRead::Unusable || !create)
        return false;
    if (!platform::makeDirectories(folder))
        return false;
    path = platform::resolvePath(keyFile); // the folder may have just been made
    switch (createKey(path, key)) {
    case KeyWrite::Ok:
        return true;
    case KeyWrite::Failed:
        return false;
    case KeyWrite::Exists:
        break;
    }
    // Another launcher made the key between our read and our create. It may still be writing
    // it: give it a moment before calling its file unusable.
    for (int attempt = 0; attempt < 20; ++attempt) {
        read = readKey(path, key);
        if (read == KeyRead::Ok)
            return true;
        if (read == KeyRead::Missing)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

} // namespace

PasswordVault::PasswordVault(std::string settingsFolder)
    : m_settingsFolder(std::move(settingsFolder))
{
}

std::string PasswordVault::keyFile() const
{
    return m_settingsFolder + "/password.key";
}

std::optional<std::string> PasswordVault::Protect(std::string_view clear) const
{
    if (clear.empty())
        return std::string();
    if (!sodiumReady() || clear.size() > crypto_secretbox_MESSAGEBYTES_MAX - kNonceBytes)
        return std::nullopt;
    try {
        Key key;
        if (!obtainKey(m_settingsFolder, keyFile(), true, key))
            return std::nullopt;

        std::string sealed(kNonceBytes + kMacBytes + clear.size(), '\0');
        auto* nonce = reinterpret_cast<unsigned char*>(sealed.data());
        ::randombytes_buf(nonce, kNonceBytes);
        if (::crypto_secretbox_easy(nonce + kNonceBytes,
                                    reinterpret_cast<const unsigned char*>(clear.data()),
                                    clear.size(), nonce, key.bytes) != 0)
            return std::nullopt;

        std::string out(kPrefix);
        size_t encodedSize =
            sodium_base64_ENCODED_LEN(sealed.size(), sodium_base64_VARIANT_ORIGINAL);
        out.resize(kPrefix.size() + encodedSize);
        ::sodium_bin2base64(out.data() + kPrefix.size(), encodedSize,
                            reinterpret_cast<const unsigned char*>(sealed.data()), sealed.size(),
                            sodium_base64_VARIANT_ORIGINAL);
        out.resize(kPrefix.size() + encodedSize - 1); // without the terminating NUL
        return out;
    } catch (...) {
        // Out of memory: no protected value rather than an exception through the settings code.
        return std::nullopt;
    }
}

std::string PasswordVault::Reveal(std::string_view stored) const
{
    // Any protected form, of this version or a later one, is never taken as a clear password.
    if (stored.starts_with(kAnyVersionPrefix) && !stored.starts_with(kPrefix))
        return {};
    if (!stored.starts_with(kPrefix))
        return std::string(stored);
    if (!sodiumReady())
        return {};
    try {
        std::string_view encoded = stored.substr(kPrefix.size());
        // Every 4 characters decode to at most 3 bytes; the +3 covers an incomplete last group.
        std::string sealed(encoded.size() / 4 * 3 + 3, '\0');
        size_t sealedSize = 0;
        const char* end = nullptr;
        if (::sodium_base642bin(reinterpret_cast<unsigned char*>(sealed.data()), sealed.size(),
                                encoded.data(), encoded.size(), nullptr, &sealedSize, &end,
                                sodium_base64_VARIANT_ORIGINAL) != 0 ||
            end != encoded.data() + encoded.size() || sealedSize < kNonceBytes + kMacBytes)
            return {};

        Key key;
        if (!obtainKey(m_settingsFolder, keyFile(), false, key))
            return {};

        const auto* nonce = reinterpret_cast<const unsigned char*>(sealed.data());
        std::string clear(sealedSize - kNonceBytes - kMacBytes, '\0');
        if (::crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(clear.data()),
                                         nonce + kNonceBytes, sealedSize - kNonceBytes, nonce,
                                         key.bytes) != 0)
            return {};
        return clear;
    } catch (...) {
        return {};
    }
}
