#include "map_choices.h"
#include "map_request.h"
#include "map_sampling.h"
#include "render_command_line.h"
#include "window_fixture.h"

#include <QAction>
#include <QMenu>
#include <QRegularExpression>

#include <cmath>
#include <cstdlib>

namespace quorvel::test {
namespace {

// The window's menus, quorvel-render's options and the drawing all come from one table a
// menu. Row by row: the window shows the row's caption and, chosen, sets what the row
// says; the command line takes the row's name for the same settings; and the map drawn
// from them samples the same cells, where the caption and the name say it does.
class ChoiceTablesTest : public WindowTest {
protected:
    // The entries of a menu of the window, separators left out.
    QList<QAction*> entries(const char* menu) const {
        QList<QAction*> out;
        for (QAction* a : window_->findChild<QMenu*>(menu)->actions())
            if (!a->isSeparator()) out << a;
        return out;
    }

    // The options a command line with these arguments gives.
    RenderOptions parsed(const QStringList& arguments) const {
        const CommandLine line = parseCommandLine(QStringList{"quorvel-render"} << arguments << "--output"
                                                                                << "map.bmp" << elevation());
        EXPECT_EQ(line.action, CommandLine::Action::Render) << line.message;
        return line.options;
    }

    QString elevation() const { return QString::fromStdString((folder_ / "etopo5.raw").string()); }

    static void expectSameSampling(const MapSettings& window, const MapSettings& command) {
        const MapSampling a = samplingFor(window), b = samplingFor(command);
        ASSERT_EQ(a.rows.size(), b.rows.size());
        for (std::size_t i = 0; i < a.rows.size(); ++i) ASSERT_EQ(a.rows[i].record, b.rows[i].record) << i;
        EXPECT_EQ(a.cells, b.cells);
    }
};

TEST_F(ChoiceTablesTest, MapSizes) {
    startIn();
    ASSERT_EQ(entries("m_scale").size(), static_cast<qsizetype>(MapSizes.size()));
    for (std::size_t i = 0; i < MapSizes.size(); ++i) {
        const MapSizeChoice& row = MapSizes[i];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(entries("m_scale")[static_cast<qsizetype>(i)]->text(), QString::fromUtf8(row.caption));
        trigger(QString("m_scalepct(%1)").arg(i));
        EXPECT_EQ(settings_.MapWidth, row.width);
        EXPECT_EQ(window_->picture().size(), QSize(row.width, row.width / 2));
        const RenderOptions options = parsed({"--size", row.name});
        EXPECT_EQ(options.map.sizeEntry, static_cast<std::int16_t>(i));
        const MapSettings command = settingsFor(options.map);
        EXPECT_EQ(command.MapWidth, row.width);
        EXPECT_EQ(command.SampleStep, settings_.SampleStep);
        expectSameSampling(settings_, command);
        // The caption and the name are the size of the map drawn: "640 x 320", "640x320".
        const QString digits = QString::fromUtf8(row.caption).remove(' ');
        EXPECT_EQ(digits, QString::fromUtf8(row.name));
        EXPECT_EQ(digits, QString("%1x%2").arg(row.width).arg(row.width / 2));
    }
}

// World Map Type: the centre meridians, a line, the projections, Centre Longitude and
// Centre Latitude, and the region's entries after another line.
TEST_F(ChoiceTablesTest, CentreMeridians) {
    startIn();
    // After the two centres and a line: Region..., Zoom In, Zoom Out, Whole World.
    ASSERT_EQ(entries("m_long").size(), static_cast<qsizetype>(CentreMeridians.size() + WorldProjections.size() + 2 + 4));
    EXPECT_TRUE(window_->findChild<QMenu*>("m_long")->actions()[static_cast<qsizetype>(CentreMeridians.size())]->isSeparator());
    for (std::size_t i = 0; i < CentreMeridians.size(); ++i) {
        const MeridianChoice& row = CentreMeridians[i];
        SCOPED_TRACE(row.name);
        const QString caption = QString::fromUtf8(row.caption);
        EXPECT_EQ(entries("m_long")[static_cast<qsizetype>(i)]->text(), caption);
        trigger(QString("m_deg(%1)").arg(i));
        EXPECT_EQ(settings_.MeridianMode, static_cast<std::int16_t>(i));
        EXPECT_EQ(settings_.CentreLongitude, row.centre);
        EXPECT_EQ(row.centre, std::atof(row.name));
        const RenderOptions options = parsed({"--centre", row.name});
        EXPECT_EQ(options.map.meridianMode, static_cast<std::int16_t>(i));
        const MapSettings command = settingsFor(options.map);
        expectSameSampling(settings_, command);
        // The caption's and the name's meridian lies at the middle of the map drawn, to
        // within a cell: the longitudes compared round the globe.
        const QRegularExpressionMatch degrees = QRegularExpression("(\\d+)\u00B0$").match(caption);
        ASSERT_TRUE(degrees.hasMatch()) << caption.toStdString();
        EXPECT_EQ(degrees.captured(1).toInt(), std::atoi(row.name));
        const MapSampling sampling = samplingFor(command);
        const int middle = sampling.cells[static_cast<std::size_t>(command.MapWidth / 2)];
        const int apart = std::abs(longitudeMinutesOfCell(command.Grid, middle) - std::atoi(row.name) * 60) % 21600;
        EXPECT_LE(std::min(apart, 21600 - apart), 5 * 5) << "cell " << middle;
    }
}

TEST_F(ChoiceTablesTest, WorldProjections) {
    startIn();
    const QList<QAction*> menu = entries("m_long");
    for (std::size_t i = 0; i < WorldProjections.size(); ++i) {
        const WorldProjectionInfo& row = WorldProjections[i];
        SCOPED_TRACE(row.name);
        QAction* entry = menu[static_cast<qsizetype>(CentreMeridians.size() + i)];
        EXPECT_EQ(entry, action(QString("m_projection(%1)").arg(i)));
        EXPECT_EQ(entry->text(), QString::fromUtf8(row.caption));
        trigger(QString("m_projection(%1)").arg(i));
        EXPECT_EQ(settings_.Projection, row.projection);
        const MapSettings command = settingsFor(parsed({"--projection", row.name}).map);
        EXPECT_EQ(command.Projection, settings_.Projection);
        EXPECT_EQ(isProjectedMap(command), isProjectedMap(settings_));
        // "&Equal Earth", "equal-earth": the caption and the name are the same words, but
        // for what the caption says of the map in brackets: "&Orthographic (Globe)".
        EXPECT_EQ(QString::fromUtf8(row.caption).remove('&').remove(QStringLiteral(" (Globe)")).toLower().replace(' ', '-'),
                  QString::fromUtf8(row.name));
    }
    QAction* centre = menu[static_cast<qsizetype>(CentreMeridians.size() + WorldProjections.size())];
    EXPECT_EQ(centre, action("m_centre"));
    EXPECT_EQ(centre->text(), QString::fromUtf8(CentreLongitudeCaption));
}

TEST_F(ChoiceTablesTest, GridSpacings) {
    startIn();
    ASSERT_EQ(entries("m_g").size(), static_cast<qsizetype>(GridSpacings.size()));
    for (std::size_t i = 0; i < GridSpacings.size(); ++i) {
        const GridChoice& row = GridSpacings[i];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(entries("m_g")[static_cast<qsizetype>(i)]->text(), QString::fromUtf8(row.caption));
        trigger(QString("m_grid(%1)").arg(i));
        EXPECT_EQ(settings_.GridDivisions, row.divisions);
        EXPECT_EQ(parsed({"--grid", row.name}).grids, std::vector<std::int16_t>{static_cast<std::int16_t>(i)});
        // "10 degree", "10": the grid's cells are that many degrees wide.
        EXPECT_EQ(QString::fromUtf8(row.caption), QString("%1 degree").arg(row.name));
        EXPECT_EQ(360 / row.divisions, std::atoi(row.name));
    }
}

TEST_F(ChoiceTablesTest, ColourSchemes) {
    startIn();
    // The schemes, the shading switch, then the colour-table command.
    ASSERT_EQ(entries("m_colours").size(), static_cast<qsizetype>(ColourSchemes.size()) + 2);
    EXPECT_EQ(entries("m_colours").back()->text(), QString::fromUtf8(ColourTableCommand.caption));
    EXPECT_FALSE(parsed({QString("--") + ColourTableCommand.name, "relief.cpt"}).map.colourTable.empty());
    for (std::size_t i = 0; i < ColourSchemes.size(); ++i) {
        const SchemeChoice& row = ColourSchemes[i];
        SCOPED_TRACE(row.name);
        // The scheme's index is its place in the menu.
        QAction* entry = action(QString("m_setcol(%1)").arg(row.scheme));
        EXPECT_EQ(entry, entries("m_colours")[static_cast<qsizetype>(i)]);
        EXPECT_EQ(entry->text(), QString::fromUtf8(row.caption));
        trigger(QString("m_setcol(%1)").arg(row.scheme));
        EXPECT_EQ(settings_.ColourScheme, row.scheme);
        EXPECT_EQ(!control("AltKey")->isHidden(), row.showsKey);
        EXPECT_EQ(parsed({"--scheme", row.name}).map.colourScheme, row.scheme);
        EXPECT_EQ(std::atoi(row.name), row.scheme);
    }
}

// The switch after the schemes of Colour Scheme: the window shows its caption and, chosen,
// turns the shading on and off again; the command line's option of its name turns it on.
TEST_F(ChoiceTablesTest, ShadedReliefSwitch) {
    startIn();
    QAction* entry = action("m_shade");
    EXPECT_EQ(entry, entries("m_colours")[static_cast<qsizetype>(ColourSchemes.size())]);
    EXPECT_EQ(entry->text(), QString::fromUtf8(ShadedReliefSwitch.caption));
    EXPECT_FALSE(settings_.ShadedRelief);
    trigger("m_shade");
    EXPECT_TRUE(settings_.ShadedRelief);
    EXPECT_TRUE(settingsFor(parsed({QString("--") + ShadedReliefSwitch.name}).map).ShadedRelief);
    EXPECT_FALSE(settingsFor(parsed({}).map).ShadedRelief);
    trigger("m_shade");
    EXPECT_FALSE(settings_.ShadedRelief);
}

}  // namespace
}  // namespace quorvel::test
