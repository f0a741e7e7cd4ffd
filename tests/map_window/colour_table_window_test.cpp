// Colour Table from File through the real menu bar and file dialog, by keys: the map
// the window draws, its key and check marks, a bad table, and back to a scheme.
#include "colour_key_frame.h"
#include "colour_table_key.h"
#include "map_choices.h"
#include "window_fixture.h"

#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QTest>

#include <fstream>

namespace quorvel::test {
namespace {

// A GMT table stretched over the file's heights, so that the window must read the whole
// file's extremes; and gdaldem text with a percentage, coloured by gdaldem's rule.
const std::string StretchedCpt = "# COLOR_MODEL = RGB\n0 0/0/120 0.4 0/200/255\n0.4 40/120/40 1 255/255/255\nB 0/0/0\n";
const std::string GdaldemText = "-3000 0 0 100\n0 0 160 0\n50% 200 160 80\n100% white\n";

class ColourTableWindowTest : public WindowTest {
protected:
    void SetUp() override {
        startIn();
        ASSERT_TRUE(loaded_);
        window_->resize(1200, 700);
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    }

    std::filesystem::path writeTable(const std::string& name, const std::string& text) const {
        const auto file = folder_ / name;
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }

    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { pressKey(key, modifiers); }

    // Alt+C, T, and the file's name typed into the dialog that opens, then Return.
    // True when the dialog came and went.
    bool chooseTableByKeys(const std::filesystem::path& file) {
        bool answered = false;
        auto* timer = new QTimer(window_.get());
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, file, &answered] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible()) return;
            // The name field has the focus when the dialog opens; the offscreen platform
            // does not always make the dialog the active window, so the keys go to it.
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            if (!name) return;
            if (!dialog->isActiveWindow()) {
                QApplication::setActiveWindow(dialog);
                return;
            }
            timer->stop();
            timer->deleteLater();
            QTest::keyClicks(name, QString::fromStdString(file.string()));
            // The name's completions, if they popped up, go first.
            if (QWidget* completions = QApplication::activePopupWidget()) QTest::keyClick(completions, Qt::Key_Escape);
            QTest::keyClick(name, Qt::Key_Return);
            answered = true;
        });
        timer->start();
        press(Qt::Key_C, Qt::AltModifier);
        if (!window_->findChild<QMenu*>("m_colours")->isVisible()) return false;
        press(Qt::Key_T);
        return QTest::qWaitFor([&] { return answered && !QApplication::activeModalWidget(); }, 10000);
    }

    bool waitForDrawingEnd() {
        return QTest::qWaitFor(
            [&] { return action("prcent")->text() == " 100% completed" || !catcher_->boxes().empty(); }, 10000);
    }

    void drawByKeys() {
        press(Qt::Key_D, Qt::AltModifier);
        ASSERT_TRUE(QTest::qWaitFor([&] { return action("prcent")->text() != ""; }, 10000));
        ASSERT_TRUE(waitForDrawingEnd());
    }

    // quorvel-render's picture of the same file and choices with the table.
    QImage renderedWith(const std::filesystem::path& table, const QString& size) const {
        QProcess render;
        const QString output = QString::fromStdString((folder_ / "rendered.png").string());
        render.start(QUORVEL_RENDER_COMMAND, {"--size", size, "--colours", QString::fromStdString(table.string()),
                                              "--output", output, QString::fromStdString((folder_ / "etopo5.raw").string())});
        EXPECT_TRUE(render.waitForFinished(60000));
        EXPECT_EQ(render.exitCode(), 0) << render.readAllStandardError().toStdString();
        return QImage(output).convertToFormat(QImage::Format_RGB32);
    }

    std::vector<QString> checkedColourEntries() const {
        std::vector<QString> checked;
        for (QAction* a : window_->findChild<QMenu*>("m_colours")->actions())
            if (a->isChecked()) checked.push_back(a->objectName());
        return checked;
    }

    ColourTableKeyFrame* tableKey() const { return window_->findChild<ColourTableKeyFrame*>(); }
    QWidget* schemeKey() const { return window_->findChild<ColourKeyFrame*>(); }
};

// Each format: the dialog by keys draws at once; the map is quorvel-render's for the
// same table; the table's key stands at the key's place, the entry checked and no
// scheme; opening the menu hides the key; a scheme brings back the scheme's key.
TEST_F(ColourTableWindowTest, DrawsWithTheChosenTableAndShowsItsKey) {
    for (const auto& [name, text] : {std::pair{"stretched.cpt", StretchedCpt}, std::pair{"relief.txt", GdaldemText}}) {
        SCOPED_TRACE(name);
        const auto table = writeTable(name, text);
        action("m_scalepct(2)")->trigger();
        action("m_setcol(7)")->trigger();  // a scheme with its key, for the table's to replace
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        ASSERT_TRUE(waitForDrawingEnd());
        ASSERT_TRUE(schemeKey()->isVisible());
        action("prcent")->setText("");

        ASSERT_TRUE(chooseTableByKeys(table));
        ASSERT_TRUE(waitForDrawingEnd());
        EXPECT_TRUE(catcher_->boxes().empty());

        EXPECT_EQ(window_->picture().convertToFormat(QImage::Format_RGB32), renderedWith(table, "1024x512"));
        ASSERT_NE(tableKey(), nullptr);
        EXPECT_TRUE(tableKey()->isVisible());
        EXPECT_FALSE(schemeKey()->isVisible());
        EXPECT_EQ(tableKey()->geometry(), schemeKey()->geometry());
        EXPECT_EQ(checkedColourEntries(), std::vector<QString>{"m_colourtable"});

        // Another size draws with the same table.
        press(Qt::Key_M, Qt::AltModifier);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        press(Qt::Key_Down);
        press(Qt::Key_Return);
        action("prcent")->setText("");
        drawByKeys();
        EXPECT_EQ(window_->picture().convertToFormat(QImage::Format_RGB32), renderedWith(table, "800x400"));

        press(Qt::Key_C, Qt::AltModifier);
        EXPECT_FALSE(tableKey()->isVisible());
        press(Qt::Key_Escape);
        press(Qt::Key_Escape);
    }
    // Coloured Relief: the scheme's map and key again.
    const QImage tableMap = window_->picture().copy();
    press(Qt::Key_C, Qt::AltModifier);
    action("prcent")->setText("");
    press(Qt::Key_C);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    ASSERT_TRUE(waitForDrawingEnd());
    EXPECT_NE(window_->picture(), tableMap);
    EXPECT_EQ(tableKey(), nullptr);
    EXPECT_TRUE(schemeKey()->isVisible());
    EXPECT_EQ(checkedColourEntries(), std::vector<QString>{"m_setcol(7)"});
    EXPECT_EQ(settings_.TableColours, nullptr);
}

// The table's key is titled with the file's name and the menu's entry names it after
// its caption, an ampersand shown as itself and a name wider than the key cut short in
// its middle; a scheme chosen afterwards gives the entry back its own caption.
TEST_F(ColourTableWindowTest, KeyAndEntryNameTheTable) {
    const std::string longName = std::string(60, 'w') + "-" + std::string(60, 'v') + ".cpt";
    for (const std::string& name : {std::string("relief.cpt"), std::string("R&D relief.cpt"), longName}) {
        SCOPED_TRACE(name);
        action("prcent")->setText("");
        ASSERT_TRUE(chooseTableByKeys(writeTable(name, StretchedCpt)));
        ASSERT_TRUE(waitForDrawingEnd());
        ASSERT_TRUE(catcher_->boxes().empty());
        ASSERT_NE(tableKey(), nullptr);
        // As shown: "&&" stands for one ampersand; the entry's "&T" marks its access key.
        const QString title = QString(tableKey()->title()).replace(QStringLiteral("&&"), QStringLiteral("&"));
        const QString entry = action("m_colourtable")->text();
        const QString start = QString::fromUtf8(ColourTableCommand.caption) + QStringLiteral("  (");
        ASSERT_TRUE(entry.startsWith(start) && entry.endsWith(QLatin1Char(')'))) << entry.toStdString();
        const QString entryName =
            entry.mid(start.size()).chopped(1).replace(QStringLiteral("&&"), QStringLiteral("&"));
        if (name != longName) {
            EXPECT_EQ(title.toStdString(), name);
            EXPECT_EQ(entryName.toStdString(), name);
        } else {
            for (const QString& shown : {title, entryName}) {
                EXPECT_TRUE(shown.startsWith(QStringLiteral("www")) && shown.endsWith(QStringLiteral("v.cpt")) &&
                            shown.contains(QChar(0x2026)))
                    << shown.toStdString();
            }
            EXPECT_LT(tableKey()->fontMetrics().horizontalAdvance(title), tableKey()->width());
        }
        EXPECT_EQ(tableKey()->accessibleName().toStdString(), "Colour key of " + name);
    }
    press(Qt::Key_C, Qt::AltModifier);
    action("prcent")->setText("");
    press(Qt::Key_C);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    ASSERT_TRUE(waitForDrawingEnd());
    EXPECT_EQ(action("m_colourtable")->text(), QString::fromUtf8(ColourTableCommand.caption));
}

// A table that cannot be used: a message box naming the file and the line, and nothing
// else changes: the map, the scheme chosen, its key.
TEST_F(ColourTableWindowTest, BadTableNamesFileAndLineAndChangesNothing) {
    action("m_setcol(8)")->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    ASSERT_TRUE(waitForDrawingEnd());
    const QImage before = window_->picture().copy();
    const auto bad = writeTable("bad.cpt", "0 red 100 blue\n100 red 50 blue\n");

    ASSERT_TRUE(chooseTableByKeys(bad));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !catcher_->boxes().empty(); }, 5000));

    ASSERT_EQ(catcher_->boxes().size(), 1u);
    EXPECT_EQ(catcher_->boxes()[0].text.toStdString(), bad.string() + ": line 2: the slice does not go up: from 100 to 50");
    EXPECT_EQ(catcher_->boxes()[0].icon, QMessageBox::Warning);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    EXPECT_EQ(window_->picture(), before);
    EXPECT_EQ(checkedColourEntries(), std::vector<QString>{"m_setcol(8)"});
    EXPECT_EQ(tableKey(), nullptr);
    EXPECT_EQ(settings_.TableColours, nullptr);
    EXPECT_EQ(settings_.ColourScheme, 8);
}

}  // namespace
}  // namespace quorvel::test
