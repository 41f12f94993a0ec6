#pragma once

#include <string_view>

// The launcher's version text, shown in the title and the about box and written into batch files.
inline constexpr std::string_view g_strVersion = "0.8";
