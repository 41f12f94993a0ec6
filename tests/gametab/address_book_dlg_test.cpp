#include "gametab/address_book_dlg.h"

#include "resources/ids.h"
#include "settings/settings_store.h"

#include "support/scripted_desktop.h"
#include "support/scripted_finder.h"
#include "support/temp_dir.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace {

std::vector<std::string> listed(Dialog& d)
{
    auto& list = d.control<ListBox>(IDC_AB_LIST);
    std::vector<std::string> texts;
    for (int i = 0; i < list.count(); ++i)
        texts.push_back(list.itemText(i));
    return texts;
}

bool editAndRemoveEnabled(Dialog& d)
{
    bool edit = d.control(IDC_AB_EDIT).isEnabled();
    EXPECT_EQ(d.control(IDC_AB_REMOVE).isEnabled(), edit) << "Edit and Remove go together";
    return edit;
}

class AddressBookDlgTest : public ::testing::Test {
protected:
    TempDir dir;
    SettingsStore store{dir.path(), "kroveth.ini"};
    ScriptedDesktop desktop;
    CAddressBookDlg book{desktop, store};

    ServerList stored()
    {
        ServerList list;
        LoadAddressBook(store, list, true);
        return list;
    }
    std::vector<std::string> storedTexts()
    {
        std::vector<std::string> texts;
        for (const ServerEntry& entry : stored())
            texts.push_back(DisplayText(entry));
        return texts;
    }
    std::string fileBytes() { return dir.read("KrovethPerm.ini"); }

    // Adds one entry through the Add button and the Add Server dialog.
    void add(Dialog& d, std::string alias, std::string address)
    {
        desktop.expectModal(IDD_ADD_SERVER, [alias, address](Dialog& server) {
            EXPECT_EQ(server.caption(), "Add Server");
            EXPECT_EQ(server.control(IDC_AB_ALIAS).text(), "");
            EXPECT_EQ(server.control(IDC_AB_ADDRESS).text(), "");
            EXPECT_EQ(server.window()->parentWidget(), server.parent()->window())
                << "the Address Book owns it";
            typeInto(server, IDC_AB_ALIAS, alias);
            typeInto(server, IDC_AB_ADDRESS, address);
            press(server, IDOK);
        });
        press(d, IDC_AB_ADD);
    }
};

TEST_F(AddressBookDlgTest, EmptyBookShowsAnEmptyListWithEditAndRemoveDisabled)
{
    desktop.expectModal(IDD_ADDRESS_BOOK, [](Dialog& d) {
        EXPECT_EQ(d.caption(), "Address Book");
        EXPECT_EQ(listed(d), std::vector<std::string>{});
        EXPECT_FALSE(editAndRemoveEnabled(d));
        EXPECT_TRUE(d.control(IDC_AB_ADD).isEnabled());
        EXPECT_TRUE(d.control(IDC_AB_CLEAR).isEnabled());
        press(d, IDCANCEL);
    });
    EXPECT_EQ(book.runModal(), IDCANCEL);
    EXPECT_EQ(fileBytes(), "") << "nothing is written";
}

TEST_F(AddressBookDlgTest, ShowsTheStoredEntriesInOrder)
{
    SaveAddressBook(store, {{"Duel", "10.0.0.1"}, {"CTF", "10.0.0.2:27961"}});
    desktop.expectModal(IDD_ADDRESS_BOOK, [](Dialog& d) {
        EXPECT_EQ(listed(d), (std::vector<std::string>{"Duel [10.0.0.1]", "CTF [10.0.0.2:27961]"}));
        EXPECT_FALSE(editAndRemoveEnabled(d)) << "nothing is selected at first";
        clickRow(d, IDC_AB_LIST, 1);
        EXPECT_TRUE(editAndRemoveEnabled(d));
        press(d, IDCANCEL);
    });
    EXPECT_EQ(book.runModal(), IDCANCEL);
}

TEST_F(AddressBookDlgTest, AddedEntriesWithTheSameAddressAreSavedOnOK)
{
    desktop.expectModal(IDD_ADDRESS_BOOK, [this](Dialog& d) {
        add(d, "Duel", "10.0.0.1:27960");
        add(d, "Instagib", "10.0.0.1:27960");
        EXPECT_EQ(listed(d),
                  (std::vector<std::string>{"Duel [10.0.0.1:27960]", "Instagib [10.0.0.1:27960]"}));
        EXPECT_EQ(fileBytes(), "") << "the file waits for OK";
        press(d, IDOK);
    });
    EXPECT_EQ(book.runModal(), IDOK);
    EXPECT_EQ(storedTexts(),
              (std::vector<std::string>{"Duel [10.0.0.1:27960]", "Instagib [10.0.0.1:27960]"}));

    desktop.expectModal(IDD_ADDRESS_BOOK, [](Dialog& d) {
        EXPECT_EQ(listed(d),
                  (std::vector<std::string>{"Duel [10.0.0.1:27960]", "Instagib [10.0.0.1:27960]"}));
        press(d, IDCANCEL);
    });
    CAddressBookDlg reopened(desktop, store);
    EXPECT_EQ(reopened.runModal(), IDCANCEL);
}

TEST_F(AddressBookDlgTest, AddIsAppendedAfterTheStoredEntries)
{
    SaveAddressBook(store, {{"b", "2"}});
    desktop.expectModal(IDD_ADDRESS_BOOK, [this](Dialog& d) {
        add(d, "a", "1");
        press(d, IDOK);
    });
    book.runModal();
    EXPECT_EQ(storedTexts(), (std::vector<std::string>{"b [2]", "a [1]"}));
}

TEST_F(AddressBookDlgTest, CancelledAddAddsNothing)
{
    desktop.expectModal(IDD_ADDRESS_BOOK, [this](Dialog& d) {
        desktop.expectModal(IDD_ADD_SERVER, [](Dialog& server) {
            typeInto(server, IDC_AB_ALIAS, "Duel");
            press(server, IDCANCEL);
        });
        press(d, IDC_AB_ADD);
        EXPECT_EQ(listed(d), std::vector<std::string>{});
        press(d, IDOK);
    });
    book.runModal();
    EXPECT_TRUE(stored().empty());
}

TEST_F(AddressBookDlgTest, CancelLeavesTheFileUnchanged)
{
    SaveAddressBook(store, {{"Duel", "10.0.0.1"}, {"CTF", "10.0.0.2"}});
    std::string before = fileBytes();
    desktop.expectModal(IDD_ADDRESS_BOOK, [this](Dialog& d) {
        add(d, "Lan", "192.168.0.10");
        clickRow(d, IDC_AB_LIST, 0);
        desktop.expectMessage("Are you sure you want to remove this item", IDYES);
        press(d, IDC_AB_REMOVE);
        EXPECT_EQ(listed(d), (std::vector<std::string>{"CTF [10.0.0.2]", "Lan [192.168.0.10]"}));
        press(d, IDCANCEL);
    });
    EXPECT_EQ(book.runModal(), IDCANCEL);
    EXPECT_EQ(fileBytes(), before);
}

TEST_F(AddressBookDlgTest, DoubleClickEditsTheEntryAndAnEmptyAliasIsRefused)
{
    SaveAddressBook(store, {{"Duel", "10.0.0.1"}, {"CTF", "10.0.0.2:27961"}});
    desktop.expectModal(IDD_ADDRESS_BOOK, [this](Dialog& d) {
        desktop.expectModal(IDD_ADD_SERVER, [this](Dialog& server) {
            EXPECT_EQ(server.caption(), "Edit Server");
            EXPECT_EQ(server.control(IDC_AB_ALIAS).text(), "CTF");
            EXPECT_EQ(server.control(IDC_AB_ADDRESS).text(), "10.0.0.2:27961");
            typeInto(server, IDC_AB_ALIAS, "");
            desktop.expectMessage("You need to enter an alias for this server", IDOK,
                                  "No Server Alias", MessageIcon::Information);
            press(server, IDOK);
            EXPECT_FALSE(server.isEnded()) << "the dialog stays open";
            EXPECT_EQ(QApplication::focusWidget(), server.control(IDC_AB_ALIAS).widget());
            press(server, IDCANCEL);
        });
        doubleClickRow(d, IDC_AB_LIST, 1);
        EXPECT_TRUE(desktop.done()) << "the double-click opened the editor";
        EXPECT_EQ(listed(d), (std::vector<std::string>{"Duel [10.0.0.1]", "CTF [10.0.0.2:27961]"}))
            << "a cancelled edit changes nothing";
        press(d, IDCANCEL);
    });
    book.runModal();
}

TEST_F(AddressBookDlgTest, EditStoresBothValuesBackAndKeepsTheEntrySelected)
{
    SaveAddressBook(store, {{"Duel", "10.0.0.1"}, {"CTF", "10.0.0.2"}, {"FFA", "10.0.0.3"}});
    desktop.expectModal(IDD_ADDRESS_BOOK, [this](Dialog& d) {
        clickRow(d, IDC_AB_LIST, 1);
        desktop.expectModal(IDD_ADD_SERVER, [](Dialog& server) {
            EXPECT_EQ(server.caption(), "Edit Server");
            typeInto(server, IDC_AB_ALIAS, "CTF Night");
            typeInto(server, IDC_AB_ADDRESS, "ctf.example.org:27962");
            press(server, IDOK);
        });
        press(d, IDC_AB_EDIT);
        EXPECT_EQ(listed(d),
                  (std::vector<std::string>{"Duel [10.0.0.1]", "CTF Night [ctf.example.org:27962]",
                                            "FFA [10.0.0.3]"}));
        EXPECT_EQ(d.control<ListBox>(IDC_AB_LIST).currentIndex(), 1);
        EXPECT_TRUE(editAndRemoveEnabled(d));
        press(d, IDOK);
    });
    book.runModal();
    EXPECT_EQ(storedTexts(),
              (std::vector<std::string>{"Duel [10.0.0.1]", "CTF Night [ctf.example.org:27962]",
                                        "FFA [10.0.0.3]"}));
}

TEST_F(AddressBookDlgTest, RemoveAsksAndNoKeepsTheEntry)
{
    SaveAddressBook(store, {{"a", "1"}, {"b", "2"}, {"c", "3"}});
    desktop.expectModal(IDD_ADDRESS_BOOK, [this](Dialog& d) {
        clickRow(d, IDC_AB_LIST, 1);
        desktop.expectMessage("Are you sure you want to remove this item", IDNO,
                              "Really Remove This Item?", MessageIcon::Question);
        press(d, IDC_AB_REMOVE);
        EXPECT_EQ(listed(d), (std::vector<std::string>{"a [1]", "b [2]", "c [3]"}));
        ASSERT_FALSE(desktop.messages.empty());
        EXPECT_EQ(desktop.messages.back().buttons, MessageButtons::YesNo);

        desktop.expectMessage("Are you sure you want to remove this item", IDYES,
                              "Really Remove This Item?", MessageIcon::Question);
        press(d, IDC_AB_REMOVE);
        EXPECT_EQ(listed(d), (std::vector<std::string>{"a [1]", "c [3]"}));
        EXPECT_FALSE(editAndRemoveEnabled(d)) << "nothing is selected after a removal";
        press(d, IDOK);
    });
    book.runModal();
    EXPECT_EQ(storedTexts(), (std::vector<std::string>{"a [1]", "c [3]"}));
}

TEST_F(AddressBookDlgTest, ClearAsksAndYesEmptiesTheList)
{
    SaveAddressBook(store, {{"a", "1"}, {"b", "2"}});
    desktop.expectModal(IDD_ADDRESS_BOOK, [this](Dialog& d) {
        clickRow(d, IDC_AB_LIST, 0);
        desktop.expectMessage("Are you sure you want to clear the server list?", IDNO,
                              "Clear Server List?", MessageIcon::Question);
        press(d, IDC_AB_CLEAR);
        EXPECT_EQ(listed(d).size(), 2u);
        ASSERT_FALSE(desktop.messages.empty());
        EXPECT_EQ(desktop.messages.back().buttons, MessageButtons::YesNo);

        desktop.expectMessage("Are you sure you want to clear the server list?", IDYES,
                              "Clear Server List?", MessageIcon::Question);
        press(d, IDC_AB_CLEAR);
        EXPECT_EQ(listed(d), std::vector<std::string>{});
        EXPECT_FALSE(editAndRemoveEnabled(d));
        press(d, IDOK);
    });
    book.runModal();
    EXPECT_TRUE(stored().empty());
    EXPECT_EQ(store.ReadSetting("ServerAddressCount", "", "AddressBook", kPermanentSettingsFile),
              "0");
    EXPECT_EQ(store.ReadSetting("ServerNameCount", "", "AddressBook", kPermanentSettingsFile), "0");
}

// The buttons are disabled without a selection, but the handlers still refuse to act on none,
// even on the row the focused list makes current without highlighting it.
class AddressBookNoSelectionTest : public AddressBookDlgTest,
                                   public ::testing::WithParamInterface<int> {};

TEST_P(AddressBookNoSelectionTest, SaysToSelectSomething)
{
    SaveAddressBook(store, {{"a", "1"}});
    desktop.expectModal(IDD_ADDRESS_BOOK, [this](Dialog& d) {
        desktop.expectMessage("You need to select something", IDOK, "Nothing Selected",
                              MessageIcon::Information);
        EXPECT_FALSE(editAndRemoveEnabled(d));
        d.notify(GetParam(), Notification::Clicked);
        EXPECT_TRUE(desktop.done());
        EXPECT_EQ(listed(d), std::vector<std::string>{"a [1]"});
        press(d, IDCANCEL);
    });
    book.runModal();
}

INSTANTIATE_TEST_SUITE_P(EditAndRemove, AddressBookNoSelectionTest,
                         ::testing::Values(IDC_AB_EDIT, IDC_AB_REMOVE),
                         [](const ::testing::TestParamInfo<int>& caseInfo) {
                             return caseInfo.param == IDC_AB_EDIT ? std::string("Edit")
                                                                  : std::string("Remove");
                         });

// ---- the Add Server dialog ----------------------------------------------------------------------

class AddServerDlgTest : public ::testing::Test {
protected:
    ScriptedDesktop desktop;
    CAddServerDlg server{desktop};
};

TEST_F(AddServerDlgTest, KeepsTheTemplateCaptionWithoutOne)
{
    desktop.expectModal(IDD_ADD_SERVER, [](Dialog& d) {
        EXPECT_EQ(d.caption(), "Add Server");
        press(d, IDCANCEL);
    });
    EXPECT_EQ(server.runModal(), IDCANCEL);
}

TEST_F(AddServerDlgTest, ShowsTheFieldsAndReturnsWhatWasTyped)
{
    server.m_strCaption = "Edit Server";
    server.m_strAlias = "Duel";
    server.m_strAddress = "10.0.0.1";
    desktop.expectModal(IDD_ADD_SERVER, [](Dialog& d) {
        EXPECT_EQ(d.caption(), "Edit Server");
        EXPECT_EQ(d.control(IDC_AB_ALIAS).text(), "Duel");
        EXPECT_EQ(d.control(IDC_AB_ADDRESS).text(), "10.0.0.1");
        typeInto(d, IDC_AB_ADDRESS, "duel.example.org:27960");
        pressKey(d, Qt::Key_Return);
    });
    EXPECT_EQ(server.runModal(), IDOK);
    EXPECT_EQ(server.m_strAlias, "Duel");
    EXPECT_EQ(server.m_strAddress, "duel.example.org:27960");
}

TEST_F(AddServerDlgTest, EmptyAliasThenEmptyAddressAreRefused)
{
    desktop.expectModal(IDD_ADD_SERVER, [this](Dialog& d) {
        desktop.expectMessage("You need to enter an alias for this server", IDOK, "No Server Alias",
                              MessageIcon::Information);
        press(d, IDOK);
        EXPECT_FALSE(d.isEnded());
        EXPECT_EQ(QApplication::focusWidget(), d.control(IDC_AB_ALIAS).widget());

        typeInto(d, IDC_AB_ALIAS, "Duel");
        desktop.expectMessage("You need to enter an address for this server", IDOK,
                              "No Server Address", MessageIcon::Information);
        press(d, IDOK);
        EXPECT_FALSE(d.isEnded());
        EXPECT_EQ(QApplication::focusWidget(), d.control(IDC_AB_ADDRESS).widget());

        typeInto(d, IDC_AB_ADDRESS, "10.0.0.1");
        press(d, IDOK);
    });
    EXPECT_EQ(server.runModal(), IDOK);
    EXPECT_EQ(server.m_strAlias, "Duel");
    EXPECT_EQ(server.m_strAddress, "10.0.0.1");
}

TEST_F(AddServerDlgTest, AnEmptyAddressIsRefusedEvenWithAnAlias)
{
    server.m_strAlias = "Duel";
    desktop.expectModal(IDD_ADD_SERVER, [this](Dialog& d) {
        desktop.expectMessage("You need to enter an address for this server", IDOK,
                              "No Server Address", MessageIcon::Information);
        press(d, IDOK);
        EXPECT_FALSE(d.isEnded());
        press(d, IDCANCEL);
    });
    EXPECT_EQ(server.runModal(), IDCANCEL);
}

} // namespace

namespace {

std::vector<std::string> statusColumn(Dialog& d, int col)
{
    auto& list = d.control<ListView>(IDC_AB_STATUS);
    std::vector<std::string> texts;
    for (int row = 0; row < list.count(); ++row)
        texts.push_back(list.itemText(row, col));
    return texts;
}

class AddressBookStatusTest : public ::testing::Test {
protected:
    TempDir dir;
    SettingsStore store{dir.path(), "kroveth.ini"};
    ScriptedDesktop desktop;
    FinderScript finders;
};

TEST_F(AddressBookStatusTest, EachEntryShowsWhatItsServerSaysWhileTheBookIsOpen)
{
    SaveAddressBook(store, {{"Duel", "10.0.0.1"},
                            {"CTF", "ctf.example.org:27961"},
                            {"Gone", "10.0.0.9"},
                            {"Typo", "nowhere.invalid"}});
    CAddressBookDlg book(desktop, store, finders.factory());
    desktop.expectModal(IDD_ADDRESS_BOOK, [this](Dialog& d) {
        ASSERT_EQ(finders.log->queries.size(), 1u);
        EXPECT_EQ(finders.log->queries[0],
                  (std::vector<std::string>{"10.0.0.1", "ctf.example.org:27961", "10.0.0.9",
                                            "nowhere.invalid"}));
        EXPECT_EQ(statusColumn(d, 1),
                  (std::vector<std::string>{"asking...", "asking...", "asking...", "asking..."}));
        ScriptedFinder& f = *finders.current();
        servers::ServerRecord duel =
            AnsweredServer("10.0.0.1:27960", "^3Duel ^7Night", "q3dm17", 1, 2, 23);
        duel.requestedAs = "10.0.0.1";
        f.answer(duel);
        servers::ServerRecord gone;
        gone.address = gone.requestedAs = "10.0.0.9";
        gone.state = servers::ServerRecord::State::NoAnswer;
        f.answer(gone);
        servers::ServerRecord typo;
        typo.address = typo.requestedAs = "nowhere.invalid";
        typo.state = servers::ServerRecord::State::Unresolved;
        f.answer(typo);
        f.finish();
        EXPECT_EQ(statusColumn(d, 0), (std::vector<std::string>{"Duel", "CTF", "Gone", "Typo"}));
        EXPECT_EQ(statusColumn(d, 1), (std::vector<std::string>{"Duel Night", "asking...",
                                                                "no answer", "unknown host"}));
        EXPECT_EQ(statusColumn(d, 2), (std::vector<std::string>{"q3dm17", "", "", ""}));
        EXPECT_EQ(statusColumn(d, 3), (std::vector<std::string>{"1/2", "", "", ""}));
        EXPECT_EQ(statusColumn(d, 4), (std::vector<std::string>{"23", "", "", ""}));
        press(d, IDCANCEL);
    });
    EXPECT_EQ(book.runModal(), IDCANCEL);
}

TEST_F(AddressBookStatusTest, AnAddedEntryIsAskedAndAnEmptyBookAsksNothing)
{
    CAddressBookDlg book(desktop, store, finders.factory());
    desktop.expectModal(IDD_ADDRESS_BOOK, [this](Dialog& d) {
        EXPECT_TRUE(finders.log->queries.empty()) << "nothing to ask";
        desktop.expectModal(IDD_ADD_SERVER, [](Dialog& server) {
            typeInto(server, IDC_AB_ALIAS, "Home");
            typeInto(server, IDC_AB_ADDRESS, "192.168.0.10");
            press(server, IDOK);
        });
        press(d, IDC_AB_ADD);
        ASSERT_EQ(finders.log->queries.size(), 1u);
        EXPECT_EQ(finders.log->queries[0], std::vector<std::string>{"192.168.0.10"});
        EXPECT_EQ(statusColumn(d, 1), std::vector<std::string>{"asking..."});
        press(d, IDCANCEL);
    });
    book.runModal();
}

} // namespace
