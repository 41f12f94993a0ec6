#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A popup menu as data: items with command ids, separators and sub-menus. Menus are built and
// changed by the operations that own them and shown by the Desktop, which returns the chosen
// command id (0 when the menu was dismissed).
struct MenuTemplateItem {
    int id;                                   // 0 for a separator or a sub-menu
    std::string_view text;                    // "&Exit"; empty for a separator
    std::vector<MenuTemplateItem> items = {}; // a sub-menu's items
    bool separator = false;
};
using MenuTemplate = std::vector<MenuTemplateItem>;

class Menu {
public:
    struct Item {
        int id = 0;
        std::string text;
        bool separator = false;
        bool enabled = true;
        bool checked = false;
        std::unique_ptr<Menu> subMenu;
    };

    Menu() = default;
    explicit Menu(const MenuTemplate& items);
    Menu(const Menu& other);
    Menu& operator=(const Menu& other);
    Menu(Menu&&) = default;
    Menu& operator=(Menu&&) = default;

    void append(int id, std::string_view text);
    void appendSeparator();
    Menu& appendSubMenu(std::string_view text, Menu subMenu = {});
    // Inserts before the item at `position` (the end when past it).
    void insert(size_t position, int id, std::string_view text);
    Menu& insertSubMenu(size_t position, std::string_view text, Menu subMenu = {});

    // By command id, anywhere in the menu and its sub-menus; false when no item has the id.
    bool modify(int id, int newId, std::string_view text);
    bool remove(int id);
    bool enable(int id, bool enabled);
    bool check(int id, bool checked);
    // Every item, sub-menus included.
    void enableAll(bool enabled);

    void removeAt(size_t position);
    size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }
    const Item& at(size_t position) const { return m_items.at(position); }
    Item& at(size_t position) { return m_items.at(position); }
    Menu* subMenuAt(size_t position) { return m_items.at(position).subMenu.get(); }
    const Item* find(int id) const;
    Item* find(int id);

    const std::vector<Item>& items() const { return m_items; }

private:
    std::vector<Item> m_items;
};
