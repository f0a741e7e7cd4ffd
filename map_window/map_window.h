#pragma once

#include "map_settings.h"
#include "map_window_surface.h"
#include "render_map.h"
#include "twips.h"

#include <QKeySequence>
#include <QMainWindow>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QActionGroup;
class QMenu;
class QPushButton;
class QScrollBar;
class QWheelEvent;

namespace quorvel {

class ColourKeyFrame;
class MapPicture;
class MapReadout;
class MapScrollBar;
class MenuBarRows;
class SaveMapCommand;

// One entry of a menu, or a command of the bar: its caption, the key that gives it
// without the menus, if any, and whether that key works in the program's other windows
// too.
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

    // Start-up before the window is shown. False when there is no elevation file: the
    // missing-file message has been shown and the program is to end.
    bool Form_Load();

    // What the drawing pass and the grid draw on.
    MapWindowSurface& surface() const noexcept { return *surface_; }

    // Menu commands, as the menus run them.
    void m_scale_Click();
    void m_scalepct_Click(std::int16_t index);
    void m_deg_Click(std::int16_t index);
    void m_colours_Click();
    void m_setcol_Click(std::int16_t index);
    void m_drawmap_Click();
    void m_savemap_Click();
    void m_grid_Click(std::int16_t index);
    void HideButton_Click();
    [[noreturn]] void m_end_Click();

    // Scroll bars.
    void checksize(std::int32_t width, std::int16_t height);
    void mapscroll();
    void Form_Resize();
    void Hscrbar_Change();
    void Vscrbar_Change();

    // The caption, set whenever the window becomes active.
    void Form_Activate();

    const QImage& picture() const;
    // The menu bar's items in order, however many rows they take.
    const QList<QAction*>& menuBarItems() const;
    MenuBarRows* menuBarRows() const noexcept { return menuRows_; }
    // Places and sizes as the window keeps them, in twips; the widgets show them
    // rounded to pixels.
    TwipsRect pictureTwips() const noexcept { return dmapTwips_; }
    TwipsRect hscrbarTwips() const noexcept { return hscrbarTwips_; }
    TwipsRect vscrbarTwips() const noexcept { return vscrbarTwips_; }
    TwipsRect cornerTwips() const noexcept { return cornerTwips_; }
    // The window's client area, in twips.
    double innerWidth() const;
    double innerHeight() const;

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool GetETOPO5();
    void createControls();
    void createActions();

    // Whether one entry of a group carries a check mark: the choice it holds.
    enum class Marks { None, Choice };
    QActionGroup* entryGroup(const std::vector<MenuEntry>& entries, const QString& name, Marks marks);
    QAction* command(const MenuEntry& entry, const char* name);
    void showChoices();
    QString drawingDescription() const;
    void describePicture();
    static std::int16_t entryOf(const QAction* entry);
    void m_scalepct_Chosen(QAction* entry);
    void m_deg_Chosen(QAction* entry);
    void m_grid_Chosen(QAction* entry);
    void m_setcol_Chosen(QAction* entry);
    void m_help_Chosen(QAction* entry);
    void createMenus();
    QAction* commandAction(MapCommand command) const;
    void enableCommandsFor(RunStage stage);
    void placePicture();
    void setTwips(QWidget* widget, TwipsRect& rect, int TwipsRect::*field, float value);
    void scrollChange(QScrollBar* bar, double seen, double pictureSize, int TwipsRect::*offset);
    bool scrollByWheel(QWheelEvent* wheel);

    MapSettings& settings_;
    std::unique_ptr<MapWindowSurface> surface_;
    std::unique_ptr<WindowMapRenderer> renderer_;

    QWidget* client_ = nullptr;
    MapPicture* dmap_ = nullptr;
    MapReadout* readout_ = nullptr;
    ColourKeyFrame* altKey_ = nullptr;
    MapScrollBar* hscrbar_ = nullptr;
    MapScrollBar* vscrbar_ = nullptr;
    QPushButton* corner_ = nullptr;
    std::unique_ptr<SaveMapCommand> saveMap_;

    // File1: the listing of the current folder when the window was made, never
    // refreshed.
    std::vector<std::string> file1_;

    // Places and sizes before the first layout.
    TwipsRect dmapTwips_{0, 0, 11655, 8895};
    TwipsRect hscrbarTwips_{0, 12000, 10575, 255};
    TwipsRect vscrbarTwips_{12600, 0, 255, 8895};
    TwipsRect cornerTwips_{12000, 7200, 375, 255};

    MenuBarRows* menuRows_ = nullptr;
    QMenu* m_file_ = nullptr;
    QMenu* m_scale_ = nullptr;
    QMenu* m_long_ = nullptr;
    QMenu* m_g_ = nullptr;
    QMenu* m_colours_ = nullptr;
    QMenu* m_h_ = nullptr;
    QAction* m_end_ = nullptr;
    QActionGroup* m_scalepct_ = nullptr;
    QActionGroup* m_deg_ = nullptr;
    QActionGroup* m_grid_ = nullptr;
    QActionGroup* m_setcol_ = nullptr;
    QAction* m_drawmap_ = nullptr;
    QAction* m_savemap_ = nullptr;
    QActionGroup* m_help_ = nullptr;
    QAction* prcent_ = nullptr;
    // The Add Grid entry last laid on the picture since it was drawn, or -1.
    int gridOnPicture_ = -1;
    // The last drawing, as a screen reader is told of it; empty before the first.
    QString drawnMap_;
};

}  // namespace quorvel
