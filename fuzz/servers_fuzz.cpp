// Any packet a master or a server might send: the parsers stay within their bounds, and what
// they take is what the summary and the colour helpers can use.

#include "servers/colour_text.h"
#include "servers/server_packets.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace servers;
    std::string_view packet(reinterpret_cast<const char*>(data), size);
    if (auto page = ParseMasterResponse(packet, 100)) {
        if (page->addresses.size() > 100)
            abort();
        for (const ServerAddress& address : page->addresses) {
            if (address.port == 0 || AddressText(address).empty())
                abort();
        }
    }
    auto info = ParseInfoResponse(packet);
    auto status = ParseStatusResponse(packet);
    for (const InfoPairs* pairs : {info ? &*info : nullptr, status ? &status->pairs : nullptr}) {
        if (!pairs)
            continue;
        if (pairs->size() > kMaxInfoPairs)
            abort();
        for (const auto& [key, value] : *pairs) {
            if (key.empty() || key.size() > kMaxKeyBytes || value.size() > kMaxValueBytes)
                abort();
        }
    }
    if (status) {
        if (status->players.size() > kMaxPlayers)
            abort();
        for (const PlayerEntry& player : status->players) {
            if (player.name.size() > kMaxNameBytes)
                abort();
        }
    }
    ServerSummary summary = Summarize(info ? &*info : nullptr, status ? &*status : nullptr);
    if (summary.players < 0 || summary.bots < 0 || summary.bots > summary.players + 1024 ||
        summary.maxPlayers < 0)
        abort();
    std::string plain = StripColours(summary.hostname);
    size_t shown = 0;
    for (const ColourRun& run : ColourRuns(summary.hostname)) {
        if (run.colour < -1 || run.colour > 7 || run.text.empty())
            abort();
        shown += run.text.size();
    }
    if (shown != plain.size())
        abort();
    auto split = SplitHostPort(packet.substr(0, 300), kDefaultServerPort);
    if (split && (split->host.empty() || split->port == 0))
        abort();
    return 0;
}
