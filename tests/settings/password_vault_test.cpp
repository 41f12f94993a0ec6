#include "settings/password_vault.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const std::string kPrefix(PasswordVault::kPrefix);

// "hunter2" sealed under the key 00 01 .. 1f with the nonce 40 41 .. 57: pins the stored format
// (nonce first, then the secretbox, in standard padded base64) so that older files keep opening.
const std::string kKnownSealed = "QEFCQ0RFRkdISUpLTE1OT1BRUlNUVVZXizlNX3r01FkOiiOpIAc9ayJiOw1fI4k=";
const std::string kKnownClear = "hunter2";

std::string knownKey()
{
    std::string key;
    for (int i = 0; i < 32; ++i)
        key += char(i);
    return key;
}

bool exists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

unsigned modeOf(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return 0;
    return unsigned(st.st_mode) & 0777;
}

long long sizeOf(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return -1;
    return st.st_size;
}

// The same value with one base64 character replaced by another, which changes the decoded bytes.
std::string withCharChanged(std::string value, size_t pos)
{
    value[pos] = value[pos] == 'A' ? 'B' : 'A';
    return value;
}

// A test name from a case's description ("one letter" -> "one_letter").
template <typename Case> std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    std::string name;
    for (char c : std::string(info.param.what))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

// --- Round trips --------------------------------------------------------------------------------

struct PasswordCase {
    const char* what;
    std::string clear;
};

class PasswordVaultRoundTripTest : public ::testing::TestWithParam<PasswordCase> {};

TEST_P(PasswordVaultRoundTripTest, RevealGivesBackWhatWasProtected)
{
    TempDir dir;
    PasswordVault vault(dir.path());
    const std::string& clear = GetParam().clear;

    std::optional<std::string> first = vault.Protect(clear);
    std::optional<std::string> second = vault.Protect(clear);
    ASSERT_TRUE(first.has_value());
    ASSERT_TRUE(second.has_value());

    EXPECT_TRUE(first->starts_with(kPrefix));
    EXPECT_NE(*first, *second) << "each protection takes a fresh nonce";
    EXPECT_EQ(vault.Reveal(*first), clear);
    EXPECT_EQ(vault.Reveal(*second), clear);

    // The rest is padded base64 of nonce (24) + MAC (16) + the password.
    std::string encoded = first->substr(kPrefix.size());
    EXPECT_EQ(encoded.size(), (24 + 16 + clear.size() + 2) / 3 * 4);
    EXPECT_EQ(encoded.find_first_not_of(
                  "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Passwords, PasswordVaultRoundTripTest,
    ::testing::Values(PasswordCase{"one letter", "a"}, PasswordCase{"ascii", "hunter2"},
                      PasswordCase{"blanks", "  with blanks inside  "},
                      PasswordCase{"double quote", "say \"friend\" and enter"},
                      PasswordCase{"semicolon", "a;b;+set rconpassword x"},
                      PasswordCase{"utf-8", "Grüße, Łódź ✓ 🎮"},
                      PasswordCase{"1000 characters", std::string(1000, 'q')},
                      PasswordCase{"control bytes and NUL", std::string("a\0b\n\r\t\x7f\xff", 9)},
                      PasswordCase{"looks protected itself", kPrefix + kKnownSealed}),
    caseName<PasswordCase>);

TEST(PasswordVaultTest, ProtectedValueDoesNotShowThePassword)
{
    TempDir dir;
    PasswordVault vault(dir.path());
    const std::string clear = "correct horse battery staple";

    std::optional<std::string> stored = vault.Protect(clear);
    ASSERT_TRUE(stored.has_value());
    EXPECT_TRUE(stored->starts_with(kPrefix));
    EXPECT_EQ(stored->find(clear), std::string::npos);
    EXPECT_EQ(stored->find("horse"), std::string::npos);
}

TEST(PasswordVaultTest, EmptyPasswordStaysEmptyAndMakesNoKey)
{
    TempDir dir;
    PasswordVault vault(dir.path());

    std::optional<std::string> stored = vault.Protect("");
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(*stored, "");
    EXPECT_EQ(vault.Reveal(""), "");
    EXPECT_FALSE(exists(vault.keyFile()));
}

TEST(PasswordVaultTest, KnownValueOpensUnderItsKey)
{
    TempDir dir;
    dir.write("password.key", knownKey());
    PasswordVault vault(dir.path());

    EXPECT_EQ(vault.Reveal(kPrefix + kKnownSealed), kKnownClear);
}

// --- Clear values from older files --------------------------------------------------------------

class PasswordVaultClearValueTest : public ::testing::TestWithParam<std::string> {};

TEST_P(PasswordVaultClearValueTest, ComesBackUnchanged)
{
    TempDir dir;
    PasswordVault vault(dir.path());

    EXPECT_EQ(vault.Reveal(GetParam()), GetParam());
    EXPECT_FALSE(exists(vault.keyFile()));
}

INSTANTIATE_TEST_SUITE_P(OlderFiles, PasswordVaultClearValueTest,
                         ::testing::Values(std::string(), std::string("hunter2"),
                                           std::string(" kroveth-protected:v1:") + kKnownSealed,
                                           std::string("KROVETH-PROTECTED:V1:") + kKnownSealed,
                                           std::string("kroveth-protected"),
                                           std::string("x") + kPrefix + kKnownSealed,
                                           std::string("pass\"word;", 10)));

// --- Values that cannot be opened ---------------------------------------------------------------

struct DamageCase {
    const char* what;
    std::string stored;
};

class PasswordVaultDamageTest : public ::testing::TestWithParam<DamageCase> {};

TEST_P(PasswordVaultDamageTest, RevealsAsEmpty)
{
    TempDir dir;
    dir.write("password.key", knownKey());
    PasswordVault vault(dir.path());

    EXPECT_EQ(vault.Reveal(GetParam().stored), "") << GetParam().what;
}

std::vector<DamageCase> damages()
{
    const std::string sealed = kPrefix + kKnownSealed;
    const size_t start = kPrefix.size();
    std::string lastBitsSet = sealed;
    lastBitsSet[sealed.size() - 2] = 'l'; // "k=" -> "l=": a bit beyond the data is set
    std::string withSpace = sealed;
    withSpace.insert(start + 10, " ");
    std::string withNul = sealed;
    withNul[start + 10] = '\0';

    return {
        {"nothing after the prefix", kPrefix},
        {"not base64 at all", kPrefix + "@@@@!!!!"},
        {"a blank inside", withSpace},
        {"a NUL byte inside", withNul},
        {"a line break after it", sealed + "\n"},
        {"garbage after the padding", sealed + "AAAA"},
        {"the URL-safe alphabet", kPrefix + "QEFC-0RF_kdI"},
        {"padding in the middle", kPrefix + "QQ==QQ=="},
        {"padding missing", sealed.substr(0, sealed.size() - 1)},
        {"one character cut", sealed.substr(0, sealed.size() - 2)},
        {"the last group cut", sealed.substr(0, sealed.size() - 4)},
        {"unused bits set in the last character", lastBitsSet},
        {"the prefix twice", kPrefix + sealed},
        {"a short blob", kPrefix + "AAAA"},
        {"one byte short of nonce and MAC", kPrefix + std::string(52, 'A')},
        {"just nonce and MAC, not sealed", kPrefix + std::string(52, 'A') + "AA=="},
        {"huge base64", kPrefix + std::string(4 << 20, 'A')},
        {"huge garbage", kPrefix + std::string(1 << 20, '!')},
        {"a changed nonce byte", withCharChanged(sealed, start)},
        {"a changed MAC byte", withCharChanged(sealed, start + 40)},
        {"a changed ciphertext byte", withCharChanged(sealed, start + 56)},
    };
}

INSTANTIATE_TEST_SUITE_P(Damages, PasswordVaultDamageTest, ::testing::ValuesIn(damages()),
                         caseName<DamageCase>);

TEST(PasswordVaultTest, ValueFromAnotherFolderRevealsAsEmpty)
{
    TempDir mine;
    TempDir theirs;
    PasswordVault myVault(mine.path());
    PasswordVault theirVault(theirs.path());

    std::optional<std::string> stored = theirVault.Protect("hunter2");
    ASSERT_TRUE(stored.has_value());

    EXPECT_EQ(myVault.Reveal(*stored), "") << "no key here yet";
    EXPECT_FALSE(exists(myVault.keyFile()));

    ASSERT_TRUE(myVault.Protect("something else").has_value());
    EXPECT_EQ(myVault.Reveal(*stored), "") << "another key";
    EXPECT_EQ(theirVault.Reveal(*stored), "hunter2");
}

// --- The key file -------------------------------------------------------------------------------

TEST(PasswordVaultKeyFileTest, LivesInTheSettingsFolder)
{
    EXPECT_EQ(PasswordVault("/home/player/.config/Kroveth").keyFile(),
              "/home/player/.config/Kroveth/password.key");
}

TEST(PasswordVaultKeyFileTest, FirstProtectCreatesFolderAndOwnerOnlyKey)
{
    TempDir dir;
    const std::string folder = dir.file("config/Kroveth");
    PasswordVault vault(folder);

    EXPECT_EQ(vault.Reveal(kPrefix + kKnownSealed), "");
    EXPECT_FALSE(exists(vault.keyFile())) << "Reveal makes no key";
    EXPECT_FALSE(exists(folder)) << "Reveal makes no folder";

    ASSERT_TRUE(vault.Protect("hunter2").has_value());
    EXPECT_TRUE(exists(folder));
    EXPECT_EQ(modeOf(vault.keyFile()), 0600u);
    EXPECT_EQ(sizeOf(vault.keyFile()), 32);
}

TEST(PasswordVaultKeyFileTest, StrictUmaskStillLeavesTheOwnerAbleToRead)
{
    TempDir dir;
    PasswordVault vault(dir.path());

    mode_t old = ::umask(0377);
    std::optional<std::string> stored = vault.Protect("hunter2");
    ::umask(old);

    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(modeOf(vault.keyFile()), 0600u);
    EXPECT_EQ(vault.Reveal(*stored), "hunter2");
}

TEST(PasswordVaultKeyFileTest, IsReusedByLaterVaults)
{
    TempDir dir;
    std::optional<std::string> first = PasswordVault(dir.path()).Protect("first");
    ASSERT_TRUE(first.has_value());
    const std::string key = dir.read("password.key");

    PasswordVault later(dir.path());
    std::optional<std::string> second = later.Protect("second");
    ASSERT_TRUE(second.has_value());

    EXPECT_EQ(dir.read("password.key"), key);
    EXPECT_EQ(later.Reveal(*first), "first");
    EXPECT_EQ(PasswordVault(dir.path()).Reveal(*second), "second");
}

TEST(PasswordVaultKeyFileTest, KeyReadableByOthersIsStillUsedAndLeftAlone)
{
    TempDir dir;
    const std::string path = dir.write("password.key", knownKey());
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    PasswordVault vault(dir.path());

    EXPECT_EQ(vault.Reveal(kPrefix + kKnownSealed), kKnownClear);
    std::optional<std::string> stored = vault.Protect("hunter2");
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(vault.Reveal(*stored), "hunter2");

    EXPECT_EQ(modeOf(path), 0644u);
    EXPECT_EQ(dir.read("password.key"), knownKey());
}

struct BadKeyCase {
    const char* what;
    std::string content;
};

class PasswordVaultBadKeyTest : public ::testing::TestWithParam<BadKeyCase> {};

TEST_P(PasswordVaultBadKeyTest, IsUnusableAndKept)
{
    TempDir dir;
    dir.write("password.key", GetParam().content);
    PasswordVault vault(dir.path());

    EXPECT_FALSE(vault.Protect("hunter2").has_value()) << GetParam().what;
    EXPECT_EQ(vault.Reveal(kPrefix + kKnownSealed), "") << GetParam().what;
    EXPECT_EQ(dir.read("password.key"), GetParam().content) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Sizes, PasswordVaultBadKeyTest,
                         ::testing::Values(BadKeyCase{"empty", ""},
                                           BadKeyCase{"31 bytes", knownKey().substr(0, 31)},
                                           BadKeyCase{"33 bytes", knownKey() + "x"},
                                           BadKeyCase{"64 bytes", knownKey() + knownKey()}),
                         caseName<BadKeyCase>);

TEST(PasswordVaultKeyFileTest, FolderInPlaceOfTheKeyIsUnusable)
{
    TempDir dir;
    dir.makeDir("password.key");
    PasswordVault vault(dir.path());

    EXPECT_FALSE(vault.Protect("hunter2").has_value());
    EXPECT_EQ(vault.Reveal(kPrefix + kKnownSealed), "");
}

TEST(PasswordVaultKeyFileTest, PipeInPlaceOfTheKeyDoesNotHang)
{
    TempDir dir;
    ASSERT_EQ(::mkfifo(dir.file("password.key").c_str(), 0600), 0);
    PasswordVault vault(dir.path());

    EXPECT_FALSE(vault.Protect("hunter2").has_value());
    EXPECT_EQ(vault.Reveal(kPrefix + kKnownSealed), "");
}

TEST(PasswordVaultKeyFileTest, SettingsFolderThatCannotBeMadeGivesNothing)
{
    TempDir dir;
    dir.write("blocked", "a file, not a folder");

    EXPECT_FALSE(PasswordVault(dir.file("blocked")).Protect("hunter2").has_value());
    EXPECT_FALSE(PasswordVault(dir.file("blocked/deeper")).Protect("hunter2").has_value());
    EXPECT_EQ(PasswordVault(dir.file("blocked")).Reveal(kPrefix + kKnownSealed), "");
    EXPECT_EQ(dir.read("blocked"), "a file, not a folder");
}

TEST(PasswordVaultKeyFileTest, ReadOnlySettingsFolderGivesNothing)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser writes into read-only folders";
    TempDir dir;
    const std::string folder = dir.makeDir("settings");
    ASSERT_EQ(::chmod(folder.c_str(), 0500), 0);
    PasswordVault vault(folder);

    EXPECT_FALSE(vault.Protect("hunter2").has_value());
    EXPECT_FALSE(exists(vault.keyFile()));
}

} // namespace

namespace {

TEST(PasswordVaultVersionTest, ALaterProtectedFormIsNeverTakenAsAClearPassword)
{
    TempDir dir;
    PasswordVault vault(dir.path());
    EXPECT_EQ(vault.Reveal("kroveth-protected:v2:AAAA"), "");
    EXPECT_EQ(vault.Reveal("kroveth-protected-ish"), "kroveth-protected-ish")
        << "only the exact prefix";
}

} // namespace
