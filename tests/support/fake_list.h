/*
 * Keeps the list's items in a plain vector, which tests can fill or read directly, behind the
 * StringListControl interface.
 */
#pragma once

#include "platform/ascii.h"
#include "platform/string_list.h"

#include <string>
#include <vector>

// A drop-down list without a window, for the operations that keep histories.
class FakeList : public StringListControl {
public:
    std::vector<std::string> items;

    int count() const override { return int(items.size()); }
    std::string itemText(int index) const override { return items.at(size_t(index)); }
    int addString(std::string_view text) override
    {
        items.emplace_back(text);
        return count() - 1;
    }
    void insertString(int index, std::string_view text) override
    {
        // A negative index appends; any other must lie within 0 to count().
        items.insert(items.begin() + (index < 0 ? count() : index), std::string(text));
    }
    void deleteString(int index) override { items.erase(items.begin() + index); }
    int findString(std::string_view prefix, int start) const override
    {
        // Starts after start and wraps, checking start itself last: with 3 items and start 1 the
        // order is 2, 0, 1. A start of -1 begins at 0, and an empty list never reaches the modulo.
        for (int step = 1; step <= count(); ++step) {
            int i = (start + step) % count();
            if (platform::startsWithNoCase(items[size_t(i)], prefix))
                return i;
        }
        return -1;
    }
};
