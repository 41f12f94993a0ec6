#include "platform/menu.h"

Menu::Menu(const MenuTemplate& items)
{
    for (const MenuTemplateItem& item : items) {
        if (item.separator)
            appendSeparator();
        else if (!item.items.empty())
            appendSubMenu(item.text, Menu(item.items));
        else
            append(item.id, item.text);
    }
}

Menu::Menu(const Menu& other)
{
    *this = other;
}

Menu& Menu::operator=(const Menu& other)
{
    if (this == &other)
        return *this;
    m_items.clear();
    for (const Item& item : other.m_items) {
        Item copy;
        copy.id = item.id;
        copy.text = item.text;
        copy.separator = item.separator;
        copy.enabled = item.enabled;
        copy.checked = item.checked;
        if (item.subMenu)
            copy.subMenu = std::make_unique<Menu>(*item.subMenu);
        m_items.push_back(std::move(copy));
    }
    return *this;
}

void Menu::append(int id, std::string_view text)
{
    insert(m_items.size(), id, text);
}

void Menu::appendSeparator()
{
    Item item;
    item.separator = true;
    m_items.push_back(std::move(item));
}

Menu& Menu::appendSubMenu(std::string_view text, Menu subMenu)
{
    return insertSubMenu(m_items.size(), text, std::move(subMenu));
}

void Menu::insert(size_t position, int id, std::string_view text)
{
    Item item;
    item.id = id;
    item.text = text;
    m_items.insert(m_items.begin() + std::ptrdiff_t(std::min(position, m_items.size())),
                   std::move(item));
}

Menu& Menu::insertSubMenu(size_t position, std::string_view text, Menu subMenu)
{
    Item item;
    item.text = text;
    item.subMenu = std::make_unique<Menu>(std::move(subMenu));
    position = std::min(position, m_items.size());
    m_items.insert(m_items.begin() + std::ptrdiff_t(position), std::move(item));
    return *m_items[position].subMenu;
}

Menu::Item* Menu::find(int id)
{
    for (Item& item : m_items) {
        if (!item.separator && !item.subMenu && item.id == id)
            return &item;
        if (item.subMenu)
            if (Item* inner = item.subMenu->find(id))
                return inner;
    }
    return nullptr;
}

const Menu::Item* Menu::find(int id) const
{
    return const_cast<Menu*>(this)->find(id);
}

bool Menu::modify(int id, int newId, std::string_view text)
{
    Item* item = find(id);
    if (!item)
        return false;
    item->id = newId;
    item->text = text;
    return true;
}

bool Menu::remove(int id)
{
    for (size_t i = 0; i < m_items.size(); ++i) {
        Item& item = m_items[i];
        if (!item.separator && !item.subMenu && item.id == id) {
            m_items.erase(m_items.begin() + std::ptrdiff_t(i));
            return true;
        }
        if (item.subMenu && item.subMenu->remove(id))
            return true;
    }
    return false;
}

bool Menu::enable(int id, bool enabled)
{
    Item* item = find(id);
    if (item)
        item->enabled = enabled;
    return item != nullptr;
}

bool Menu::check(int id, bool checked)
{
    Item* item = find(id);
    if (item)
        item->checked = checked;
    return item != nullptr;
}

void Menu::removeAt(size_t position)
{
    if (position < m_items.size())
        m_items.erase(m_items.begin() + std::ptrdiff_t(position));
}

void Menu::enableAll(bool enabled)
{
    for (Item& item : m_items) {
        item.enabled = enabled;
        if (item.subMenu)
            item.subMenu->enableAll(enabled);
    }
}
