#pragma once

#include "content/levelshots.h"
#include "content/map_index.h"
#include "platform/dialog.h"

#include <QPixmap>

#include <map>
#include <memory>
#include <string>
#include <vector>

// The maps of the game as pictures: a tile for each map name with its levelshot, its long name
// and file name (and, for a map found more than once, which copy the engine plays), filtered by
// a text and by game type, beside the details of the current map. Choosing a map (OK, Enter or
// a double-click on its tile) ends the dialog with its name in m_strMap.
//
// The pictures are decoded on worker threads, those on screen first, and kept while the dialog
// lives: the dialog opens at once with placeholders that its pictures replace as they come.
class CMapsDlg : public Dialog {
public:
    // `maps`: the map index, shared with its owner (never copied); `gameType`: the arena type
    // the game-type filter starts at (the "&General" tab's), empty for all; `current`: the map
    // shown first (the map box's).
    CMapsDlg(Desktop& desktop, std::shared_ptr<const std::vector<MapIndexEntry>> maps,
             std::string gameType, std::string current = {});
    CMapsDlg(Desktop& desktop, std::vector<MapIndexEntry> maps, std::string gameType,
             std::string current = {});
    ~CMapsDlg() override;

    std::string m_strMap; // the map chosen; before that, the one shown first
    std::string m_strFilter;
    int m_nGameType = 0; // in the game-type box: 0 is "All", then the types by FilterGameTypes

    // The maps whose tiles are shown now, in their order.
    std::vector<std::string> ShownMaps() const;
    // The game types the filter offers, "All" first.
    std::vector<std::string> GameTypeChoices() const;
    // Waits until every picture is decoded and shown (tests, measurements).
    void FinishPictures();

    // The size of a tile's picture, and of the details' picture, in pixels.
    static QSize ThumbnailSize();

protected:
    void DoDataExchange(DataExchange& dx) override;
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void ApplyFilter();
    void ShowDetails();
    void putVisibleFirst();
    // After the grid's first paint: every picture asked for, those in view first.
    void startPictures();
    const GameFileSource* levelshot(size_t row) const;
    void thumbnailArrived(size_t row, const QImage& picture);
    void largeArrived(size_t row, const QImage& picture);
    std::string filterType() const;

    std::shared_ptr<const std::vector<MapIndexEntry>> m_index;
    const std::vector<MapIndexEntry>& m_maps; // *m_index
    std::string m_strWantedType;
    std::vector<std::string> m_types; // the filter's choices after "All"
    QPixmap m_placeholder;
    std::map<size_t, QPixmap> m_large; // the details' pictures decoded so far (null: none)
    std::unique_ptr<LevelshotLoader> m_thumbnails;
    std::unique_ptr<LevelshotLoader> m_details;
    int m_nShownRow = -1;    // the map the details show
    bool m_bPainted = false; // the grid has had its first paint
};
