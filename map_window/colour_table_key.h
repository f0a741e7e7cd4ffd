#pragma once

#include "colour_table_file.h"

#include <QGroupBox>

#include <vector>

class QLabel;
class QPushButton;

namespace quorvel {

// The key of a map coloured by a colour-table file, in the place and style of the
// banded schemes' key: a bar of the table's slices with their heights in metres (or, for
// a table of single heights, a swatch for each), swatches for the heights the grid has
// beyond the table, and a Hide button. Its colours are those painted, read from the
// table's colours at the heights the key shows. Its title is the table's name, its
// middle cut short where it is wider than the frame.
class ColourTableKeyFrame : public QGroupBox {
    Q_OBJECT

public:
    ColourTableKeyFrame(const QString& name, const ColourTableKey& key, const HeightColours& colours, HeightRange grid,
                        QWidget* parent);

    QPushButton* hideButton() const noexcept { return hideButton_; }

    // A height the key names: its label, and the row of a colour widget (the bar or a
    // swatch, in that widget's pixels) that shows the colour of that height.
    struct Mark {
        std::int16_t height;
        QLabel* label;
        QWidget* colourWidget;
        int row;
    };
    const std::vector<Mark>& marks() const noexcept { return marks_; }

private:
    void addBar(const ColourTableKey& key, const HeightColours& colours, HeightRange grid);
    void addCategories(const ColourTableKey& key, const HeightColours& colours, HeightRange grid);
    QWidget* addSwatch(int top, int height, std::uint32_t colour, const QString& name);
    QLabel* addLabel(const QString& text, int centreTwips, const QString& name, int height = 225);

    QPushButton* hideButton_;
    std::vector<Mark> marks_;
};

}  // namespace quorvel
