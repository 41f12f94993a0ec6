#pragma once

#include <string_view>

// The string table: texts looked up by number (tooltips use their control's id).
std::string_view LoadString(int id);
