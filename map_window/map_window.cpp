#include "map_window.h"

#include "caption_text.h"
#include "centre_longitude_text.h"
#include "colour_key_frame.h"
#include "colour_table_colours.h"
#include "colour_table_key.h"
#include "elevation_file.h"
#include "error.h"
#include "fatal_error.h"
#include "file_error.h"
#include "folder_listing.h"
#include "geo_functions.h"
#include "globe_turn.h"
#include "grid_opening.h"
#include "grid_overlay.h"
#include "help_menu.h"
#include "map_picture.h"
#include "map_readout.h"
#include "map_request.h"
#include "map_scroll_bar.h"
#include "map_zoom.h"
#include "message_box.h"
#include "menu_bar_rows.h"
#include "program_font.h"
#include "qt_paths.h"
#include "record_file.h"
#include "region_dialog.h"
#include "region_sampling.h"
#include "rounding.h"
#include "save_map_command.h"
#include "screen_fit.h"
#include "scroll_layout.h"
#include "twips_geometry.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFontMetrics>
#include <QInputDialog>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>

namespace quorvel {

namespace {

// A menu's entries from its table, in the table's order.
template <class Table>
std::vector<MenuEntry> entriesOf(const Table& table) {
    std::vector<MenuEntry> entries;
    for (const auto& row : table) entries.push_back({QString::fromUtf8(row.caption)});
    return entries;
}

// Centre Longitude's and Centre Latitude's dialog: the centre as people write it, typed
// freely. OK or Return takes it only when it reads as one; anything else is refused with
// a word on what the field takes, the dialog staying open with the text to be put right.
// A field that drops the keys it cannot take turns 200 into 20 and 10,5 into 105 without
// a word.
class CentreDialog : public QInputDialog {
public:
    CentreDialog(QWidget* parent, std::optional<double> (*read)(std::string_view), QString refusal)
        : QInputDialog(parent), read_(read), refusal_(std::move(refusal)) {}

    std::optional<double> centre() const { return read_(textValue().trimmed().toStdString()); }

protected:
    void done(int result) override {
        if (result == QDialog::Accepted && !centre()) {
            showMessage(QMessageBox::Warning, refusal_.arg(textValue()), this);
            if (auto* field = findChild<QLineEdit*>()) field->selectAll();
            return;
        }
        QInputDialog::done(result);
    }

private:
    std::optional<double> (*read_)(std::string_view);
    QString refusal_;
};

// How wide, in average characters, a colour table's name may grow in its menu entry
// before its middle gives way to an ellipsis.
constexpr int TableNameEntryCharacters = 40;

// The window's caption: "Quorvel - v 0.25  -  Reading data from etopo5.raw". Its version
// is the program's own and does not follow the package's numbering.
constexpr const char* CaptionStart = "Quorvel - v ";
constexpr const char* CaptionVersion = "0.25";
constexpr const char* CaptionReading = "  -  Reading data from ";

// The client area of the restored window.
constexpr int RestoredClientWidth = 12900;
constexpr int RestoredClientHeight = 8955;

constexpr QRgb WindowBackColour = qRgb(255, 255, 192);

// The toolkit's maximum of a bar whose maximum the program has not set yet.
constexpr int DefaultScrollMaximum = 32767;
constexpr int ScrollSmallChange = 100;
constexpr int ScrollLargeChange = 1000;

// The tallest map a region is drawn as, in pixels: twice the widest map's width, so that
// a region of any usual shape fits while a sliver at the pole cannot take gigabytes.
constexpr int MaxRegionMapHeight = 8640;
// The wheel's turn for one zoom step, in the toolkit's eighths of a degree.
constexpr int WheelStep = 120;

// The one local file a drag carries, if it carries just that.
std::optional<QString> droppedFile(const QMimeData* data) {
    if (!data || !data->hasUrls() || data->urls().size() != 1 || !data->urls().front().isLocalFile())
        return std::nullopt;
    return data->urls().front().toLocalFile();
}

}  // namespace

MapWindow::MapWindow(MapSettings& settings, QWidget* parent)
    : QMainWindow(parent), settings_(settings) {
    setObjectName("MapWindow");
    createControls();
    createActions();
    createMenus();
    surface_ = std::make_unique<MapWindowSurface>(
        *picture_, *progressItem_, [this](MapCommand command) { return commandAction(command); }, *this);
    enableCommandsFor(RunStage::Start);
    renderer_ = std::make_unique<WindowMapRenderer>(settings_, *surface_);
    saveMap_ = std::make_unique<SaveMapCommand>(settings_, picture_->image(), *this, *menuRows_);
    // Restored, the window has its own size, or less where the screen is smaller. The
    // menu bar takes as many rows as that width needs.
    const int width = sizeFittingScreen(*this, {twipsToPixels(RestoredClientWidth), 0}).width();
    resize(sizeFittingScreen(
        *this, {width, twipsToPixels(RestoredClientHeight) + menuRows_->heightForWidth(width)}));
    layout()->activate();
    // A grid file dropped on the window opens as Open Grid does.
    setAcceptDrops(true);
}

MapWindow::~MapWindow() = default;

void MapWindow::createControls() {
    client_ = new QWidget(this);
    client_->setObjectName("client");
    QPalette palette = client_->palette();
    palette.setColor(QPalette::Window, QColor::fromRgb(WindowBackColour));
    client_->setPalette(palette);
    client_->setAutoFillBackground(true);
    QFont font = programFont(8.25);
    font.setBold(true);
    client_->setFont(font);
    client_->installEventFilter(this);
    setCentralWidget(client_);

    // Created first, so it lies beneath everything else.
    picture_ = new MapPicture(client_);
    picture_->setObjectName("dmap");
    picture_->setAccessibleName(QStringLiteral("Map"));

    readout_ = new MapReadout(*picture_);
    // A drag of the map pans a region.
    picture_->installEventFilter(this);
    placePicture();
    describePicture();

    colourKey_ = new ColourKeyFrame(client_);
    colourKey_->hide();
    connect(colourKey_->hideButton(), &QPushButton::clicked, this, &MapWindow::hideKey);

    auto makeBar = [this](Qt::Orientation orientation, const char* name, const TwipsRect& r) {
        auto* bar = new MapScrollBar(orientation, client_);
        bar->setObjectName(name);
        bar->setRange(0, DefaultScrollMaximum);
        bar->setSingleStep(ScrollSmallChange);
        bar->setPageStep(ScrollLargeChange);
        // The picture follows when the thumb is dropped, not while it is dragged.
        bar->setTracking(false);
        placeInTwips(bar, r);
        // Clicked or tabbed to, a bar takes the keys: arrows and Page Up/Down by its
        // small and large change, Home and End to its ends.
        bar->setFocusPolicy(Qt::StrongFocus);
        bar->hide();
        return bar;
    };
    horizontalBar_ = makeBar(Qt::Horizontal, "Hscrbar", horizontalBarTwips_);
    verticalBar_ = makeBar(Qt::Vertical, "Vscrbar", verticalBarTwips_);
    horizontalBar_->setAccessibleName(QStringLiteral("Map across"));
    horizontalBar_->setAccessibleDescription(QStringLiteral("Moves the map left and right"));
    verticalBar_->setAccessibleName(QStringLiteral("Map up and down"));
    verticalBar_->setAccessibleDescription(QStringLiteral("Moves the map up and down"));
    connect(horizontalBar_, &QScrollBar::valueChanged, this, &MapWindow::followHorizontalBar);
    connect(verticalBar_, &QScrollBar::valueChanged, this, &MapWindow::followVerticalBar);

    cornerButton_ = new QPushButton(client_);
    cornerButton_->setObjectName("corner");
    cornerButton_->setEnabled(false);
    cornerButton_->setFocusPolicy(Qt::NoFocus);
    placeInTwips(cornerButton_, cornerTwips_);
    cornerButton_->hide();
}

// Entries of a menu that act alike form one group, each entry's index in its data. In
// a group that holds a choice, the entry chosen carries the check mark.
QActionGroup* MapWindow::entryGroup(const std::vector<MenuEntry>& entries, const QString& name, Marks marks) {
    auto* group = new QActionGroup(this);
    group->setExclusionPolicy(marks == Marks::None ? QActionGroup::ExclusionPolicy::None
                                                   : QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        auto* a = new QAction(entries[i].caption, group);
        a->setObjectName(QString("%1(%2)").arg(name).arg(i));
        a->setData(static_cast<int>(i));
        a->setShortcut(entries[i].shortcut);
        a->setShortcutContext(entries[i].reach);
        if (entries[i].caption.isEmpty())
            a->setSeparator(true);
        else
            a->setCheckable(marks == Marks::Choice);
    }
    return group;
}

QAction* MapWindow::command(const MenuEntry& entry, const char* name) {
    auto* a = new QAction(entry.caption, this);
    a->setObjectName(name);
    a->setShortcut(entry.shortcut);
    a->setShortcutContext(entry.reach);
    return a;
}

std::int16_t MapWindow::entryOf(const QAction* entry) { return static_cast<std::int16_t>(entry->data().toInt()); }

void MapWindow::createActions() {
    // Exit and Help work from the save dialog and the help window too; Save Map only from
    // the map's own window, where the dialog's Save is not what the key would give.
    exitItem_ = command({"E&xit", QKeySequence(Qt::CTRL | Qt::Key_Q), Qt::ApplicationShortcut}, "m_end");
    connect(exitItem_, &QAction::triggered, this, &MapWindow::exitProgram);
    openGridItem_ = command({"&Open Grid...", QKeySequence(Qt::CTRL | Qt::Key_O)}, "m_opengrid");
    // The dialog opens once the menu has closed; the drawing once the dialog has.
    connect(openGridItem_, &QAction::triggered, this, &MapWindow::askGridFile, Qt::QueuedConnection);

    sizeEntries_ = entryGroup(entriesOf(MapSizes), "m_scalepct", Marks::Choice);
    connect(sizeEntries_, &QActionGroup::triggered, this, [this](QAction* entry) { chooseMapSize(entryOf(entry)); });

    meridianEntries_ = entryGroup(entriesOf(CentreMeridians), "m_deg", Marks::Choice);
    connect(meridianEntries_, &QActionGroup::triggered, this,
            [this](QAction* entry) { chooseCentreMeridian(entryOf(entry)); });
    projectionEntries_ = entryGroup(entriesOf(WorldProjections), "m_projection", Marks::Choice);
    connect(projectionEntries_, &QActionGroup::triggered, this,
            [this](QAction* entry) { chooseProjection(entryOf(entry)); });
    centreLongitudeItem_ = command({QString::fromUtf8(CentreLongitudeCaption)}, "m_centre");
    centreLongitudeItem_->setCheckable(true);
    // The dialog opens once the menu has closed, as the save dialog does.
    connect(centreLongitudeItem_, &QAction::triggered, this, &MapWindow::askCentreLongitude, Qt::QueuedConnection);
    centreLatitudeItem_ = command({QString::fromUtf8(CentreLatitudeCaption)}, "m_latitude");
    connect(centreLatitudeItem_, &QAction::triggered, this, &MapWindow::askCentreLatitude, Qt::QueuedConnection);
    regionItem_ = command({"Re&gion..."}, "m_region");
    connect(regionItem_, &QAction::triggered, this, &MapWindow::askRegion, Qt::QueuedConnection);
    // + and - as typed on the main keys (with or without Shift, whichever the layout
    // needs) or on the keypad; = for the key that carries + on many layouts.
    zoomInItem_ = command({"Zoom &In"}, "m_zoomin");
    zoomInItem_->setShortcuts({QKeySequence(Qt::Key_Plus), QKeySequence(Qt::KeypadModifier | Qt::Key_Plus),
                               QKeySequence(Qt::Key_Equal)});
    connect(zoomInItem_, &QAction::triggered, this, [this] { zoomIn(pointerOnPicture()); }, Qt::QueuedConnection);
    zoomOutItem_ = command({"Zoom O&ut"}, "m_zoomout");
    zoomOutItem_->setShortcuts({QKeySequence(Qt::Key_Minus), QKeySequence(Qt::KeypadModifier | Qt::Key_Minus)});
    connect(zoomOutItem_, &QAction::triggered, this, &MapWindow::zoomOut, Qt::QueuedConnection);
    wholeWorldItem_ = command({"&Whole World"}, "m_wholeworld");
    connect(wholeWorldItem_, &QAction::triggered, this, [this] { showRegion(std::nullopt); }, Qt::QueuedConnection);

    gridEntries_ = entryGroup(entriesOf(GridSpacings), "m_grid", Marks::Choice);
    connect(gridEntries_, &QActionGroup::triggered, this, [this](QAction* entry) { layGrid(entryOf(entry)); });

    // A scheme's index is its place in the menu; the places between are separator lines.
    std::vector<MenuEntry> schemes(static_cast<std::size_t>(ColourSchemes.back().scheme) + 1);
    for (const SchemeChoice& choice : ColourSchemes)
        schemes[static_cast<std::size_t>(choice.scheme)] = {QString::fromUtf8(choice.caption)};
    schemeEntries_ = entryGroup(schemes, "m_setcol", Marks::Choice);
    // A drawing lets events run for as long as it takes. Started from inside the menu
    // bar's own handling of a click or key, it would leave the menu bar in the middle of
    // that handling, and a menu opened during the drawing (Exit, Help) would be closed
    // again when it returned; so a drawing starts once the menu bar is done.
    connect(
        schemeEntries_, &QActionGroup::triggered, this,
        [this](QAction* entry) { chooseColourScheme(entryOf(entry)); }, Qt::QueuedConnection);
    // A switch of its own, not one of the schemes' choice: it draws at once as they do.
    shadeEntry_ = command({QString::fromUtf8(ShadedReliefSwitch.caption)}, "m_shade");
    shadeEntry_->setCheckable(true);
    connect(
        shadeEntry_, &QAction::triggered, this, [this](bool shaded) { chooseShadedRelief(shaded); },
        Qt::QueuedConnection);

    // Checked while a colour-table file colours the map, as a scheme's entry is.
    colourTableItem_ = command({QString::fromUtf8(ColourTableCommand.caption)}, "m_colourtable");
    colourTableItem_->setCheckable(true);
    connect(colourTableItem_, &QAction::triggered, this, &MapWindow::chooseColourTable, Qt::QueuedConnection);

    drawMapItem_ = command({"&Display Map      "}, "m_drawmap");
    connect(drawMapItem_, &QAction::triggered, this, &MapWindow::drawMap, Qt::QueuedConnection);
    saveMapItem_ = command({"&Save Map      ", QKeySequence(Qt::CTRL | Qt::Key_S)}, "m_savemap");
    connect(saveMapItem_, &QAction::triggered, this, [this] { saveMap_->showDialog(); });

    helpEntries_ = entryGroup(
        {{"&Help File", QKeySequence(Qt::Key_F1), Qt::ApplicationShortcut}, {"&Copyright and Version       "}},
        "m_help", Marks::None);
    connect(helpEntries_, &QActionGroup::triggered, this,
            [this](QAction* entry) { showHelpEntry(settings_, this, entryOf(entry)); });

    progressItem_ = new QAction("", this);
    progressItem_->setObjectName("prcent");
}

// The check marks show the choices the next drawing takes, and the grid last laid on
// the picture since it was drawn.
void MapWindow::showChoices() {
    auto mark = [](QActionGroup* group, int chosen) {
        for (QAction* entry : group->actions())
            if (entry->isCheckable()) entry->setChecked(entryOf(entry) == chosen);
    };
    mark(sizeEntries_, sizeEntryOfWidth(settings_.MapWidth));
    // A centre meridian entry is the choice while the centre is its own; another centre
    // is Centre Longitude's.
    int meridian = -1;
    for (std::size_t i = 0; i < CentreMeridians.size(); ++i)
        if (CentreMeridians[i].centre == settings_.CentreLongitude) meridian = static_cast<int>(i);
    mark(meridianEntries_, meridian);
    centreLongitudeItem_->setChecked(meridian < 0);
    mark(projectionEntries_, static_cast<int>(settings_.Projection));
    mark(schemeEntries_, colourTable_ ? -1 : settings_.ColourScheme);
    shadeEntry_->setChecked(settings_.ShadedRelief);
    colourTableItem_->setChecked(colourTable_ != nullptr);
    // The entry names the table that colours the map, after its own caption.
    const QString entry = QString::fromUtf8(ColourTableCommand.caption);
    if (colourTable_) {
        const QFontMetrics metrics(schemeMenu_->font());
        const QString name = metrics.elidedText(colourTableName(), Qt::ElideMiddle,
                                                metrics.averageCharWidth() * TableNameEntryCharacters);
        colourTableItem_->setText(QStringLiteral("%1  (%2)").arg(entry, asCaptionText(name)));
    } else {
        colourTableItem_->setText(entry);
    }
    mark(gridEntries_, gridOnPicture_);
}

void MapWindow::createMenus() {
    menuRows_ = new MenuBarRows(this);
    setMenuWidget(menuRows_);
    auto menu = [this](const char* caption, const char* name) {
        // The window owns the menus: a row of the bar may come and go with the width.
        auto* m = new QMenu(caption, this);
        m->setObjectName(name);
        m->menuAction()->setObjectName(name);
        menuRows_->addMenu(m);
        return m;
    };
    fileMenu_ = menu("&File      ", "m_file");
    fileMenu_->addAction(openGridItem_);
    fileMenu_->addSeparator();
    fileMenu_->addAction(exitItem_);

    sizeMenu_ = menu("&Map Size      ", "m_scale");
    sizeMenu_->addActions(sizeEntries_->actions());
    // The menu bar is still opening this menu when it announces it; changing one of its
    // items then (Save Map) makes it drop or confuse the open menu. The handler runs
    // once the menu is open, before anything in it can be chosen.
    connect(
        sizeMenu_, &QMenu::aboutToShow, this, [this] { enableCommandsFor(RunStage::MapSizeOpened); },
        Qt::QueuedConnection);

    mapTypeMenu_ = menu("&World Map Type   ", "m_long");
    mapTypeMenu_->addActions(meridianEntries_->actions());
    mapTypeMenu_->addSeparator();
    mapTypeMenu_->addActions(projectionEntries_->actions());
    mapTypeMenu_->addAction(centreLongitudeItem_);
    mapTypeMenu_->addAction(centreLatitudeItem_);
    mapTypeMenu_->addSeparator();
    mapTypeMenu_->addAction(regionItem_);
    mapTypeMenu_->addAction(zoomInItem_);
    mapTypeMenu_->addAction(zoomOutItem_);
    mapTypeMenu_->addAction(wholeWorldItem_);

    gridMenu_ = menu("Add &Grid      ", "m_g");
    gridMenu_->addActions(gridEntries_->actions());

    schemeMenu_ = menu("&Colour Scheme      ", "m_colours");
    schemeMenu_->addActions(schemeEntries_->actions());
    schemeMenu_->addSeparator();
    schemeMenu_->addAction(shadeEntry_);
    schemeMenu_->addAction(colourTableItem_);
    connect(schemeMenu_, &QMenu::aboutToShow, this, &MapWindow::hideKey);

    menuRows_->addAction(drawMapItem_);
    menuRows_->addAction(saveMapItem_);

    helpMenu_ = menu("&Help                                                      ", "m_h");
    helpMenu_->addActions(helpEntries_->actions());

    menuRows_->addAction(progressItem_, QString::fromStdString(progressCaption(static_cast<float>(settings_.Grid.rows), settings_.Grid)));
}

const QList<QAction*>& MapWindow::menuBarItems() const { return menuRows_->items(); }

bool MapWindow::startUp(const std::optional<std::filesystem::path>& grid) {
    if (!(grid && openGrid(*grid)) && !findElevationFile()) return false;
    layOutBars();
    SetHelpFile(settings_, helpOwnerHandle(this));
    chooseMapSize(StartMapSize);
    return true;
}

bool MapWindow::findElevationFile() {
    const std::filesystem::path folder = std::filesystem::current_path();
    startListing_ = listFiles(folder, ElevationFilePattern);
    const auto choice = chooseElevationFile(startListing_);
    if (!choice) {
        showMessage(QMessageBox::Critical, qtName(missingFileMessage(folder.string())), nullptr,
                    QString::fromLatin1(MissingFileTitle));
        return false;
    }
    applyElevationFile(settings_, *choice, folder);
    gridName_ = qtName(startListing_.front());
    return true;
}

void MapWindow::showCaption() {
    if (gridName_.isEmpty()) return;
    // The region shown stands after the file, and only while there is one: the whole
    // world's caption is the program's own.
    // So does the globe's centre, which a drag turns.
    QString shown;
    if (settings_.Region)
        shown = QStringLiteral("  -  ") + QString::fromStdString(regionText(*settings_.Region));
    else if (infoOf(settings_.Projection).globe)
        shown = QStringLiteral("  -  globe centred on ") +
                QString::fromStdString(placeText({settings_.CentreLongitude, settings_.CentreLatitude}));
    setWindowTitle(QString(CaptionStart) + CaptionVersion + CaptionReading + gridName_ + shown);
}

// Map commands -------------------------------------------------------------------------

void MapWindow::enableCommandsFor(RunStage stage) {
    for (MapCommand command : MapCommands) surface_->SetMenuEnabled(command, commandEnabled(stage, command));
}

void MapWindow::chooseMapSize(std::int16_t entry) {
    if (entry < 0 || static_cast<std::size_t>(entry) >= MapSizes.size()) return;
    chooseMapWidth(settings_, entry);
    sizePictureForMap();
    chooseSampleStep(settings_);
    showChoices();
}

void MapWindow::sizePictureForMap() {
    const std::int32_t width = pixelsToTwips(settings_.MapWidth);
    // The world map of the ETOPO5 file is half as high as wide, in the window's own
    // numbers; a region and any other grid take the height of their map.
    const std::int32_t height = settings_.Region || settings_.Source ? pixelsToTwips(mapHeightFor(settings_))
                                                                     : toInt16(width * 0.5);
    pictureTwips_.width = width;
    pictureTwips_.height = height;
    placePicture();
    showBarsFor(width, height);
}

void MapWindow::chooseCentreMeridian(std::int16_t entry) {
    quorvel::chooseCentreMeridian(settings_, entry);
    showChoices();
}

void MapWindow::chooseProjection(std::int16_t entry) {
    if (entry < 0 || static_cast<std::size_t>(entry) >= WorldProjections.size()) return;
    settings_.Projection = WorldProjections[static_cast<std::size_t>(entry)].projection;
    showChoices();
}

// A small dialog whose field has the keys; Return accepts, Escape leaves the centre as
// it was. Like the other choices, the centre shows at the next drawing.
void MapWindow::askCentreLongitude() {
    CentreDialog dialog(this, centreLongitudeFromText,
                        QStringLiteral("\"%1\" is not a longitude.\nType the degrees east from -180 to 180, with a "
                                       "point before any decimals: 10.5, -75.25."));
    dialog.setObjectName("centreLongitudeDialog");
    dialog.setWindowTitle(QStringLiteral("Centre Longitude"));
    dialog.setLabelText(QStringLiteral("Longitude at the centre of the map,\nin degrees east (-180 to 180):"));
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextValue(QString::fromStdString(centreLongitudeText(settings_.CentreLongitude)));
    if (auto* field = dialog.findChild<QLineEdit*>()) field->setObjectName("centreLongitude");
    if (dialog.exec() != QDialog::Accepted) {
        showChoices();  // the entry's own check mark, toggled by the menu, as it was
        return;
    }
    chooseCentreLongitude(settings_, *dialog.centre());
    showChoices();
}

// The same for the latitude the globe turns towards, north positive.
void MapWindow::askCentreLatitude() {
    CentreDialog dialog(this, centreLatitudeFromText,
                        QStringLiteral("\"%1\" is not a latitude.\nType the degrees north from -90 to 90, with a "
                                       "point before any decimals: 45.5, -33.25."));
    dialog.setObjectName("centreLatitudeDialog");
    dialog.setWindowTitle(QStringLiteral("Centre Latitude"));
    dialog.setLabelText(QStringLiteral("Latitude at the centre of the globe,\nin degrees north (-90 to 90):"));
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextValue(QString::fromStdString(centreLongitudeText(settings_.CentreLatitude)));
    if (auto* field = dialog.findChild<QLineEdit*>()) field->setObjectName("centreLatitude");
    if (dialog.exec() == QDialog::Accepted) settings_.CentreLatitude = *dialog.centre();
}

void MapWindow::hideKey() {
    colourKey_->hide();
    if (tableKey_) tableKey_->hide();
}

void MapWindow::chooseColourScheme(std::int16_t entry) {
    settings_.ColourScheme = entry;
    colourTable_.reset();
    settings_.TableColours.reset();
    delete tableKey_;
    tableKey_ = nullptr;
    showChoices();
    if (const SchemeChoice* choice = schemeChoice(entry); choice && choice->showsKey) colourKey_->show();
    drawMap();
}

void MapWindow::chooseShadedRelief(bool shaded) {
    settings_.ShadedRelief = shaded;
    showChoices();
    drawMap();
}

void MapWindow::chooseColourTable() {
    QFileDialog dialog(this, QStringLiteral("Colour Table from File"),
                       colourTableFolder_.isEmpty() ? qtPath(settings_.ElevationPath.parent_path()) : colourTableFolder_);
    dialog.setObjectName("colourTableDialog");
    // The toolkit's own dialog, alike on every desktop and reachable by the keys alone.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({QStringLiteral("Colour tables (*.cpt *.txt)"), QStringLiteral("GMT colour tables (*.cpt)"),
                           QStringLiteral("gdaldem colour text (*.txt)"), QStringLiteral("All files (*)")});
    const bool chosen = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    // The entry's check mark shows what colours the map, whatever the click made of it.
    showChoices();
    if (!chosen) return;
    colourTableFolder_ = dialog.directory().absolutePath();
    const std::shared_ptr<const TableColouring> table = readColourTable(dialog.selectedFiles().front());
    if (!table) return;

    colourTable_ = table;
    settings_.TableColours = table->colours;
    delete tableKey_;
    tableKey_ = new ColourTableKeyFrame(colourTableName(), table->table.key(table->grid), *table->colours, table->grid,
                                        client_);
    connect(tableKey_->hideButton(), &QPushButton::clicked, this, &MapWindow::hideKey);
    colourKey_->hide();
    tableKey_->show();
    tableKey_->raise();
    showChoices();
    drawMap();
}

std::shared_ptr<const TableColouring> MapWindow::readColourTable(const QString& file) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct RestoreCursor {
        ~RestoreCursor() { QApplication::restoreOverrideCursor(); }
    } restore;
    // A table that cannot be used changes nothing: the map and the choices stay.
    auto refuse = [this](const std::string& text) {
        QApplication::restoreOverrideCursor();
        showMessage(QMessageBox::Warning, qtName(text), this);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        return nullptr;
    };
    try {
        return std::make_shared<const TableColouring>(
            colourTableFor(localPath(file), settings_, true));
    } catch (const ColourFileError& bad) {
        return refuse(bad.what());
    } catch (const FileError& failure) {
        return refuse(failure.file().string() + ": " + failure.what());
    } catch (const std::exception& failure) {
        return refuse(file.toStdString() + ": " + failure.what());
    }
}

void MapWindow::drawMap() {
    showCaption();
    drawing_ = true;
    openGridItem_->setEnabled(false);
    // The drawing paints over any grid.
    gridOnPicture_ = -1;
    showChoices();
    drawnMap_ = QStringLiteral("A map being drawn");
    describePicture();
    readout_->drawingStarted();
    renderer_->drawMap();
    surface_->flush();
    if (renderer_->lastPassCompleted()) {
        readout_->drawingCompleted(settings_, renderer_->sampling(), renderer_->projectedSampling());
        drawnCentre_ = {settings_.CentreLongitude, settings_.CentreLatitude};
        drawnSampling_.reset();
        if (const ProjectedSampling* projected = renderer_->projectedSampling()) drawnSampling_ = *projected;
    }
    drawnMap_ = renderer_->lastPassCompleted() ? drawingDescription()
                                               : QStringLiteral("An unfinished map: the drawing did not complete");
    describePicture();
    drawing_ = false;
    openGridItem_->setEnabled(true);
    // One drawing at most waits, of the region last asked for; a drawing that did not
    // complete leaves the run stopped.
    if (pendingRegion_) {
        const std::optional<GeoRegion> region = *pendingRegion_;
        pendingRegion_.reset();
        if (renderer_->lastPassCompleted()) showRegion(region);
    } else if (pendingTurn_ && renderer_->lastPassCompleted()) {
        // From the event loop, not from within this drawing's call: a long drag would
        // otherwise stack a drawing on a drawing.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!pendingTurn_ || drawing_) return;
                const GeoPoint turned = *pendingTurn_;
                pendingTurn_.reset();
                turnGlobeTo(turned);
            },
            Qt::QueuedConnection);
    }
}

// Grids and regions ------------------------------------------------------------------

void MapWindow::askGridFile() {
    if (drawing_) return;
    QFileDialog dialog(this, QStringLiteral("Open Grid"),
                       gridFolder_.isEmpty() ? qtPath(settings_.ElevationPath.parent_path()) : gridFolder_);
    dialog.setObjectName("openGridDialog");
    // The toolkit's own dialog, alike on every desktop and reachable by the keys alone.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({QStringLiteral("Elevation grids (*.tif *.tiff *.nc *.grd *.asc *.vrt *.img *.raw *.dat "
                                          "etopo5*)"),
                           QStringLiteral("All files (*)")});
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    gridFolder_ = dialog.directory().absolutePath();
    if (openGrid(localPath(dialog.selectedFiles().front())) && regionCommandsReachable()) drawMap();
}

bool MapWindow::openGrid(const std::filesystem::path& file) {
    // Everything is read and checked on a copy, which the settings take only once the
    // grid can be drawn: a file that cannot leaves the map and its choices as they were.
    MapSettings next = settings_;
    const std::string name = file.filename().string();
    try {
        if (!std::filesystem::is_regular_file(file))
            throw FileError(ENOENT, std::filesystem::exists(file) ? "is not a file" : "does not exist", file);
        if (readsAsEtopo5File(file)) {
            applyElevationFile(next, *chooseElevationFile({name}), file.parent_path());
            next.Source.reset();
            // Refuses a file of the wrong length before anything of it is drawn.
            RecordFile records;
            openElevationFile(records, next);
        } else {
            applyGridSource(next, openGridFile(file));
        }
    } catch (const FileError& failure) {
        const std::filesystem::path& named = failure.file().empty() ? file : failure.file();
        showMessage(QMessageBox::Warning, qtPath(named) + QStringLiteral(": ") + qtName(failure.what()), this);
        return false;
    } catch (const std::exception& failure) {
        const QString said = qtName(failure.what());
        // The reader's own message names the file, most often; where it does not, the
        // message does.
        showMessage(QMessageBox::Warning, said.contains(qtPath(file)) ? said : qtPath(file) + QStringLiteral(": ") + said,
                    this);
        return false;
    }
    next.Region.reset();
    pendingRegion_.reset();
    settings_ = next;
    gridName_ = qtName(name);
    // A colour table is read again for the new grid's heights; one that does not suit it
    // gives way to the scheme.
    if (colourTable_) {
        const QString table = qtName(colourTable_->table.fileName());
        if (const std::shared_ptr<const TableColouring> again = readColourTable(table)) {
            colourTable_ = again;
            settings_.TableColours = again->colours;
        } else {
            colourTable_.reset();
            settings_.TableColours.reset();
            delete tableKey_;
            tableKey_ = nullptr;
        }
    }
    if (settings_.MapWidth > 0) sizePictureForMap();
    showChoices();
    showCaption();
    return true;
}

void MapWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (droppedFile(event->mimeData()) && !drawing_) event->acceptProposedAction();
}

void MapWindow::dropEvent(QDropEvent* event) {
    const std::optional<QString> file = droppedFile(event->mimeData());
    if (!file || drawing_) return;
    event->acceptProposedAction();
    // The drop returns to the program it came from before the file is read and drawn.
    QTimer::singleShot(0, this, [this, path = localPath(*file)] {
        if (!drawing_ && openGrid(path) && regionCommandsReachable()) drawMap();
    });
}

bool MapWindow::regionCommandsReachable() const {
    // The map commands are off while a drawing runs and, for good, once one failed.
    return drawing_ || mapTypeMenu_->menuAction()->isEnabled();
}

GeoRegion MapWindow::shownRegion() const {
    const std::optional<GeoRegion>& region = pendingRegion_ ? *pendingRegion_ : settings_.Region;
    return region ? *region : gridRegionOf(settings_.Grid, settings_.CentreLongitude);
}

std::string MapWindow::regionSizeProblem(const GeoRegion& region) const {
    const int height = regionHeightFor(region, settings_.MapWidth);
    if (height <= MaxRegionMapHeight) return {};
    return "at " + std::to_string(settings_.MapWidth) + " pixels wide its map would be " + std::to_string(height) +
           " pixels high, more than " + std::to_string(MaxRegionMapHeight);
}

void MapWindow::askRegion() {
    if (!regionCommandsReachable()) return;
    RegionDialog dialog(shownRegion(), settings_.Grid,
                        [this](const GeoRegion& region) { return regionSizeProblem(region); }, this);
    if (dialog.exec() != QDialog::Accepted || !dialog.region()) return;
    showRegion(*dialog.region());
}

std::optional<QPointF> MapWindow::pointerOnPicture() const {
    const QPointF pixel = picture_->mapFromGlobal(QCursor::pos().toPointF());
    if (!picture_->rect().contains(pixel.toPoint()) || !picture_->underMouse()) return std::nullopt;
    return pixel;
}

void MapWindow::zoomIn(std::optional<QPointF> pixel) {
    if (!regionCommandsReachable() || settings_.MapWidth <= 0) return;
    const GeoRegion region = shownRegion();
    // Without the pointer on the map, the middle of what is in sight of it.
    const QRect seen = QRect(picture_->mapFrom(client_, QPoint(0, 0)), client_->size()).intersected(picture_->rect());
    const QPointF at = pixel ? *pixel : QRectF(seen).center();
    const GeoPoint centre = regionPointAt(region, picture_->width(), picture_->height(), at.x(), at.y());
    const GeoRegion in = zoomedIn(region, centre, settings_.Grid);
    if (!regionSizeProblem(in).empty()) return;
    showRegion(in);
}

void MapWindow::zoomOut() {
    if (!regionCommandsReachable()) return;
    if (!(pendingRegion_ ? *pendingRegion_ : settings_.Region)) return;  // the whole world already
    const std::optional<GeoRegion> out = zoomedOut(shownRegion(), settings_.Grid, settings_.CentreLongitude);
    if (out && !regionSizeProblem(*out).empty()) return;
    showRegion(out);
}

void MapWindow::showRegion(const std::optional<GeoRegion>& region) {
    if (drawing_) {
        pendingRegion_ = region;
        return;
    }
    if (!regionCommandsReachable()) return;
    settings_.Region = region;
    sizePictureForMap();
    showCaption();
    drawMap();
}

bool MapWindow::panByDrag(QMouseEvent* mouse) {
    const QPointF at = mouse->globalPosition();
    switch (mouse->type()) {
    case QEvent::MouseButtonPress:
        if (mouse->button() != Qt::LeftButton || !settings_.Region || !regionCommandsReachable()) return false;
        dragStart_ = at;
        picture_->setCursor(Qt::ClosedHandCursor);
        return true;
    case QEvent::MouseMove:
        if (!dragStart_) return false;
        // The picture follows the pointer until the button is let go.
        picture_->move(twipsToPixels(pictureTwips_.left) + qRound(at.x() - dragStart_->x()),
                       twipsToPixels(pictureTwips_.top) + qRound(at.y() - dragStart_->y()));
        return true;
    case QEvent::MouseButtonRelease: {
        if (!dragStart_ || mouse->button() != Qt::LeftButton) return false;
        const QPointF moved = at - *dragStart_;
        dragStart_.reset();
        picture_->unsetCursor();
        placePicture();
        if (moved.manhattanLength() < 1.0) return true;
        const GeoRegion region = shownRegion();
        // The map moves with the pointer: the region the other way.
        const double east = -moved.x() * region.longitudeSpan() / picture_->width();
        const double north = moved.y() * region.latitudeSpan() / picture_->height();
        const GeoRegion to = panned(region, east, north, settings_.Grid);
        if (regionSizeProblem(to).empty()) showRegion(to);
        return true;
    }
    default:
        return false;
    }
}

// The place on the globe under a pixel of the map last drawn to the end (also while the
// next is being drawn over it): its sample's cell.
std::optional<GeoPoint> MapWindow::placeUnder(QPointF pixel) const {
    const ProjectedSampling* sampling = drawnSampling_ ? &*drawnSampling_ : nullptr;
    if (!sampling) return std::nullopt;
    const auto sample = sampling->sampleAt(static_cast<int>(std::floor(pixel.x())), static_cast<int>(std::floor(pixel.y())));
    if (!sample) return std::nullopt;
    const GridShape& grid = sampling->grid();
    return GeoPoint{grid.firstLongitude + sample->cell / grid.cellsPerDegree,
                      grid.firstLatitude - (sample->record - 1) / grid.cellsPerDegree};
}

// On the globe a drag turns it, north kept up: the place grabbed follows the pointer,
// the globe redrawn as the pointer moves, one drawing at most waiting behind it.
bool MapWindow::turnByDrag(QMouseEvent* mouse) {
    if (!infoOf(settings_.Projection).globe || settings_.Region) return false;
    switch (mouse->type()) {
    case QEvent::MouseButtonPress: {
        if (mouse->button() != Qt::LeftButton || !regionCommandsReachable()) return false;
        grabbed_ = placeUnder(mouse->position());
        if (!grabbed_) return false;
        picture_->setCursor(Qt::ClosedHandCursor);
        return true;
    }
    case QEvent::MouseMove: {
        if (!grabbed_) return false;
        const std::optional<GeoPoint> under = placeUnder(mouse->position());
        if (!under) return true;  // off the globe: it stays as it is
        // Turned from the globe on the picture, whose centre is the drawing's.
        const GeoPoint turned = turnedGlobe(drawnCentre_, grabbed_, under);
        if (drawing_) {
            pendingTurn_ = turned;
            return true;
        }
        turnGlobeTo(turned);
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (!grabbed_ || mouse->button() != Qt::LeftButton) return false;
        grabbed_.reset();
        picture_->unsetCursor();
        return true;
    default:
        return false;
    }
}

void MapWindow::turnGlobeTo(GeoPoint centre) {
    chooseCentreLongitude(settings_, centre.longitude);
    settings_.CentreLatitude = centre.latitude;
    showChoices();
    drawMap();
}

QString MapWindow::colourTableName() const {
    return colourTable_ ? qtName(std::filesystem::path(colourTable_->table.fileName()).filename().string()) : QString();
}

// The map just drawn, for a screen reader: which map, its size, centre meridian and
// colour scheme.
QString MapWindow::drawingDescription() const {
    const SchemeChoice* choice = schemeChoice(settings_.ColourScheme);
    QString scheme = choice ? QString("colour scheme ") + QString::fromUtf8(choice->caption) : QString();
    if (colourTable_) scheme = QStringLiteral("colour table ") + colourTableName();
    return QStringLiteral("Relief map of %1, %2 x %3 pixels, %4, %5%6")
        .arg(gridName_)
        .arg(settings_.MapWidth)
        .arg(mapHeightFor(settings_))
        .arg(mapTypeDescription())
        .arg(QString(scheme).remove(QLatin1Char('&')))
        .arg(settings_.ShadedRelief ? QStringLiteral(", relief shaded") : QString());
}

// "centre meridian 180°", or "robinson, centre longitude 10.5°".
QString MapWindow::mapTypeDescription() const {
    if (!isProjectedMap(settings_))
        return meridianEntries_->actions()[settings_.MeridianMode]->text().toLower();
    const QString described = QStringLiteral("%1, centre longitude %2\u00B0")
                                  .arg(QString::fromUtf8(infoOf(settings_.Projection).caption).remove(QLatin1Char('&')).toLower())
                                  .arg(settings_.CentreLongitude);
    if (!infoOf(settings_.Projection).globe) return described;
    return described + QStringLiteral(", latitude %1\u00B0").arg(settings_.CentreLatitude);
}

// What the picture holds: the last drawing, and the grid laid on it since.
void MapWindow::describePicture() {
    QString description = drawnMap_.isEmpty() ? QStringLiteral("No map drawn yet") : drawnMap_;
    if (gridOnPicture_ >= 0)
        description += QStringLiteral(", with a %1 grid").arg(gridEntries_->actions()[gridOnPicture_]->text());
    picture_->setAccessibleDescription(description);
}

void MapWindow::layGrid(std::int16_t entry) {
    // The grid of the map the picture holds, whatever the menus now say for the next.
    const ProjectedSampling* projected = renderer_->projectedSampling();
    quorvel::layGrid(settings_, *surface_, entry, projected ? projected->map() : MapProjection{});
    surface_->flush();
    gridOnPicture_ = entry;
    showChoices();
    describePicture();
}

void MapWindow::exitProgram() {
    QuitHelp(settings_);
    endProgramNow(EXIT_SUCCESS);
}

QAction* MapWindow::commandAction(MapCommand command) const {
    switch (command) {
    case MapCommand::DrawMap: return drawMapItem_;
    case MapCommand::SaveMap: return saveMapItem_;
    case MapCommand::MapSize: return sizeMenu_->menuAction();
    case MapCommand::WorldMapType: return mapTypeMenu_->menuAction();
    case MapCommand::AddGrid: return gridMenu_->menuAction();
    case MapCommand::ColourScheme: return schemeMenu_->menuAction();
    }
    return nullptr;
}

const QImage& MapWindow::picture() const { return picture_->image(); }

// Scroll bars --------------------------------------------------------------------------

double MapWindow::innerWidth() const { return pixelsToTwips(client_->width()); }
double MapWindow::innerHeight() const { return pixelsToTwips(client_->height()); }

void MapWindow::showBarsFor(std::int32_t width, std::int32_t height) {
    const BarVisibility bars =
        barsFor(innerWidth(), innerHeight(), width, height, verticalBarTwips_.width, horizontalBarTwips_.height);
    horizontalBar_->setVisible(bars.horizontal);
    verticalBar_->setVisible(bars.vertical);
    cornerButton_->setVisible(bars.corner);
    // A bar takes its range when it is shown, not at its first change; a bar that goes
    // takes the picture back to the edge with it, and one whose range shrank brings the
    // picture in as far as the new range reaches.
    followHorizontalBar();
    followVerticalBar();
}

void MapWindow::setTwips(QWidget* widget, TwipsRect& rect, int TwipsRect::*field, float value) {
    if ((field == &TwipsRect::width || field == &TwipsRect::height) && value < 0.0f)
        throw invalidPropertyValueError();
    rect.*field = static_cast<int>(std::nearbyint(value));
    placeInTwips(widget, rect);
}

void MapWindow::layOutBars() {
    // A step the window refuses ends the layout where it is; the next resize starts
    // it again from the first step.
    try {
        const auto sw = static_cast<float>(innerWidth());
        const auto sh = static_cast<float>(innerHeight());
        setTwips(horizontalBar_, horizontalBarTwips_, &TwipsRect::left, 0.0f);
        setTwips(horizontalBar_, horizontalBarTwips_, &TwipsRect::top, sh - static_cast<float>(horizontalBarTwips_.height));
        setTwips(horizontalBar_, horizontalBarTwips_, &TwipsRect::width, sw - static_cast<float>(verticalBarTwips_.width));
        setTwips(cornerButton_, cornerTwips_, &TwipsRect::width, static_cast<float>(verticalBarTwips_.width));
        setTwips(cornerButton_, cornerTwips_, &TwipsRect::height, static_cast<float>(horizontalBarTwips_.height));
        setTwips(verticalBar_, verticalBarTwips_, &TwipsRect::left, sw - static_cast<float>(verticalBarTwips_.width));
        setTwips(verticalBar_, verticalBarTwips_, &TwipsRect::top, 0.0f);
        setTwips(verticalBar_, verticalBarTwips_, &TwipsRect::height, sh - static_cast<float>(horizontalBarTwips_.height));
        setTwips(cornerButton_, cornerTwips_, &TwipsRect::left, static_cast<float>(verticalBarTwips_.left));
        setTwips(cornerButton_, cornerTwips_, &TwipsRect::top, static_cast<float>(horizontalBarTwips_.top));
    } catch (const Error& refused) {
        if (refused.number() != error_number::InvalidPropertyValue) throw;
    }
}

void MapWindow::followClientSize() {
    layOutBars();
    // A window made smaller may no longer show the whole picture, a larger one may not
    // need a bar any more.
    if (settings_.MapWidth > 0) showBarsFor(pictureTwips_.width, pictureTwips_.height);
}

void MapWindow::scrollChange(QScrollBar* bar, double seen, double pictureSize, int TwipsRect::*offset) {
    // A hidden bar has nothing to move: the picture lies against the edge. A maximum
    // below zero cannot arise while the bars follow the window's size, and would count
    // as zero.
    const int maximum = bar->isHidden() ? 0 : std::max<int>(scrollMaximum(seen, pictureSize), 0);
    {
        // Lowering the maximum brings the value down with it; that is this change's
        // own doing, not a new one.
        const QSignalBlocker blocker(bar);
        bar->setMaximum(maximum);
    }
    pictureTwips_.*offset = -TwipsPerScrollUnit * bar->value();
    placePicture();
}

// What is seen of the picture: the client area less the strip a shown bar covers, so
// that at a bar's end the picture's last column or row lies next to the other bar.
void MapWindow::followHorizontalBar() {
    const double seen = innerWidth() - (verticalBar_->isHidden() ? 0 : verticalBarTwips_.width);
    scrollChange(horizontalBar_, seen, pictureTwips_.width, &TwipsRect::left);
}

void MapWindow::followVerticalBar() {
    const double seen = innerHeight() - (horizontalBar_->isHidden() ? 0 : horizontalBarTwips_.height);
    scrollChange(verticalBar_, seen, pictureTwips_.height, &TwipsRect::top);
}

void MapWindow::placePicture() {
    picture_->move(twipsToPixels(pictureTwips_.left), twipsToPixels(pictureTwips_.top));
    const int width = twipsToPixels(pictureTwips_.width), height = twipsToPixels(pictureTwips_.height);
    if (picture_->image().width() != width || picture_->image().height() != height)
        picture_->resizePicture(width, height);
}

// Window events ------------------------------------------------------------------------

void MapWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        showCaption();
    QMainWindow::changeEvent(event);
}

void MapWindow::closeEvent(QCloseEvent* event) {
    // Closing the window ends the run. A drawing in progress notices at its next event
    // run and gives up there.
    surface_->abandon();
    event->accept();
    QCoreApplication::quit();
}

bool MapWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == client_ && event->type() == QEvent::Resize)
        followClientSize();
    // The wheel over the map, over the key or beside the map: it reaches the client
    // area when nothing under the pointer took it.
    if (watched == client_ && event->type() == QEvent::Wheel)
        return scrollByWheel(static_cast<QWheelEvent*>(event));
    if (watched == picture_ && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove ||
                                event->type() == QEvent::MouseButtonRelease))
        return turnByDrag(static_cast<QMouseEvent*>(event)) || panByDrag(static_cast<QMouseEvent*>(event));
    return QMainWindow::eventFilter(watched, event);
}

bool MapWindow::scrollByWheel(QWheelEvent* wheel) {
    QPoint delta = wheel->angleDelta();
    Qt::KeyboardModifiers modifiers = wheel->modifiers();
    // Ctrl turns the wheel into the zoom, about the place under the pointer; a fine
    // wheel (a touchpad) makes a step of every whole notch's worth.
    if (modifiers & Qt::ControlModifier) {
        zoomWheel_ += delta.y();
        const QPointF pixel = picture_->mapFrom(client_, wheel->position());
        const bool onPicture = picture_->rect().contains(pixel.toPoint());
        for (; zoomWheel_ >= WheelStep; zoomWheel_ -= WheelStep)
            zoomIn(onPicture ? std::optional<QPointF>(pixel) : std::nullopt);
        for (; zoomWheel_ <= -WheelStep; zoomWheel_ += WheelStep) zoomOut();
        wheel->accept();
        return true;
    }
    // Shift turns the wheel sideways, as in most programs that scroll both ways.
    if ((modifiers & Qt::ShiftModifier) && delta.x() == 0) {
        delta = QPoint(delta.y(), 0);
        modifiers &= ~Qt::ShiftModifier;
    }
    bool moved = false;
    auto turn = [&](MapScrollBar* bar, QPoint along) {
        if (along.isNull() || bar->isHidden()) return;
        QWheelEvent forwarded(bar->mapFromGlobal(wheel->globalPosition()), wheel->globalPosition(), QPoint(), along,
                              wheel->buttons(), modifiers, wheel->phase(), wheel->inverted(), wheel->source());
        moved |= bar->turnWheel(&forwarded);
    };
    turn(verticalBar_, QPoint(0, delta.y()));
    turn(horizontalBar_, QPoint(delta.x(), 0));
    wheel->setAccepted(moved);
    return true;
}

}  // namespace quorvel
