#pragma once

#include <string>

// The Maps dialog's first paint over 1,000 maps, each with a JPEG levelshot and an arena record,
// against the same dialog with an empty grid: from making the dialog to the grid's first paint,
// in this process under the offscreen QApplication the benchmark made. Writes its fixture into
// `folder`, prints its table and says whether the goal was met.
bool RunMapsDialogBench(const std::string& folder);
