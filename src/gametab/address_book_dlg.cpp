#include "gametab/address_book_dlg.h"

#include "platform/data_exchange.h"
#include "resources/dialogs.h"
#include "resources/ids.h"

namespace {

constexpr std::string_view kNothingSelected = "You need to select something";
constexpr std::string_view kNothingSelectedTitle = "Nothing Selected";

} // namespace

// ---- the address book ---------------------------------------------------------------------------

CAddressBookDlg::CAddressBookDlg(Desktop& desktop, SettingsStore& settings)
    : Dialog(addressBookTemplate(), desktop), m_settings(settings)
{
    onClick(IDC_AB_ADD, [this] { OnAdd(); });
    onClick(IDC_AB_EDIT, [this] { OnEdit(); });
    onClick(IDC_AB_REMOVE, [this] { OnRemove(); });
    onClick(IDC_AB_CLEAR, [this] { OnClear(); });
    on(IDC_AB_LIST, Notification::DoubleClick, [this] { OnEdit(); });
    on(IDC_AB_LIST, Notification::SelChange, [this] { updateButtons(); });
}

void CAddressBookDlg::DoDataExchange(DataExchange& dx)
{
    dx.listSelection(IDC_AB_LIST, m_nSelected);
}

bool CAddressBookDlg::OnInitDialog()
{
    LoadAddressBook(m_settings, m_servers, true);
    refill();
    return true;
}

void CAddressBookDlg::OnOK()
{
    SaveAddressBook(m_settings, m_servers);
    endDialog(IDOK);
}

void CAddressBookDlg::refill()
{
    auto& list = control<ListBox>(IDC_AB_LIST);
    list.resetContent();
    for (const ServerEntry& entry : m_servers)
        list.addString(DisplayText(entry));
    updateButtons();
}

void CAddressBookDlg::updateButtons()
{
    bool selected = control<ListBox>(IDC_AB_LIST).currentIndex() >= 0;
    control(IDC_AB_EDIT).enable(selected);
    control(IDC_AB_REMOVE).enable(selected);
}

void CAddressBookDlg::OnAdd()
{
    CAddServerDlg dlg(desktop());
    dlg.m_strCaption = "Add Server";
    if (dlg.runModal(this) != IDOK)
        return;
    m_servers.push_back({dlg.m_strAlias, dlg.m_strAddress});
    refill();
}

void CAddressBookDlg::OnEdit()
{
    UpdateData(true);
    if (m_nSelected < 0 || size_t(m_nSelected) >= m_servers.size()) {
        messageBox(kNothingSelected, kNothingSelectedTitle, MessageIcon::Information);
        return;
    }
    int index = m_nSelected;
    ServerEntry& entry = m_servers[size_t(index)];
    CAddServerDlg dlg(desktop());
    dlg.m_strCaption = "Edit Server";
    dlg.m_strAlias = entry.alias;
    dlg.m_strAddress = entry.address;
    if (dlg.runModal(this) != IDOK)
        return;
    entry.alias = dlg.m_strAlias;
    entry.address = dlg.m_strAddress;
    refill();
    // The edited entry stays the one selected, so it can be edited again straight away.
    control<ListBox>(IDC_AB_LIST).setCurrentIndex(index);
    updateButtons();
}

void CAddressBookDlg::OnRemove()
{
    UpdateData(true);
    if (m_nSelected < 0 || size_t(m_nSelected) >= m_servers.size()) {
        messageBox(kNothingSelected, kNothingSelectedTitle, MessageIcon::Information);
        return;
    }
    if (messageBox("Are you sure you want to remove this item", "Really Remove This Item?",
                   MessageIcon::Question, MessageButtons::YesNo) != IDYES)
        return;
    m_servers.erase(m_servers.begin() + m_nSelected);
    refill();
}

void CAddressBookDlg::OnClear()
{
    if (messageBox("Are you sure you want to clear the server list?", "Clear Server List?",
                   MessageIcon::Question, MessageButtons::YesNo) != IDYES)
        return;
    m_servers.clear();
    refill();
}

// ---- one server ---------------------------------------------------------------------------------

CAddServerDlg::CAddServerDlg(Desktop& desktop) : Dialog(addServerTemplate(), desktop) {}

void CAddServerDlg::DoDataExchange(DataExchange& dx)
{
    dx.text(IDC_AB_ADDRESS, m_strAddress);
    dx.text(IDC_AB_ALIAS, m_strAlias);
}

bool CAddServerDlg::OnInitDialog()
{
    if (!m_strCaption.empty())
        setCaption(m_strCaption);
    return true;
}

void CAddServerDlg::OnOK()
{
    UpdateData(true);
    if (m_strAlias.empty()) {
        messageBox("You need to enter an alias for this server", "No Server Alias",
                   MessageIcon::Information);
        control(IDC_AB_ALIAS).setFocus();
        return;
    }
    if (m_strAddress.empty()) {
        messageBox("You need to enter an address for this server", "No Server Address",
                   MessageIcon::Information);
        control(IDC_AB_ADDRESS).setFocus();
        return;
    }
    endDialog(IDOK);
}
