#pragma once

#include "globe_turn.h"
#include "map_settings.h"
#include "map_window_surface.h"
#include "render_map.h"
#include "twips.h"

#include <QKeySequence>
#include <QMainWindow>

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QActionGroup;
class QMouseEvent;
class QMenu;
class QPushButton;
class QScrollBar;
class QWheelEvent;

namespace quorvel {

class ColourKeyFrame;
class ColourTableKeyFrame;
class MapPicture;
class MapReadout;
class MapScrollBar;
class MenuBarRows;
class SaveMapCommand;

// One entry of a menu, or a command of the bar: its caption, the key that gives it
// without the menus, if any, and whether that key works in the program's other windows
// too.
struct TableColouring;

struct MenuEntry {
    QString caption;
    QKeySequence shortcut{};
    Qt::ShortcutContext reach = Qt::WindowShortcut;
};

// The program's main window: the menu bar every action starts from, the map picture
// the drawing pass and the grid paint on, the colour key and the scroll bars that move
// a map larger than the window. The drawing is the renderer's; it reaches the picture
// through the window's surface.
class MapWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MapWindow(MapSettings& settings, QWidget* parent = nullptr);
    ~MapWindow() override;

    // Start-up before the window is shown (Form_Load). False when there is no elevation
    // file: the missing-file message has been shown and the program is to end. A grid
    // given by name is opened in place of the current folder's ETOPO5 file; one that
    // cannot be is named in a message, and the folder's file is taken after all.
    bool startUp(const std::optional<std::filesystem::path>& grid = std::nullopt);

    // Opens a grid in place of the one the map is drawn from, the whole of it. False,
    // after a message naming the file and the map left as it was, when it cannot be.
    bool openGrid(const std::filesystem::path& file);

    // What the drawing pass and the grid draw on.
    MapWindowSurface& surface() const noexcept { return *surface_; }

    const QImage& picture() const;
    // The menu bar's items in order, however many rows they take.
    const QList<QAction*>& menuBarItems() const;
    MenuBarRows* menuBarRows() const noexcept { return menuRows_; }
    // Places and sizes as the window keeps them, in twips; the widgets show them
    // rounded to pixels.
    TwipsRect pictureTwips() const noexcept { return pictureTwips_; }
    TwipsRect horizontalBarTwips() const noexcept { return horizontalBarTwips_; }
    TwipsRect verticalBarTwips() const noexcept { return verticalBarTwips_; }
    TwipsRect cornerTwips() const noexcept { return cornerTwips_; }
    // The window's client area, in twips.
    double innerWidth() const;
    double innerHeight() const;

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void createControls();
    void createActions();
    void createMenus();
    // Whether one entry of a group carries a check mark: the choice it holds.
    enum class Marks { None, Choice };
    QActionGroup* entryGroup(const std::vector<MenuEntry>& entries, const QString& name, Marks marks);
    QAction* command(const MenuEntry& entry, const char* name);
    static std::int16_t entryOf(const QAction* entry);
    QAction* commandAction(MapCommand command) const;

    // Start-up and the caption, which names the file whenever the window becomes active.
    bool findElevationFile();  // GetETOPO5
    void showCaption();        // Form_Activate

    // The menus' commands; an entry arrives as its index in the menu.
    void chooseMapSize(std::int16_t entry);         // m_scalepct_Click
    void chooseCentreMeridian(std::int16_t entry);  // m_deg_Click
    void chooseProjection(std::int16_t entry);
    void askCentreLongitude();
    void askCentreLatitude();
    bool turnByDrag(QMouseEvent* mouse);
    std::optional<GeoPoint> placeUnder(QPointF pixel) const;
    void turnGlobeTo(GeoPoint centre);
    void chooseColourScheme(std::int16_t entry);    // m_setcol_Click
    void chooseShadedRelief(bool shaded);           // m_shade
    // Colour Table from File: asks for a colour-table file and draws with it.
    void chooseColourTable();
    // Reads the file's table for this elevation file, or says why it cannot be used.
    std::shared_ptr<const TableColouring> readColourTable(const QString& file);
    // The name of the colour-table file that colours the map, without its folder; empty
    // when none does.
    QString colourTableName() const;
    void hideKey();                                 // m_colours_Click, and the key's HideButton_Click
    // Open Grid: asks for a grid file and draws it.
    void askGridFile();
    // The region the map shows: Region..., the zoom steps, Whole World and a drag.
    void askRegion();
    void zoomIn(std::optional<QPointF> pixel);
    void zoomOut();
    void showRegion(const std::optional<GeoRegion>& region);
    // What the map shows now, or would at its first zoom step: the region, else the
    // whole grid.
    GeoRegion shownRegion() const;
    // Why a region's map cannot be drawn at the chosen width, or empty.
    std::string regionSizeProblem(const GeoRegion& region) const;
    // Where the pointer is on the picture, in its pixels, when it is over it.
    std::optional<QPointF> pointerOnPicture() const;
    bool panByDrag(QMouseEvent* mouse);
    // Whether a change of the region may be drawn: not while the run has stopped.
    bool regionCommandsReachable() const;
    void drawMap();                                 // drawMap
    void layGrid(std::int16_t entry);               // layGrid
    [[noreturn]] void exitProgram();                // m_end_Click
    // Sets the map commands as they are from that stage of a run on; opening the Map
    // Size menu is one (m_scale_Click).
    void enableCommandsFor(RunStage stage);
    // The check marks of the choices.
    void showChoices();
    // What a screen reader is told the picture holds.
    QString drawingDescription() const;
    QString mapTypeDescription() const;
    void describePicture();

    // The scroll bars.
    void showBarsFor(std::int32_t width, std::int32_t height);  // checksize
    // The picture at the map's size: the chosen width, the height its map takes.
    void sizePictureForMap();
    void layOutBars();                                          // mapscroll
    void followClientSize();                                    // Form_Resize
    void followHorizontalBar();                                 // Hscrbar_Change
    void followVerticalBar();                                   // Vscrbar_Change
    void placePicture();
    void setTwips(QWidget* widget, TwipsRect& rect, int TwipsRect::*field, float value);
    void scrollChange(QScrollBar* bar, double seen, double pictureSize, int TwipsRect::*offset);
    bool scrollByWheel(QWheelEvent* wheel);

    MapSettings& settings_;
    std::unique_ptr<MapWindowSurface> surface_;
    std::unique_ptr<WindowMapRenderer> renderer_;

    QWidget* client_ = nullptr;
    MapPicture* picture_ = nullptr;           // dmap
    MapReadout* readout_ = nullptr;
    ColourKeyFrame* colourKey_ = nullptr;     // AltKey
    // The key of the colour-table file that colours the map, in the key's place.
    ColourTableKeyFrame* tableKey_ = nullptr;
    MapScrollBar* horizontalBar_ = nullptr;   // Hscrbar
    MapScrollBar* verticalBar_ = nullptr;     // Vscrbar
    QPushButton* cornerButton_ = nullptr;     // corner
    std::unique_ptr<SaveMapCommand> saveMap_;

    // The listing of the current folder when the window was made, never refreshed
    // (File1).
    std::vector<std::string> startListing_;

    // Places and sizes before the first layout.
    TwipsRect pictureTwips_{0, 0, 11655, 8895};
    TwipsRect horizontalBarTwips_{0, 12000, 10575, 255};
    TwipsRect verticalBarTwips_{12600, 0, 255, 8895};
    TwipsRect cornerTwips_{12000, 7200, 375, 255};

    // The menu bar: its menus, their entries, and the commands and the progress
    // caption on the bar itself.
    MenuBarRows* menuRows_ = nullptr;
    QMenu* fileMenu_ = nullptr;                 // m_file
    QMenu* sizeMenu_ = nullptr;                 // m_scale
    QMenu* mapTypeMenu_ = nullptr;              // m_long
    QMenu* gridMenu_ = nullptr;                 // m_g
    QMenu* schemeMenu_ = nullptr;               // m_colours
    QMenu* helpMenu_ = nullptr;                 // m_h
    QAction* exitItem_ = nullptr;               // m_end
    QAction* openGridItem_ = nullptr;
    QAction* regionItem_ = nullptr;
    QAction* zoomInItem_ = nullptr;
    QAction* zoomOutItem_ = nullptr;
    QAction* wholeWorldItem_ = nullptr;
    QActionGroup* sizeEntries_ = nullptr;       // m_scalepct
    QActionGroup* meridianEntries_ = nullptr;   // m_deg
    QActionGroup* projectionEntries_ = nullptr;
    QAction* centreLongitudeItem_ = nullptr;
    QAction* centreLatitudeItem_ = nullptr;
    QActionGroup* gridEntries_ = nullptr;       // m_grid
    QActionGroup* schemeEntries_ = nullptr;     // m_setcol
    QAction* shadeEntry_ = nullptr;             // m_shade
    QAction* colourTableItem_ = nullptr;        // Colour Table from File, after the schemes
    QAction* drawMapItem_ = nullptr;            // m_drawmap
    QAction* saveMapItem_ = nullptr;            // m_savemap
    QActionGroup* helpEntries_ = nullptr;       // m_help
    QAction* progressItem_ = nullptr;           // prcent
    // The colour-table file chosen in place of a scheme, or null.
    std::shared_ptr<const TableColouring> colourTable_;
    // The folder the file dialog last chose a colour table in.
    QString colourTableFolder_;
    // The Add Grid entry last laid on the picture since it was drawn, or -1.
    int gridOnPicture_ = -1;
    // The last drawing, as a screen reader is told of it; empty before the first.
    QString drawnMap_;
    // The grid file's name as the caption shows it, and the folder Open Grid last chose in.
    QString gridName_;
    QString gridFolder_;
    // A drawing runs; a change of region asked for meanwhile waits for its end, the
    // latest in place of any before it.
    bool drawing_ = false;
    std::optional<std::optional<GeoRegion>> pendingRegion_;
    // A drag of the map: where the button went down, in the window's pixels.
    std::optional<QPointF> dragStart_;
    // A drag that turns the globe: the place grabbed, the centre of the globe on the
    // picture, and the turn asked for while a drawing ran.
    std::optional<GeoPoint> grabbed_;
    GeoPoint drawnCentre_;
    std::optional<ProjectedSampling> drawnSampling_;
    std::optional<GeoPoint> pendingTurn_;
    // The wheel's turn with Ctrl held, towards the next zoom step.
    int zoomWheel_ = 0;
};

}  // namespace quorvel
