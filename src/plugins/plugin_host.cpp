#include "plugins/plugin_host.h"

#include "content/path_helpers.h"
#include "kroveth_plugin.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "settings/settings_store.h"

#include <sodium.h>

#include <dlfcn.h>

#include <cstring>
#include <memory>

namespace {

// Room past the size a plug-in is told: one that writes a few bytes too many lands in zeros
// of our own instead of the launcher's memory.
constexpr size_t kBufferSlack = 256;

// A zero-filled buffer for one call; Text() cuts it at the size the plug-in was told.
class GuardedBuffer {
public:
    explicit GuardedBuffer(size_t size) : m_size(size), m_bytes(new char[size + kBufferSlack]()) {}
    char* Data() { return m_bytes.get(); }
    std::string Text()
    {
        m_bytes[m_size - 1] = '\0';
        return std::string(m_bytes.get(), ::strnlen(m_bytes.get(), m_size));
    }

private:
    size_t m_size;
    std::unique_ptr<char[]> m_bytes;
};

bool sodiumReady()
{
    static const bool ready = ::sodium_init() >= 0;
    return ready;
}

// An approval key names the file; bytes that would end the key, start a comment or a section,
// or be trimmed away are written as %XX so any file name makes exactly one key.
std::string approvalKey(const std::string& relativePath)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string key;
    for (size_t i = 0; i < relativePath.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(relativePath[i]);
        bool edge = i == 0 || i + 1 == relativePath.size();
        if (c < 0x20 || c == 0x7f || c == '%' || c == '=' || c == ';' || c == '[' || c == ']' ||
            c == '#' || (c == ' ' && edge)) {
            key += '%';
            key += hex[c >> 4];
            key += hex[c & 15];
        } else {
            key += char(c);
        }
    }
    return key;
}

} // namespace

bool CPlugin::Load(const PluginFailureReporter& report, const std::string& expectedHash)
{
    m_loadError.clear();
    // The bytes hashed are the bytes loaded: one open file serves both, so a file swapped in
    // under the same name in between is never what runs.
    std::string why;
    platform::FileDescriptor file = platform::openRegularFile(m_path, kMaxPluginSize, &why);
    if (!file.valid()) {
        m_loadError = "the file " + why;
    } else if (!expectedHash.empty() && PluginApprovals::HashOf(file.get()) != expectedHash) {
        m_loadError = "the file changed after it was allowed";
    } else {
        std::string opened = "/proc/self/fd/" + std::to_string(file.get());
        // Every symbol is bound now: a plug-in that needs what is not there fails to load
        // instead of failing somewhere in the middle of a call.
        m_module = ::dlopen(opened.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!m_module) {
            const char* error = ::dlerror();
            m_loadError = error ? error : "unknown error";
            // The loader names the file as it was opened ("/proc/self/fd/N: ..."), which tells
            // the player nothing: the reason is what follows.
            if (m_loadError.starts_with(opened + ": "))
                m_loadError.erase(0, opened.size() + 2);
        } else if (!expectedHash.empty() && PluginApprovals::HashOf(file.get()) != expectedHash) {
            // Written over in place while it was loaded: what was mapped is not what was allowed.
            ::dlclose(m_module);
            m_module = nullptr;
            m_loadError = "the file changed while it was loaded";
        } else {
            m_file = std::make_shared<platform::FileDescriptor>(std::move(file));
        }
    }
    if (!m_module && report)
        report("LoadLibrary", m_path);
    return m_module != nullptr;
}

void CPlugin::FreeModule()
{
    if (m_module)
        ::dlclose(m_module);
    m_file.reset();
}

void* CPlugin::symbol(const char* name) const
{
    // A plug-in's code may change any folder: what was read of them before it runs is read
    // again after it.
    platform::forgetListings();
    return m_module ? ::dlsym(m_module, name) : nullptr;
}

// Each wrapper looks its export up at the call, so a missing one shows only when needed.
#define KROVETH_EXPORT_OR_FAIL(name, failure)                                                      \
    auto* fn = reinterpret_cast<decltype(&::name)>(symbol(#name));                                 \
    if (!fn) {                                                                                     \
        if (report)                                                                                \
            report(#name, m_path);                                                                 \
        return failure;                                                                            \
    }

void CPlugin::MakeDlg(const KrovethRect& pageArea, void* parent,
                      const PluginFailureReporter& report)
{
    KROVETH_EXPORT_OR_FAIL(MakeDlg, )
    KrovethRect area = pageArea; // the plug-in may write to it; ours stays as it was
    fn(&area, parent);
}

std::string CPlugin::GetPluginCaption(const PluginFailureReporter& report)
{
    KROVETH_EXPORT_OR_FAIL(GetPluginCaption, "Error")
    GuardedBuffer buffer(KROVETH_CAPTION_SIZE);
    fn(buffer.Data());
    return buffer.Text();
}

void CPlugin::ShowDlg(bool show, const PluginFailureReporter& report)
{
    KROVETH_EXPORT_OR_FAIL(ShowDlg, )
    fn(show ? 1 : 0);
}

void CPlugin::ModListAdd(const std::string& mod, const PluginFailureReporter& report)
{
    KROVETH_EXPORT_OR_FAIL(ModListAdd, )
    fn(mod.c_str());
}

void CPlugin::DataLoad(const std::string& settingsFile, const PluginFailureReporter& report)
{
    KROVETH_EXPORT_OR_FAIL(DataLoad, )
    fn(settingsFile.c_str());
}

void CPlugin::DataSave(const std::string& settingsFile, const PluginFailureReporter& report)
{
    KROVETH_EXPORT_OR_FAIL(DataSave, )
    fn(settingsFile.c_str());
}

// Both command-line exports share one shape: a 260-byte buffer, the Game Dir text, the mode.
using CommandLineExport = decltype(&::GetCommandLineBeforeMap);

bool CPlugin::GetCommandLineBeforeMap(std::string& text, const std::string& gameDir, int serverMode,
                                      const PluginFailureReporter& report)
{
    return commandLineText("GetCommandLineBeforeMap", text, gameDir, serverMode, report);
}

bool CPlugin::GetCommandLineAfterMap(std::string& text, const std::string& gameDir, int serverMode,
                                     const PluginFailureReporter& report)
{
    return commandLineText("GetCommandLineAfterMap", text, gameDir, serverMode, report);
}

bool CPlugin::commandLineText(const char* name, std::string& text, const std::string& gameDir,
                              int serverMode, const PluginFailureReporter& report)
{
    text.clear();
    auto* fn = reinterpret_cast<CommandLineExport>(symbol(name));
    if (!fn) {
        if (report)
            report(name, m_path);
        return false;
    }
    GuardedBuffer buffer(KROVETH_COMMAND_LINE_SIZE);
    bool goOn = fn(buffer.Data(), gameDir.c_str(), serverMode) != 0;
    text = buffer.Text();
    return goOn;
}

bool CPlugin::StartGame(const PluginFailureReporter& report)
{
    KROVETH_EXPORT_OR_FAIL(StartGame, false)
    return fn() != 0;
}

// The one optional export: without it the description is empty and nothing is reported.
std::string CPlugin::GetPluginInfo()
{
    auto* fn = reinterpret_cast<decltype(&::GetPluginInfo)>(symbol("GetPluginInfo"));
    if (!fn)
        return {};
    GuardedBuffer buffer(KROVETH_INFO_SIZE);
    fn(buffer.Data());
    return buffer.Text();
}

#undef KROVETH_EXPORT_OR_FAIL

std::vector<std::string> FindPluginFiles(const std::vector<std::string>& mods,
                                         const std::string& baseDir)
{
    std::vector<std::string> candidates;
    for (const std::string& mod : mods)
        ListFiles(mod, ".so", candidates, false, true);
    ListFiles("KroPlugin", ".so", candidates, false, true);
    ListFiles(baseDir, ".so", candidates, false, true);
    std::vector<std::string> plugins;
    for (std::string& candidate : candidates)
        if (candidate.find("Kro") != std::string::npos)
            plugins.push_back(std::move(candidate));
    return plugins;
}

void SortPlugins(CPluginArray& plugins, int order,
                 const std::function<std::string(CPlugin&)>& caption)
{
    if (order < 1 || order > 3 || plugins.size() < 2)
        return;
    auto key = [&](CPlugin& plugin) {
        switch (order) {
        case 1:
            return UpperCopy(GetAfterLast(plugin.GetPath(), '\\'));
        case 2:
            return UpperCopy(plugin.GetPath());
        default:
            return UpperCopy(caption(plugin));
        }
    };
    for (size_t i = 0; i + 1 < plugins.size(); ++i)
        for (size_t j = i + 1; j < plugins.size(); ++j)
            if (key(plugins[i]) > key(plugins[j]))
                std::swap(plugins[i], plugins[j]);
}

PluginApprovals::Decision PluginApprovals::Lookup(const std::string& relativePath,
                                                  const std::string& hash) const
{
    if (hash.empty())
        return Decision::Unknown;
    const std::string key = approvalKey(relativePath);
    std::string stored = m_settings.Get(Named(kPluginApproval, key));
    if (stored == "allow:" + hash)
        return Decision::Allowed;
    if (stored == "deny:" + hash)
        return Decision::Denied;
    return Decision::Unknown;
}

bool PluginApprovals::HasDecision(const std::string& relativePath) const
{
    const std::string key = approvalKey(relativePath);
    std::string stored = m_settings.Get(Named(kPluginApproval, key));
    return stored.starts_with("allow:") || stored.starts_with("deny:");
}

void PluginApprovals::Remember(const std::string& relativePath, const std::string& hash,
                               bool allowed)
{
    if (hash.empty())
        return;
    const std::string key = approvalKey(relativePath);
    m_settings.Set(Named(kPluginApproval, key), (allowed ? "allow:" : "deny:") + hash);
}

std::string PluginApprovals::Hash(const std::string& relativePath, std::string* error)
{
    platform::FileDescriptor file = platform::openRegularFile(relativePath, kMaxPluginSize, error);
    return file.valid() ? HashOf(file.get()) : std::string();
}

std::string PluginApprovals::HashOf(int fd)
{
    std::optional<std::string> bytes = platform::readWhole(fd, kMaxPluginSize);
    if (!bytes || !sodiumReady())
        return {};
    unsigned char digest[crypto_generichash_BYTES];
    ::crypto_generichash(digest, sizeof digest,
                         reinterpret_cast<const unsigned char*>(bytes->data()), bytes->size(),
                         nullptr, 0);
    char hex[sizeof digest * 2 + 1];
    ::sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return hex;
}
