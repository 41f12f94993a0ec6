#pragma once

#include <string_view>

// The string table: texts looked up by number (tooltips use their control's id).
std::string_view LoadString(int id);

// The tips of the "&General" tab's controls (their ids repeat those of the main window).
std::string_view GameTabToolTip(int id);
