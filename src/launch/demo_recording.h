#pragma once

#include <string>
#include <string_view>

// Recording a demo of every game the player joins: ioquake3 and the OpenArena built on it have
// the cvar cl_autoRecordDemo, which starts a recording when a match begins and writes it into
// <home folder>/<mod>/demos; the original Quake III program has no such cvar.

inline constexpr std::string_view kAutoRecordDemoText = "+set cl_autoRecordDemo 1 ";

// Whether the program (its path or its file name) is an engine with cl_autoRecordDemo: its file
// name, without regard to case, starts with "ioquake3", "ioq3" or "openarena".
bool EngineRecordsDemos(std::string_view program);

// The folder the engine writes the demos into: `home`'s folder of the mod (or of the base
// folder when there is no mod), in its spelling there when it exists, and "demos" in it.
std::string RecordedDemoFolder(const std::string& home, const std::string& modOrBase);
