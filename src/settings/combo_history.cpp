#include "settings/combo_history.h"

#include "platform/string_list.h"

void AddComboHistory(std::string_view text, StringListControl& combo, int limit)
{
    if (text.empty())
        return;
    int found = combo.findString(text, -1);
    // Already first, in these very bytes: the list stays as it is.
    if (found != 0 || combo.itemText(0) != text) {
        if (found >= 0)
            combo.deleteString(found);
        combo.insertString(0, text);
    }
    while (combo.count() > limit)
        combo.deleteString(combo.count() - 1);
}
