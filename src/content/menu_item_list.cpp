#include "content/menu_item_list.h"

#include "platform/menu.h"

bool CMenuItemList::Holds(int commandId) const
{
    return commandId >= m_nFirstId && commandId - m_nFirstId < GetCount();
}

std::string CMenuItemList::GetText(int commandId) const
{
    return Holds(commandId) ? m_items[size_t(commandId - m_nFirstId)] : std::string();
}

void CMenuItemList::AddAll(const std::vector<std::string>& names)
{
    m_items.insert(m_items.end(), names.begin(), names.end());
}

void CMenuItemList::InsertInto(Menu& menu) const
{
    size_t position = 0;
    while (position < menu.size() && !menu.at(position).separator)
        ++position;
    for (size_t i = 0; i < m_items.size(); ++i)
        menu.insert(position + i, m_nFirstId + int(i), m_items[i]);
}
