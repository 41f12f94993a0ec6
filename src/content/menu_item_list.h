#pragma once

#include <string>
#include <vector>

class Menu;

// Names turned into menu items with consecutive command ids from a first id, and a chosen
// command id turned back into its name: the demos of the map menu, the configs of the config
// menus.
class CMenuItemList {
public:
    explicit CMenuItemList(int firstId = 0) : m_nFirstId(firstId) {}

    void Clear() { m_items.clear(); }
    void SetFirstId(int id) { m_nFirstId = id; }
    int GetFirstId() const { return m_nFirstId; }
    int GetCount() const { return int(m_items.size()); }
    // Whether the command id is one of this list's.
    bool Holds(int commandId) const;
    // The name of a command id of this list; empty for any other id.
    std::string GetText(int commandId) const;
    void AddAll(const std::vector<std::string>& names);
    // Inserts the items, in order, before the menu's first separator, or at its end when it
    // has none.
    void InsertInto(Menu& menu) const;

private:
    int m_nFirstId;
    std::vector<std::string> m_items;
};
