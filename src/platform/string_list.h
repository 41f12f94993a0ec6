#pragma once

#include <string>
#include <string_view>

// The entries of a drop-down list, as the operations that keep histories in it see them.
class StringListControl {
public:
    virtual ~StringListControl() = default;
    virtual int count() const = 0;
    virtual std::string itemText(int index) const = 0;
    virtual int addString(std::string_view text) = 0;
    virtual void insertString(int index, std::string_view text) = 0;
    virtual void deleteString(int index) = 0;
    // The first entry after `start` (wrapping; -1 for the top) that begins with the prefix,
    // without case; -1 when none.
    virtual int findString(std::string_view prefix, int start = -1) const = 0;
};
