#include "content/levelshots.h"
#include "content/maps_dlg.h"
#include "resources/ids.h"

#include "support/case_name.h"
#include "support/scripted_desktop.h"
#include "support/temp_dir.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using Names = std::vector<std::string>;

std::string encoded(const QImage& picture, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, format);
    return bytes.toStdString();
}

// An uncompressed true-colour TGA of one colour, bottom row first, as the game's are.
std::string tga(int width, int height)
{
    std::string file(18, '\0');
    file[2] = 2;
    file[12] = char(width & 0xff);
    file[13] = char(width >> 8);
    file[14] = char(height & 0xff);
    file[15] = char(height >> 8);
    file[16] = 24;
    for (int i = 0; i < width * height; ++i)
        file += std::string("\x20\x80\xe0", 3);
    return file;
}

std::string jpeg()
{
    QImage picture(64, 64, QImage::Format_RGB32);
    picture.fill(QColor(200, 40, 40));
    return encoded(picture, "JPEG");
}

struct HostileCase {
    const char* what;
    std::string bytes;
    const char* name;
};

// Pictures from the internet that must leave the placeholder in place.
std::vector<HostileCase> hostilePictures()
{
    QImage huge(20000, 20000, QImage::Format_Mono);
    huge.fill(0);
    std::string lyingTga = tga(128, 128);
    lyingTga.resize(lyingTga.size() / 2);
    std::string hugeTga = tga(1, 1);
    hugeTga[12] = hugeTga[13] = hugeTga[14] = hugeTga[15] = char(0xff);
    return {
        {"empty", "", "levelshots/a.jpg"},
        {"a JPEG of garbage", "\xff\xd8\xff\xe0 not a picture at all, only words", "a.jpg"},
        {"a PNG bomb named .jpg", encoded(huge, "PNG"), "a.jpg"},
        {"a PNG bomb", encoded(huge, "PNG"), "a.png"},
        {"a TGA shorter than its size", lyingTga, "a.tga"},
        {"a TGA claiming 65535 square", hugeTga, "a.TGA"},
        {"a JPEG named .tga", jpeg(), "a.tga"},
        {"a kind the engine does not read", encoded(QImage(8, 8, QImage::Format_RGB32), "BMP"),
         "a.bmp"},
    };
}

class HostilePictureTest : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostilePictureTest, DecodesToNothing)
{
    EXPECT_TRUE(DecodeLevelshotBytes(GetParam().bytes, GetParam().name, {128, 96}).isNull());
}

INSTANTIATE_TEST_SUITE_P(Table, HostilePictureTest, ::testing::ValuesIn(hostilePictures()),
                         CaseName());

TEST(LevelshotTest, JpegAndTgaDecodeStretchedToTheAskedSize)
{
    for (const auto& [bytes, name] : std::vector<std::pair<std::string, const char*>>{
             {jpeg(), "a.JPG"}, {tga(128, 128), "a.tga"}}) {
        QImage picture = DecodeLevelshotBytes(bytes, name, {128, 96});
        ASSERT_FALSE(picture.isNull()) << name;
        EXPECT_EQ(picture.size(), QSize(128, 96)) << name;
    }
}

// A two by two TGA: red, green over blue, white as shown, stored in either row order.
std::string tgaRedGreenBlueWhite(bool topFirst)
{
    std::string file = tga(2, 2).substr(0, 18);
    file[17] = topFirst ? char(0x20) : '\0';
    const std::string red("\x00\x00\xff", 3), green("\x00\xff\x00", 3), blue("\xff\x00\x00", 3),
        white("\xff\xff\xff", 3);
    return file + (topFirst ? red + green + blue + white : blue + white + red + green);
}

TEST(LevelshotTest, ATgaAtItsOwnSizeIsEveryPixelOfItOwnedByTheImage)
{
    const std::vector<QRgb> expected = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255),
                                        qRgb(255, 255, 255)};
    for (bool topFirst : {true, false}) {
        QImage picture;
        {
            std::string bytes = tgaRedGreenBlueWhite(topFirst);
            picture = DecodeLevelshotBytes(bytes, "levelshots/a.tga", {2, 2});
            std::fill(bytes.begin(), bytes.end(), '\x55');
        }
        // Freed memory filled with something else: an image left pointing at the decoder's
        // buffer would show it.
        for (int round = 0; round < 4; ++round)
            std::vector<unsigned char>(4096, static_cast<unsigned char>(0xa5 + round));
        ASSERT_EQ(picture.size(), QSize(2, 2)) << topFirst;
        std::vector<QRgb> shown;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                shown.push_back(picture.pixel(x, y));
        EXPECT_EQ(shown, expected) << (topFirst ? "top row first" : "bottom row first");
        // A detached copy: nothing else shares or frees its pixels.
        QImage copy = picture;
        copy.detach();
        EXPECT_EQ(copy, picture);
    }
}

MapIndexEntry entry(std::string name, std::optional<std::string> levelshot,
                    std::optional<ArenaRecord> arena)
{
    MapIndexEntry map;
    map.name = std::move(name);
    map.copies.push_back({"", "", "/game/baseq3/maps/" + map.name + ".bsp"});
    if (levelshot)
        map.levelshot = GameFileSource{"", "", *levelshot};
    map.arena = std::move(arena);
    return map;
}

ArenaRecord record(std::string longName, std::vector<std::string> types,
                   std::vector<std::string> bots = {}, int fragLimit = -1)
{
    ArenaRecord arena;
    arena.longName = std::move(longName);
    arena.types = std::move(types);
    arena.bots = std::move(bots);
    arena.fragLimit = fragLimit;
    return arena;
}

class MapsDlgTest : public ::testing::Test {
public:
    MapsDlgTest()
    {
        dir.write("shots/dm1.jpg", jpeg());
        dir.write("shots/ctf1.tga", tga(128, 128));
        maps.push_back(entry("aggressor", dir.write("shots/aggressor.tga", tga(64, 64)),
                             record("Aggressor", {"ffa", "team"})));
        maps.back().copies = {{"/oa/pak1-maps.pk3", "maps/aggressor.bsp", ""},
                              {"/oa/pak6-patch088.pk3", "maps/aggressor.bsp", ""}};
        maps.back().playedCopy = 1;
        maps.push_back(entry("custom", dir.write("shots/custom.jpg", "\xff\xd8 broken"), {}));
        maps.push_back(
            entry("oa_ctf1", dir.file("shots/ctf1.tga"), record("Flag Fortress", {"ctf"})));
        maps.push_back(
            entry("oa_dm1", dir.file("shots/dm1.jpg"),
                  record("Place of Two Deaths", {"ffa", "tourney"}, {"sarge", "major"}, 15)));
        maps.push_back(entry("lying", dir.write("shots/lying.tga", tga(128, 128).substr(0, 900)),
                             record("Lying Picture", {"ctf"})));
        maps.push_back(entry("unseen", std::nullopt, record("No Picture", {"ffa"})));
    }
    ~MapsDlgTest() override { browser.reset(); }

    CMapsDlg& open(std::string type = {}, std::string current = {}, bool show = true)
    {
        browser = std::make_unique<CMapsDlg>(desktop, maps, std::move(type), std::move(current));
        browser->create();
        if (show)
            showActive(*browser);
        return *browser;
    }
    PictureGrid& grid() { return browser->control<PictureGrid>(IDC_MAPS_GRID); }
    int row(const std::string& name)
    {
        for (int r = 0; r < grid().count(); ++r)
            if (maps[size_t(r)].name == name)
                return r;
        return -1;
    }
    std::string typeShown() { return browser->control<ComboBox>(IDC_MAPS_TYPE).text(); }

    TempDir dir;
    std::vector<MapIndexEntry> maps;
    ScriptedDesktop desktop;
    std::unique_ptr<CMapsDlg> browser;
};

TEST_F(MapsDlgTest, TilesShowLongAndFileNamesAndWhichCopyPlays)
{
    open();
    ASSERT_EQ(grid().count(), 6);
    EXPECT_EQ(grid().caption(row("oa_dm1")), "Place of Two Deaths\noa_dm1");
    EXPECT_EQ(grid().caption(row("custom")), "custom");
    EXPECT_EQ(grid().caption(row("aggressor")),
              "Aggressor\naggressor\n2 copies; plays pak6-patch088.pk3");
    EXPECT_EQ(browser->control(IDC_MAPS_COUNT).text(), "6 of 6 maps");
}

TEST_F(MapsDlgTest, TheTextFilterLooksInBothNamesWithoutCase)
{
    open();
    const std::vector<std::pair<const char*, Names>> table = {
        {"two DEATHS", {"oa_dm1"}},
        {"OA_", {"oa_ctf1", "oa_dm1"}},
        {"fort", {"oa_ctf1"}},
        {"nothing like it", {}},
        {"", {"aggressor", "custom", "oa_ctf1", "oa_dm1", "lying", "unseen"}},
    };
    for (const auto& [text, shown] : table) {
        typeInto(*browser, IDC_MAPS_FILTER, text);
        EXPECT_EQ(browser->ShownMaps(), shown) << text;
    }
    typeInto(*browser, IDC_MAPS_FILTER, "fort");
    EXPECT_EQ(browser->control(IDC_MAPS_COUNT).text(), "1 of 6 maps");
}

TEST_F(MapsDlgTest, TheGameTypeFilterStartsAtTheTabsTypeAndKeepsMapsWithoutARecord)
{
    open("CTF");
    EXPECT_EQ(browser->GameTypeChoices(), (Names{"All", "ffa", "tourney", "team", "ctf"}));
    EXPECT_EQ(typeShown(), "ctf");
    EXPECT_EQ(browser->ShownMaps(), (Names{"custom", "oa_ctf1", "lying"}));

    // The player picks another type in the box.
    browser->control(IDC_MAPS_TYPE).setFocus();
    pressKey(*browser, Qt::Key_Home);
    EXPECT_EQ(typeShown(), "All");
    EXPECT_EQ(browser->ShownMaps().size(), 6u);
    pressKey(*browser, Qt::Key_Down);
    EXPECT_EQ(typeShown(), "ffa");
    EXPECT_EQ(browser->ShownMaps(), (Names{"aggressor", "custom", "oa_dm1", "unseen"}));
}

TEST_F(MapsDlgTest, ATabTypeNoRecordListsIsOfferedAndAnUnknownOneShowsAll)
{
    open("lms");
    EXPECT_EQ(typeShown(), "lms");
    EXPECT_EQ(browser->ShownMaps(), (Names{"custom"}));
    browser.reset();
    open("");
    EXPECT_EQ(typeShown(), "All");
}

TEST_F(MapsDlgTest, TheDetailsShowTheCurrentMap)
{
    open({}, "OA_DM1");
    EXPECT_EQ(grid().currentIndex(), row("oa_dm1"));
    EXPECT_EQ(browser->control(IDC_MAPS_TITLE).text(), "Place of Two Deaths");
    EXPECT_EQ(browser->control(IDC_MAPS_FILE).text(), "oa_dm1");
    EXPECT_EQ(browser->control(IDC_MAPS_TYPES).text(), "ffa tourney");
    EXPECT_EQ(browser->control(IDC_MAPS_BOTS).text(), "sarge, major");
    EXPECT_EQ(browser->control(IDC_MAPS_FRAGS).text(), "15");
    EXPECT_EQ(browser->control(IDC_MAPS_PLAYS).text(), "/game/baseq3/maps/oa_dm1.bsp");

    clickRow(*browser, IDC_MAPS_GRID, row("aggressor"));
    EXPECT_EQ(browser->control(IDC_MAPS_TITLE).text(), "Aggressor");
    EXPECT_EQ(browser->control(IDC_MAPS_PLAYS).text(), "pak6-patch088.pk3");
    EXPECT_EQ(browser->control(IDC_MAPS_COPIES).text(), "pak1-maps.pk3\npak6-patch088.pk3");
    EXPECT_EQ(browser->control(IDC_MAPS_COPIES).toolTip(),
              "/oa/pak1-maps.pk3\n/oa/pak6-patch088.pk3");
    EXPECT_EQ(browser->control(IDC_MAPS_FRAGS).text(), "-");

    // Filtering the current map away moves the details to the first map shown.
    typeInto(*browser, IDC_MAPS_FILTER, "fortress");
    EXPECT_EQ(browser->control(IDC_MAPS_TITLE).text(), "Flag Fortress");
}

TEST_F(MapsDlgTest, ChoosingEndsWithTheMapsName)
{
    struct Way {
        const char* what;
        std::function<void(MapsDlgTest&)> choose;
    };
    const std::vector<Way> ways = {
        {"double-click",
         [](MapsDlgTest& t) { doubleClickRow(*t.browser, IDC_MAPS_GRID, t.row("oa_ctf1")); }},
        {"Enter in the filter",
         [](MapsDlgTest& t) {
             typeInto(*t.browser, IDC_MAPS_FILTER, "fortress");
             pressKey(*t.browser, Qt::Key_Return);
         }},
        {"OK",
         [](MapsDlgTest& t) {
             clickRow(*t.browser, IDC_MAPS_GRID, t.row("oa_ctf1"));
             press(*t.browser, IDOK);
         }},
    };
    for (const Way& way : ways) {
        open({}, "oa_dm1");
        way.choose(*this);
        EXPECT_TRUE(browser->isEnded()) << way.what;
        EXPECT_EQ(browser->result(), IDOK) << way.what;
        EXPECT_EQ(browser->m_strMap, "oa_ctf1") << way.what;
        browser.reset();
    }
}

TEST_F(MapsDlgTest, UpAndDownInTheSearchFieldMoveThroughTheTilesLeftAndRightEditTheText)
{
    for (int i = 0; i < 30; ++i)
        maps.push_back(entry("zz" + std::to_string(100 + i), std::nullopt, {}));
    open();
    typeInto(*browser, IDC_MAPS_FILTER, "zz");
    ASSERT_EQ(browser->ShownMaps().size(), 30u);
    const int before = grid().currentIndex();
    ASSERT_EQ(before, row("zz100"));
    pressKey(*browser, Qt::Key_Down);
    EXPECT_NE(grid().currentIndex(), before) << "Down moved to another tile";
    EXPECT_TRUE(browser->control(IDC_MAPS_FILTER).widget()->hasFocus()) << "the typing goes on";
    auto* edit = static_cast<QLineEdit*>(browser->control(IDC_MAPS_FILTER).widget());
    pressKey(*browser, Qt::Key_Left);
    EXPECT_EQ(edit->cursorPosition(), 1) << "Left moves in the text";
    EXPECT_NE(grid().currentIndex(), before);
    pressKey(*browser, Qt::Key_Return);
    EXPECT_TRUE(browser->isEnded());
    EXPECT_EQ(browser->m_strMap, maps[size_t(grid().currentIndex())].name);
}

TEST_F(MapsDlgTest, TheMapShownFirstIsInViewWhenItsTileIsFarDown)
{
    for (int i = 0; i < 60; ++i)
        maps.push_back(entry("zz" + std::to_string(100 + i), std::nullopt, {}));
    open({}, "zz159");
    QApplication::processEvents();
    std::vector<int> inView = grid().rowsInView();
    EXPECT_NE(std::find(inView.begin(), inView.end(), row("zz159")), inView.end());
    EXPECT_EQ(std::find(inView.begin(), inView.end(), 0), inView.end());
}

TEST_F(MapsDlgTest, OkWithNoMapShownOnlyBeeps)
{
    open();
    typeInto(*browser, IDC_MAPS_FILTER, "no such map");
    press(*browser, IDOK);
    EXPECT_FALSE(browser->isEnded());
    EXPECT_EQ(desktop.beeps, 1);
    press(*browser, IDCANCEL);
    EXPECT_EQ(browser->result(), IDCANCEL);
}

TEST_F(MapsDlgTest, OpensWithPlaceholdersThatGoodPicturesReplaceAndBrokenOnesKeep)
{
    open({}, "oa_dm1", false);
    // The pictures reach the window only through its event loop, which has not run yet: the
    // dialog is made without waiting for any.
    for (int r = 0; r < grid().count(); ++r)
        EXPECT_FALSE(grid().hasPicture(r)) << maps[size_t(r)].name;
    showActive(*browser);
    browser->FinishPictures();
    for (const char* good : {"aggressor", "oa_ctf1", "oa_dm1"})
        EXPECT_TRUE(grid().hasPicture(row(good))) << good;
    for (const char* placeholder : {"custom", "lying", "unseen"})
        EXPECT_FALSE(grid().hasPicture(row(placeholder))) << placeholder;
    EXPECT_TRUE(browser->control<Picture>(IDC_MAPS_PICTURE).hasPicture());
}

TEST(LevelshotLoaderTest, HandsEveryPictureOverOnceTheOnesPutFirstBeforeTheRest)
{
    TempDir dir;
    const GameFileSource shot{"", "", dir.write("shot.jpg", jpeg())};
    std::vector<size_t> order, lookedUp;
    {
        // One worker: the order of the queue is the order the pictures come in. Key 8 has no
        // picture; the keys are looked up only as a worker takes them.
        LevelshotLoader loader(
            {32, 24},
            [&](size_t key) {
                lookedUp.push_back(key);
                return key == 8 ? nullptr : &shot;
            },
            [&order](size_t key, const QImage& picture) {
                EXPECT_FALSE(picture.isNull());
                order.push_back(key);
            },
            1);
        for (size_t key : {0, 1, 2, 3, 4, 5, 8})
            loader.add(key);
        loader.add(3); // already queued
        EXPECT_EQ(lookedUp, (std::vector<size_t>{0}));
        // 7 was never asked for: it is queued in front with the others.
        loader.putFirst({5, 7, 4});
        loader.finish();
        EXPECT_TRUE(loader.idle());
    }
    // Key 0 was taken by the worker as soon as it was added.
    EXPECT_EQ(order, (std::vector<size_t>{0, 5, 7, 4, 1, 2, 3}));
}

} // namespace
