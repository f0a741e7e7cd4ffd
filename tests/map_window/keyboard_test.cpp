// The window driven from the keyboard through its real widgets: access keys through the
// menu bar, Left and Right between menus, the scroll bars' keys and Tab.
#include "centre_longitude_text.h"
#include "headless_render.h"
#include "help_viewer.h"
#include "map_choices.h"
#include "map_request.h"
#include "menu_bar_rows.h"
#include "scroll_layout.h"
#include "window_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>
#include <optional>
#include <sstream>

namespace quorvel::test {
namespace {

enum class Stage { StartUp, AfterDrawing, AfterFailedDrawing };

const char* stageName(Stage s) {
    switch (s) {
        case Stage::StartUp: return "StartUp";
        case Stage::AfterDrawing: return "AfterDrawing";
        case Stage::AfterFailedDrawing: return "AfterFailedDrawing";
    }
    return "";
}

// What an access key or a shortcut does: opens a menu, starts a drawing, opens the save
// dialog or the help window, or nothing.
enum class Effect { Nothing, Opens, Draws, SaveDialog, Help };

class KeyboardTest : public WindowTest {
protected:
    void startAt(Stage stage, int clientWidth = 1200) {
        if (stage == Stage::AfterFailedDrawing)
            startWithShortFile("etopo5.raw", 100);
        else
            startIn();
        ASSERT_TRUE(loaded_);
        window_->resize(clientWidth, 700);
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
        if (stage != Stage::StartUp) {
            ASSERT_NO_FATAL_FAILURE(press(Qt::Key_D, Qt::AltModifier));
            ASSERT_TRUE(waitForDrawingEnd());
        }
    }

    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        ASSERT_NO_FATAL_FAILURE(pressKey(key, modifiers));
        // Commands the menu bar queues (a drawing, the Map Size handler) run now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    }

    // What the Centre Longitude dialog showed in its field as it opened, and whether it
    // was still open after the keys; Escape then closes it.
    struct CentreDialogAnswer {
        bool answered = false;
        QString shown;
        bool stayedOpen = false;
    };
    // Answers the Centre Longitude dialog once it is open: the keys go to its field, the
    // text typed replacing what it shows, then the last key.
    std::shared_ptr<CentreDialogAnswer> answerCentreDialog(const QString& typed, Qt::Key last,
                                                           const char* dialogName = "centreLongitudeDialog",
                                                           const char* fieldName = "centreLongitude") {
        auto answer = std::make_shared<CentreDialogAnswer>();
        auto* poll = new QTimer(window_.get());
        poll->setInterval(10);
        QObject::connect(poll, &QTimer::timeout, [=, this, tries = 0]() mutable {
            auto* dialog = window_->findChild<QDialog*>(dialogName);
            if ((!dialog || !dialog->isVisible()) && ++tries < 500) return;
            poll->deleteLater();
            if (!dialog || !dialog->isVisible()) return;
            auto* field = qobject_cast<QLineEdit*>(dialog->focusWidget());
            EXPECT_TRUE(field && field->objectName() == fieldName);
            if (!field) return dialog->reject();
            answer->shown = field->text();
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(field, Qt::Key_Backspace);
            QTest::keyClicks(field, typed);
            QTest::keyClick(field, last);
            answer->stayedOpen = dialog->isVisible();
            if (answer->stayedOpen) QTest::keyClick(field, Qt::Key_Escape);
            answer->answered = true;
        });
        poll->start();
        return answer;
    }

    bool waitForDrawingEnd() {
        return QTest::qWaitFor(
            [&] {
                return action("prcent")->text() == " 100% completed" || !catcher_->boxes().empty();
            },
            10000);
    }

    // The item the menu bar has highlighted or opened, by name; empty when none.
    QString activeItem() const {
        QAction* a = window_->menuBarRows()->activeItem();
        return a ? a->objectName() : QString();
    }

    QWidget* saveDialog() const {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->windowTitle() == "Save Map" && w->isVisible()) return w;
        return nullptr;
    }

    void closeMenus() {
        for (int i = 0; i < 3 && QApplication::activePopupWidget(); ++i) press(Qt::Key_Escape);
        press(Qt::Key_Escape);
    }
};

struct KeyCase {
    Stage stage;
    const char* menu;
    Qt::Key key;
    Effect effect;
};

class AccessKeyTest : public KeyboardTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(AccessKeyTest, AltAndTheLetterDoesWhatTheMenuStateAllows) {
    const KeyCase& c = GetParam();
    startAt(c.stage);
    const std::vector<bool> before = menuStates();
    press(c.key, Qt::AltModifier);

    QWidget* popup = QApplication::activePopupWidget();
    switch (c.effect) {
        case Effect::Opens: {
            ASSERT_NE(popup, nullptr);
            EXPECT_EQ(popup, window_->findChild<QMenu*>(c.menu));
            EXPECT_EQ(activeItem(), c.menu);
            // The menu is live: its first entry is active and Down moves on.
            auto* menu = static_cast<QMenu*>(popup);
            EXPECT_EQ(menu->activeAction(), menu->actions().front());
            const QList<QAction*> entries = menu->actions();
            const auto next = std::find_if(entries.begin() + 1, entries.end(), [](QAction* e) { return !e->isSeparator(); });
            if (next != entries.end()) {
                press(Qt::Key_Down);
                EXPECT_EQ(menu->activeAction(), *next);
            }
            // Opening Map Size takes Save Map away; nothing else changes.
            std::vector<bool> expected = before;
            if (std::string_view(c.menu) == "m_scale") expected[1] = false;
            EXPECT_EQ(menuStates(), expected);
            break;
        }
        case Effect::Draws:
            EXPECT_EQ(popup, nullptr);
            ASSERT_TRUE(waitForDrawingEnd());
            EXPECT_EQ(action("prcent")->text(), " 100% completed");
            EXPECT_EQ(menuStates(), std::vector<bool>(6, true));
            break;
        case Effect::SaveDialog:
            EXPECT_EQ(popup, nullptr);
            EXPECT_TRUE(QTest::qWaitFor([&] { return saveDialog() != nullptr; }, 2000));
            break;
        case Effect::Nothing:
            EXPECT_EQ(popup, nullptr);
            EXPECT_EQ(saveDialog(), nullptr);
            EXPECT_EQ(menuStates(), before);
            break;
        case Effect::Help:
            break;
    }
    closeMenus();
    if (QWidget* box = saveDialog()) box->close();
    EXPECT_EQ(catcher_->boxes().size(), c.stage == Stage::AfterFailedDrawing ? 1u : 0u);
}

std::vector<KeyCase> accessKeyCases() {
    struct Row {
        const char* menu;
        Qt::Key key;
        Effect atStart, afterDrawing, afterFailure;
    };
    const Effect O = Effect::Opens, N = Effect::Nothing;
    const std::vector<Row> rows{
        {"m_file", Qt::Key_F, O, O, O},
        {"m_scale", Qt::Key_M, O, O, N},
        {"m_long", Qt::Key_W, O, O, N},
        {"m_g", Qt::Key_G, O, O, N},
        {"m_colours", Qt::Key_C, O, O, N},
        {"m_drawmap", Qt::Key_D, Effect::Draws, Effect::Draws, N},
        {"m_savemap", Qt::Key_S, N, Effect::SaveDialog, N},
        {"m_h", Qt::Key_H, O, O, O},
    };
    std::vector<KeyCase> cases;
    for (const Row& r : rows) {
        cases.push_back({Stage::StartUp, r.menu, r.key, r.atStart});
        cases.push_back({Stage::AfterDrawing, r.menu, r.key, r.afterDrawing});
        cases.push_back({Stage::AfterFailedDrawing, r.menu, r.key, r.afterFailure});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(MenusByStage, AccessKeyTest, ::testing::ValuesIn(accessKeyCases()),
                         [](const ::testing::TestParamInfo<KeyCase>& info) {
                             return std::string(stageName(info.param.stage)) + "_" + info.param.menu;
                         });

// Ctrl+S and F1 follow the rules of Save Map and Help File: Save Map only once a
// drawing has ended, Help always.
struct ShortcutCase {
    Stage stage;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    Effect effect;
};

class ShortcutTest : public KeyboardTest, public ::testing::WithParamInterface<ShortcutCase> {
protected:
    ~ShortcutTest() override { delete openHelpViewer(); }
};

TEST_P(ShortcutTest, KeysGiveTheirCommandWhenItsMenuEntryWould) {
    const ShortcutCase& c = GetParam();
    startAt(c.stage);
    press(c.key, c.modifiers);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(QTest::qWaitFor([&] { return saveDialog() != nullptr; }, c.effect == Effect::SaveDialog ? 2000 : 50),
              c.effect == Effect::SaveDialog);
    EXPECT_EQ(openHelpViewer() != nullptr && openHelpViewer()->isVisible(), c.effect == Effect::Help);
    if (QWidget* box = saveDialog()) box->close();
}

INSTANTIATE_TEST_SUITE_P(
    ByStage, ShortcutTest,
    ::testing::Values(ShortcutCase{Stage::StartUp, Qt::Key_S, Qt::ControlModifier, Effect::Nothing},
                      ShortcutCase{Stage::AfterDrawing, Qt::Key_S, Qt::ControlModifier, Effect::SaveDialog},
                      ShortcutCase{Stage::AfterFailedDrawing, Qt::Key_S, Qt::ControlModifier, Effect::Nothing},
                      ShortcutCase{Stage::StartUp, Qt::Key_F1, Qt::NoModifier, Effect::Help},
                      ShortcutCase{Stage::AfterFailedDrawing, Qt::Key_F1, Qt::NoModifier, Effect::Help}),
    [](const ::testing::TestParamInfo<ShortcutCase>& info) {
        return std::string(stageName(info.param.stage)) + (info.param.key == Qt::Key_F1 ? "_F1" : "_CtrlS");
    });

// The check marks follow the choices made with the keys: one entry of each menu that
// holds a choice, and the grid until a drawing paints over it.
TEST_F(KeyboardTest, CheckMarksShowTheChoices) {
    startAt(Stage::StartUp);
    auto checked = [&](const char* menu) {
        QStringList names;
        for (QAction* a : window_->findChild<QMenu*>(menu)->actions())
            if (a->isChecked()) names << a->objectName();
        return names.join(' ').toStdString();
    };
    auto choose = [&](Qt::Key menu, int downs) {
        press(menu, Qt::AltModifier);
        for (int i = 0; i < downs; ++i) press(Qt::Key_Down);
        press(Qt::Key_Return);
    };
    EXPECT_EQ(checked("m_scale"), "m_scalepct(2)");
    EXPECT_EQ(checked("m_long"), "m_deg(0) m_projection(0)");
    EXPECT_EQ(checked("m_colours"), "m_setcol(0)");
    EXPECT_EQ(checked("m_g"), "");

    choose(Qt::Key_M, 1);
    choose(Qt::Key_W, 1);
    choose(Qt::Key_G, 0);
    EXPECT_EQ(checked("m_scale"), "m_scalepct(1)");
    EXPECT_EQ(checked("m_long"), "m_deg(1) m_projection(0)");
    EXPECT_EQ(checked("m_g"), "m_grid(0)");
    choose(Qt::Key_G, 1);
    EXPECT_EQ(checked("m_g"), "m_grid(1)");

    choose(Qt::Key_C, 1);  // Green/blue (land relief), which draws
    ASSERT_TRUE(waitForDrawingEnd());
    EXPECT_EQ(checked("m_colours"), "m_setcol(1)");
    EXPECT_EQ(checked("m_g"), "");
    EXPECT_EQ(settings_.MapWidth, 800);
    EXPECT_EQ(settings_.MeridianMode, 1);
}

// The projections and the centre longitude chosen with the keys through the menu bar:
// the access keys of the entries, the dialog's field taking what is typed, Return
// accepting and Escape leaving the centre as it was. The window then draws the map that
// quorvel-render draws for the same choices, pixel for pixel.
TEST_F(KeyboardTest, ProjectionAndCentreByKeysDrawQuorvelRendersMap) {
    startAt(Stage::StartUp);
    auto checked = [&] {
        QStringList names;
        for (QAction* a : window_->findChild<QMenu*>("m_long")->actions())
            if (a->isChecked()) names << a->objectName();
        return names.join(' ').toStdString();
    };
    EXPECT_EQ(checked(), "m_deg(0) m_projection(0)");
    press(Qt::Key_M, Qt::AltModifier);
    press(Qt::Key_Return);  // 640 x 320
    press(Qt::Key_W, Qt::AltModifier);
    press(Qt::Key_R);
    EXPECT_EQ(settings_.Projection, WorldProjection::Robinson);
    EXPECT_EQ(checked(), "m_deg(0) m_projection(1)");
    auto answered = answerCentreDialog("-75.25", Qt::Key_Return);
    press(Qt::Key_W, Qt::AltModifier);
    press(Qt::Key_L);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered->answered; }, 10000));
    EXPECT_EQ(settings_.CentreLongitude, -75.25);
    EXPECT_EQ(checked(), "m_projection(1) m_centre");
    answered = answerCentreDialog("99", Qt::Key_Escape);
    press(Qt::Key_W, Qt::AltModifier);
    press(Qt::Key_L);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered->answered; }, 10000));
    EXPECT_EQ(settings_.CentreLongitude, -75.25);
    EXPECT_EQ(checked(), "m_projection(1) m_centre");

    press(Qt::Key_D, Qt::AltModifier);
    ASSERT_TRUE(waitForDrawingEnd());
    ASSERT_TRUE(catcher_->boxes().empty()) << catcher_->boxes().front().text.toStdString();
    auto expectRendersPicture = [&](QStringList more) {
        const std::filesystem::path rendered = folder_ / "robinson.bmp";
        std::ostringstream err;
        ASSERT_EQ(runCommandLine(QStringList{"quorvel-render", "--size", "640x320", "--projection", "robinson",
                                             "--centre", "-75.25", "--output", QString::fromStdString(rendered.string()),
                                             QString::fromStdString((folder_ / "etopo5.raw").string())}
                                     << more,
                                 stdout, err, false),
                  0)
            << err.str();
        const QImage fromCommand(QString::fromStdString(rendered.string()));
        ASSERT_EQ(fromCommand.size(), window_->picture().size());
        EXPECT_EQ(fromCommand.convertToFormat(QImage::Format_RGB32),
                  window_->picture().convertToFormat(QImage::Format_RGB32));
    };
    expectRendersPicture({});
    // Add Grid lays the graticule in the projection of the map drawn.
    press(Qt::Key_G, Qt::AltModifier);
    press(Qt::Key_Return);  // 10 degree
    expectRendersPicture({"--grid", "10"});

    // The centre meridian entries set their centre again; the projection stays.
    press(Qt::Key_W, Qt::AltModifier);
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    EXPECT_EQ(settings_.CentreLongitude, 0.0);
    EXPECT_EQ(settings_.MeridianMode, 1);
    EXPECT_EQ(checked(), "m_deg(1) m_projection(1)");
}


// The Centre Longitude dialog shows the centre as it is written and takes a longitude
// as quorvel-render's --centre does; anything else is refused in a message box that
// names what was typed, the dialog staying open and the centre as it was. A field that
// dropped the keys it could not take made 200 into 20, 10,5 into 105 and 1e5 into 15.
// Centre Latitude by its keys: what the globe turns towards, within the poles; anything
// else refused with a word, the latitude kept.
TEST_F(KeyboardTest, CentreLatitudeDialogTakesALatitude) {
    startAt(Stage::StartUp);
    struct Case {
        const char* typed;
        std::optional<double> taken;
        const char* shown;  // what the dialog showed when it opened
    };
    for (const Case& c : {Case{"95", {}, "0"}, Case{"-33.25", -33.25, "0"}, Case{"x", {}, "-33.25"},
                          Case{"90", 90.0, "-33.25"}}) {
        SCOPED_TRACE(c.typed);
        const double before = settings_.CentreLatitude;
        const std::size_t boxes = catcher_->boxes().size();
        auto answer = answerCentreDialog(QString::fromLatin1(c.typed), Qt::Key_Return, "centreLatitudeDialog",
                                         "centreLatitude");
        press(Qt::Key_W, Qt::AltModifier);
        press(Qt::Key_A);
        ASSERT_TRUE(QTest::qWaitFor([&] { return answer->answered; }, 10000));
        EXPECT_EQ(answer->shown, c.shown);
        EXPECT_EQ(answer->stayedOpen, !c.taken);
        EXPECT_EQ(settings_.CentreLatitude, c.taken.value_or(before));
        EXPECT_EQ(catcher_->boxes().size(), boxes + (c.taken ? 0 : 1));
        if (!c.taken) {
            EXPECT_TRUE(catcher_->boxes().back().text.startsWith(QStringLiteral("\"%1\" is not a latitude.").arg(c.typed)));
        }
    }
}

TEST_F(KeyboardTest, CentreDialogShowsTheCentreAsWrittenAndRefusesWhatIsNoLongitude) {
    startAt(Stage::StartUp);
    struct Case {
        const char* typed;
        std::optional<double> taken;  // the centre it gives, or none: refused
    };
    const Case cases[] = {
        {"200", {}},          {"10,5", {}},       {"1e5", {}},   {"-180.5", {}},
        {"nan", {}},          {"", {}},           {"-", {}},     {"0x10", {}},
        {"-180", -180.0},     {"-75.25", -75.25}, {" 10.5 ", 10.5}, {"+.5", 0.5},
        {"180.000", 180.0},
    };
    QString shownNext = QStringLiteral("180");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("typed: '") + c.typed + "'");
        const double before = settings_.CentreLongitude;
        const std::size_t boxes = catcher_->boxes().size();
        auto answer = answerCentreDialog(QString::fromLatin1(c.typed), Qt::Key_Return);
        press(Qt::Key_W, Qt::AltModifier);
        press(Qt::Key_L);
        ASSERT_TRUE(QTest::qWaitFor([&] { return answer->answered; }, 10000));
        EXPECT_EQ(answer->shown, shownNext);
        EXPECT_EQ(answer->stayedOpen, !c.taken);
        if (c.taken) {
            // Handed on as typed (-180 too): what the centre makes of the map is the core's.
            MapSettings expected = settings_;
            expected.CentreLongitude = before;
            chooseCentreLongitude(expected, *c.taken);
            EXPECT_EQ(settings_.CentreLongitude, expected.CentreLongitude);
            EXPECT_EQ(catcher_->boxes().size(), boxes);
        } else {
            EXPECT_EQ(settings_.CentreLongitude, before);
            ASSERT_EQ(catcher_->boxes().size(), boxes + 1);
            const auto& box = catcher_->boxes().back();
            EXPECT_EQ(box.icon, QMessageBox::Warning);
            EXPECT_TRUE(box.text.startsWith(QStringLiteral("\"%1\" is not a longitude.").arg(c.typed)))
                << box.text.toStdString();
            EXPECT_TRUE(box.text.contains(QStringLiteral("-180 to 180"))) << box.text.toStdString();
        }
        shownNext = QString::fromStdString(centreLongitudeText(settings_.CentreLongitude));
    }
}

// Shaded Relief by its access key, reached through the menu bar like every choice: the
// window's shaded map is quorvel-render --shade's with the same choices, pixel for pixel;
// the switch carries its check mark while on and stays on across a scheme chosen, a
// grid's dots lie unshaded over the shade, and chosen again it draws the plain map.
struct ShadeCase {
    const char* file;
    int size, centre;     // entries of Map Size and World Map Type
    int scheme, another;  // rows of the scheme table, in the menu's order
};

class ShadedReliefTest : public KeyboardTest, public ::testing::WithParamInterface<ShadeCase> {
protected:
    void choose(Qt::Key menu, int downs) {
        press(menu, Qt::AltModifier);
        for (int i = 0; i < downs; ++i) press(Qt::Key_Down);
        press(Qt::Key_Return);
    }

    // Empty when the window's picture is what quorvel-render draws from the arguments;
    // else where they first differ.
    std::string differenceFromRender(QStringList arguments) const {
        const std::filesystem::path out = folder_ / "reference.bmp";
        arguments.prepend("quorvel-render");
        arguments << "--output" << QString::fromStdString(out.string()) << QString::fromUtf8(GetParam().file);
        std::ostringstream err;
        if (runCommandLine(arguments, stdout, err, false) != 0) return "quorvel-render: " + err.str();
        const QImage expected = QImage(QString::fromStdString(out.string())).convertToFormat(QImage::Format_RGB32);
        const QImage& got = window_->picture();
        if (got.size() != expected.size()) return "the pictures differ in size";
        for (int y = 0; y < got.height(); ++y)
            for (int x = 0; x < got.width(); ++x)
                if ((got.pixel(x, y) | 0xFF000000u) != expected.pixel(x, y))
                    return "first at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
        return "";
    }
};

TEST_P(ShadedReliefTest, WindowShadesAsTheCommandLineDoes) {
    const ShadeCase& c = GetParam();
    startIn({c.file});
    window_->resize(1200, 700);
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    const QStringList choices{"--size", MapSizes[static_cast<std::size_t>(c.size)].name, "--centre",
                              CentreMeridians[static_cast<std::size_t>(c.centre)].name};
    auto scheme = [](int row) { return QStringList{"--scheme", ColourSchemes[static_cast<std::size_t>(row)].name}; };
    choose(Qt::Key_M, c.size);
    choose(Qt::Key_W, c.centre);
    choose(Qt::Key_C, c.scheme);  // draws
    EXPECT_FALSE(action("m_shade")->isChecked());
    EXPECT_EQ(differenceFromRender(choices + scheme(c.scheme)), "");

    press(Qt::Key_C, Qt::AltModifier);
    press(Qt::Key_R);  // draws, shaded
    ASSERT_TRUE(waitForDrawingEnd());
    EXPECT_TRUE(action("m_shade")->isChecked());
    EXPECT_EQ(differenceFromRender(choices + scheme(c.scheme) + QStringList{"--shade"}), "");

    choose(Qt::Key_C, c.another);
    EXPECT_TRUE(action("m_shade")->isChecked());
    EXPECT_EQ(differenceFromRender(choices + scheme(c.another) + QStringList{"--shade"}), "");
    choose(Qt::Key_G, 1);
    EXPECT_EQ(differenceFromRender(choices + scheme(c.another) + QStringList{"--shade", "--grid", "30"}), "");

    press(Qt::Key_C, Qt::AltModifier);
    press(Qt::Key_R);  // draws, plain
    EXPECT_FALSE(action("m_shade")->isChecked());
    EXPECT_EQ(differenceFromRender(choices + scheme(c.another)), "");
    EXPECT_TRUE(catcher_->boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Maps, ShadedReliefTest,
                         ::testing::Values(ShadeCase{"etopo5.raw", 0, 1, 4, 6}, ShadeCase{"etopo5.dat", 5, 0, 5, 0},
                                           ShadeCase{"etopo5.raw", 2, 0, 1, 3}),
                         [](const ::testing::TestParamInfo<ShadeCase>& info) {
                             return std::string(MapSizes[static_cast<std::size_t>(info.param.size)].name) +
                                    (info.param.file[7] == 'd' ? "_dat" : "_wide");
                         });

// Left and Right go through every item that can be chosen, in order and round again,
// opening each menu on the way; across wrapped rows as along one.
class ArrowKeyTest : public KeyboardTest, public ::testing::WithParamInterface<int> {};

TEST_P(ArrowKeyTest, LeftAndRightGoThroughTheMenusInOrder) {
    const int width = GetParam();
    startAt(Stage::AfterDrawing, width);
    ASSERT_EQ(window_->menuBarRows()->rowCount() > 1, width < 1000);
    // Opening Map Size on the way takes Save Map away, so the keys pass it by; after
    // a drawing the progress caption is an item too.
    const std::vector<QString> order{"m_file",    "m_scale",   "m_long", "m_g",    "m_colours",
                                     "m_drawmap", "m_h",       "prcent", "m_file", "m_scale"};
    press(Qt::Key_F, Qt::AltModifier);
    std::vector<QString> right{activeItem()};
    for (std::size_t i = 1; i < order.size(); ++i) {
        press(Qt::Key_Right);
        right.push_back(activeItem());
        // A menu reached by the keys is open; a command is only highlighted.
        EXPECT_EQ(QApplication::activePopupWidget(), window_->findChild<QMenu*>(activeItem()))
            << activeItem().toStdString();
    }
    EXPECT_EQ(right, order);
    std::vector<QString> left{activeItem()};
    for (int i = 0; i < 4; ++i) {
        press(Qt::Key_Left);
        left.push_back(activeItem());
    }
    EXPECT_EQ(left, (std::vector<QString>{"m_scale", "m_file", "prcent", "m_h", "m_drawmap"}));
    closeMenus();
    EXPECT_EQ(activeItem(), "");
}

INSTANTIATE_TEST_SUITE_P(OneRowAndWrapped, ArrowKeyTest, ::testing::Values(1200, 800, 640));

// From 640 pixels up, every item stays on the screen: the bar wraps onto further rows
// rather than hiding items, and the client area starts below the last row.
TEST_F(KeyboardTest, EveryMenuBarItemStaysVisibleFromSixHundredAndFortyPixels) {
    startAt(Stage::AfterDrawing);
    window_->setMinimumSize(1, 1);
    int mostRows = 0;
    MenuBarRows* rows = window_->menuBarRows();
    for (int width = 640; width <= 1400; width += 5) {
        window_->resize(width, 600);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window_->width() == width; }, 1000));
        mostRows = std::max(mostRows, rows->rowCount());
        std::vector<QRect> seen;
        for (QAction* item : rows->items()) {
            QMenuBar* bar = rows->barOf(item);
            const QRect r = bar->actionGeometry(item);
            const QRect inWindow(bar->mapTo(window_.get(), r.topLeft()), r.size());
            EXPECT_TRUE(bar->isVisible() && bar->rect().contains(r) && window_->rect().contains(inWindow))
                << width << " " << item->objectName().toStdString();
            for (const QRect& other : seen) EXPECT_FALSE(other.intersects(inWindow)) << width;
            seen.push_back(inWindow);
            if (auto* more = bar->findChild<QToolButton*>("qt_menubar_ext_button")) {
                EXPECT_FALSE(more->isVisible()) << width;
            }
        }
        EXPECT_EQ(rows->height(), rows->rowCount() * rows->barOf(rows->items().front())->height());
        EXPECT_EQ(window_->centralWidget()->y(), rows->height()) << width;
        EXPECT_EQ(window_->innerHeight(), 15.0 * (window_->height() - rows->height())) << width;
    }
    EXPECT_GE(mostRows, 2u);
}

TEST_F(KeyboardTest, ScrollBarsTakeTheFocusAndAnswerTheirKeys) {
    startAt(Stage::StartUp, 700);
    press(Qt::Key_M, Qt::AltModifier);
    for (int i = 0; i < 5; ++i) press(Qt::Key_Down);  // the last entry, 4320x2160
    press(Qt::Key_Return);
    ASSERT_EQ(settings_.MapWidth, 4320);
    QScrollBar* h = bar("Hscrbar");
    QScrollBar* v = bar("Vscrbar");
    ASSERT_TRUE(h->isVisible() && v->isVisible());

    for (int i = 0; i < 3 && QApplication::focusWidget() != h; ++i) press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), h);
    // The focus shows, on the thumb.
    const QImage focused = h->grab().toImage();
    h->clearFocus();
    const QImage unfocused = h->grab().toImage();
    h->setFocus(Qt::TabFocusReason);
    EXPECT_NE(focused, unfocused);
    QStyleOptionSlider slider;
    slider.initFrom(h);
    slider.orientation = h->orientation();
    slider.minimum = h->minimum();
    slider.maximum = h->maximum();
    slider.pageStep = h->pageStep();
    slider.sliderPosition = h->sliderPosition();
    const QRect thumb = h->style()->subControlRect(QStyle::CC_ScrollBar, &slider, QStyle::SC_ScrollBarSlider, h);
    EXPECT_EQ(focused.copy(thumb.right() + 2, 0, 100, h->height()), unfocused.copy(thumb.right() + 2, 0, 100, h->height()));
    struct Step {
        Qt::Key key;
        int value;
    };
    // At End the map's last column lies next to the vertical bar.
    const int hMax = scrollMaximum(window_->innerWidth() - 15 * v->width(), 64800);
    for (Step s : {Step{Qt::Key_Right, 100}, Step{Qt::Key_PageDown, 1100}, Step{Qt::Key_Left, 1000},
                   Step{Qt::Key_PageUp, 0}, Step{Qt::Key_End, hMax}, Step{Qt::Key_Home, 0},
                   Step{Qt::Key_End, hMax}}) {
        press(s.key);
        EXPECT_EQ(h->value(), s.value) << s.key;
        EXPECT_EQ(window_->pictureTwips().left, -10 * s.value) << s.key;
    }
    EXPECT_EQ(control("dmap")->geometry().right() + 1, v->x());

    press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), v);
    press(Qt::Key_Down);
    EXPECT_EQ(v->value(), 100);
    press(Qt::Key_End);
    EXPECT_EQ(control("dmap")->geometry().bottom() + 1, h->y());
    press(Qt::Key_Home);
    EXPECT_EQ(window_->pictureTwips().top, 0);

    // A click gives the focus as well.
    QTest::mouseClick(h, Qt::LeftButton, {}, QPoint(h->width() / 2, h->height() / 2));
    EXPECT_EQ(QApplication::focusWidget(), h);
}

TEST_F(KeyboardTest, AltHOpensHelpEveryTimeWhileTheKeyIsShown) {
    startAt(Stage::StartUp);
    press(Qt::Key_C, Qt::AltModifier);
    for (QAction* a = nullptr; (a = static_cast<QMenu*>(QApplication::activePopupWidget())->activeAction()) &&
                               a->objectName() != "m_setcol(7)";)
        press(Qt::Key_Down);
    press(Qt::Key_Return);
    ASSERT_TRUE(waitForDrawingEnd());
    ASSERT_FALSE(control("AltKey")->isHidden());

    for (int i = 0; i < 4; ++i) {
        press(Qt::Key_H, Qt::AltModifier);
        EXPECT_EQ(QApplication::activePopupWidget(), window_->findChild<QMenu*>("m_h")) << i;
        EXPECT_FALSE(control("AltKey")->isHidden()) << i;
        closeMenus();
    }
    // Tab reaches the Hide button; Space presses it.
    for (int i = 0; i < 4 && QApplication::focusWidget() != control("HideButton"); ++i)
        press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), control("HideButton"));
    press(Qt::Key_Space);
    EXPECT_TRUE(control("AltKey")->isHidden());
}

}  // namespace
}  // namespace quorvel::test
