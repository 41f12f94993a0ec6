#pragma once

#include <string_view>

class StringListControl;

// The most-recently-used history of an editable combo box: the text goes to the top, an entry
// it is a prefix of (without case) goes away, and the list keeps at most `limit` entries.
void AddComboHistory(std::string_view text, StringListControl& combo, int limit);
