#include "launch/demo_recording.h"

#include "platform/ascii.h"
#include "platform/paths.h"

bool EngineRecordsDemos(std::string_view program)
{
    std::string name = platform::lowerCopy(program.substr(program.find_last_of('/') + 1));
    for (std::string_view prefix : {"ioquake3", "ioq3", "openarena"})
        if (name.starts_with(prefix))
            return true;
    return false;
}

std::string RecordedDemoFolder(const std::string& home, const std::string& modOrBase)
{
    std::string folder = home;
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return platform::resolvePath(folder + modOrBase) + "/demos";
}
