// Any packet or answer text a remote console might receive: the print parser and the status
// table stay within their bounds, and what they take the console can show.

#include "servers/colour_text.h"
#include "servers/rcon.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace servers;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (auto text = ParseRconPrint(bytes)) {
        if (text->size() > kMaxPacketBytes || text->find('\0') != std::string::npos)
            abort();
        (void)RefusalOf(*text);
    }
    if (auto status = ParseRconStatus(bytes)) {
        if (status->players.size() > kMaxRconPlayers || status->map.size() > kMaxValueBytes)
            abort();
        for (const RconPlayer& player : status->players) {
            if (player.name.size() > kMaxNameBytes || player.address.empty() || player.number < 0)
                abort();
            for (const ColourRun& run : ColourRuns(player.name))
                if (run.colour < -1 || run.colour > 7 || run.text.empty())
                    abort();
        }
    }
    (void)HoldsRconPassword(bytes);
    (void)FitsRconPassword(bytes);
    (void)CompleteCommand(bytes.substr(0, 64));
    return 0;
}
