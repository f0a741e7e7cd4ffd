#include "colour_table_key.h"

#include "caption_text.h"
#include "colour_key.h"
#include "colour_key_layout.h"
#include "twips_geometry.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

// The banded schemes' key, column for column: captions right-aligned up to 1905 twips,
// colours from 2415 to 3060; from the first row's top down to above the Hide button.
constexpr int CaptionLeft = 210;
constexpr int CaptionWidth = 1695;
constexpr int ColourLeft = 2415;
constexpr int ColourWidth = 645;
constexpr int RowHeight = 225;
constexpr int RowPitch = 210;
constexpr int ContentTop = 420;
constexpr int ContentBottom = 3210;
constexpr int HalfRow = RowHeight / 2;

QColor qColour(std::uint32_t value) {
    return QColor(static_cast<int>(value & 0xFFu), static_cast<int>((value >> 8) & 0xFFu),
                  static_cast<int>((value >> 16) & 0xFFu));
}

std::uint32_t valueOf(Rgb c) {
    return std::uint32_t{c.red} | (std::uint32_t{c.green} << 8) | (std::uint32_t{c.blue} << 16);
}

QString metres(long long height) { return QString::number(height) + QStringLiteral(" m"); }

// The bar: one picture, a row for each pixel, painted as it was made.
class KeyBar : public QWidget {
public:
    KeyBar(QImage picture, QWidget* parent) : QWidget(parent), picture_(std::move(picture)) {}

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(rect(), picture_); }

private:
    QImage picture_;
};

// How round a height is: its trailing zeros, sea level roundest of all.
int roundness(long long h) {
    if (h == 0) return 20;
    int zeros = 0;
    for (; h % 10 == 0; h /= 10) ++zeros;
    return zeros;
}

// The heights a bar names, top first: its two ends; then, as room allows (no caption
// closer to another than its height), sea level, the starts of a stepped table's slices
// (each its first whole metre), and the roundest of a continuous table's slice starts
// that are whole hundreds and of the steps of 1, 2 or 5 x 10^n that part its bar into
// at most eight.
template <typename RowOf>
std::vector<long long> namedHeights(const ColourTableKey& key, long long first, long long last, RowOf rowOf,
                                    int spacing) {
    struct Candidate {
        long long height;
        int priority;
    };
    std::vector<Candidate> candidates{{last, 1000}, {first, 999}, {0, 100}};
    const bool stepped = key.kind == ColourTableKey::Kind::Stepped;
    for (const ColourTableKey::Slice& slice : key.slices) {
        const auto start = static_cast<long long>(std::ceil(slice.low));
        // On a continuous bar, heights are read off round numbers; a stretched table's
        // slices start anywhere.
        if (stepped || roundness(start) >= 2) candidates.push_back({start, roundness(start) + (stepped ? 50 : 0)});
    }
    if (!stepped && last > first) {
        long long step = 1;
        for (long long scale = 1; step * 8 < last - first; scale *= 10)
            for (long long m : {1, 2, 5})
                if (step * 8 < last - first) step = m * scale;
        for (long long h = (first / step) * step; h <= last; h += step) candidates.push_back({h, roundness(h) + 1});
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.priority > b.priority; });
    std::vector<long long> kept;
    for (const Candidate& c : candidates) {
        if (c.height < first || c.height > last) continue;
        const bool clear = std::all_of(kept.begin(), kept.end(), [&](long long k) {
            return k != c.height && std::abs(rowOf(k) - rowOf(c.height)) >= spacing;
        });
        // The two ends are named even when the bar is too short to part them.
        if (clear || (kept.size() == 1 && c.priority == 999 && c.height != kept.front())) kept.push_back(c.height);
    }
    std::sort(kept.rbegin(), kept.rend());
    return kept;
}

std::int16_t clampToInt16(long long h) { return static_cast<std::int16_t>(std::clamp<long long>(h, -32768, 32767)); }

}  // namespace

ColourTableKeyFrame::ColourTableKeyFrame(const QString& name, const ColourTableKey& key, const HeightColours& colours,
                                         HeightRange grid, QWidget* parent)
    : QGroupBox(parent) {
    setObjectName("TableKey");
    QPalette face = palette();
    face.setColor(QPalette::Window, QApplication::palette().color(QPalette::Button));
    setPalette(face);
    setAutoFillBackground(true);
    placeInTwips(this, KeyFrame);
    // The title stands on the frame's top line, a character in from either side.
    const QFontMetrics metrics(font());
    const QString title =
        metrics.elidedText(name, Qt::ElideMiddle, std::max(0, width() - 4 * metrics.averageCharWidth()));
    setTitle(asCaptionText(title));
    setAccessibleName(QStringLiteral("Colour key of ") + name);
    if (key.kind == ColourTableKey::Kind::Categories)
        addCategories(key, colours, grid);
    else
        addBar(key, colours, grid);
    hideButton_ = new QPushButton(QString::fromLatin1(KeyHideCaption), this);
    hideButton_->setObjectName("TableKeyHideButton");
    // As on the banded schemes' key: Alt+H is the menu bar's Help.
    hideButton_->setShortcut(QKeySequence());
    placeInTwips(hideButton_, KeyHideButton);
    connect(hideButton_, &QPushButton::clicked, this, &QWidget::hide);
}

QWidget* ColourTableKeyFrame::addSwatch(int top, int height, std::uint32_t colour, const QString& name) {
    auto* swatch = new QWidget(this);
    swatch->setObjectName(name);
    QPalette palette = swatch->palette();
    palette.setColor(QPalette::Window, qColour(colour));
    swatch->setPalette(palette);
    swatch->setAutoFillBackground(true);
    placeInTwips(swatch, {ColourLeft, top, ColourWidth, height});
    return swatch;
}

QLabel* ColourTableKeyFrame::addLabel(const QString& text, int centreTwips, const QString& name, int height) {
    auto* label = new QLabel(text, this);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    placeInTwips(label, {CaptionLeft, centreTwips - height / 2, CaptionWidth, height});
    return label;
}

void ColourTableKeyFrame::addBar(const ColourTableKey& key, const HeightColours& colours, HeightRange grid) {
    // Within 16 bits, where the map's heights are.
    const double bottom = std::max(key.slices.front().low, -32768.0);
    const double top = std::min(key.slices.back().high, 32767.0);
    long long first = static_cast<long long>(std::ceil(bottom)), last = static_cast<long long>(std::floor(top));
    if (first > last) first = last = std::llround(top);  // no whole metre in the table

    int barTop = ContentTop + HalfRow, barBottom = ContentBottom - HalfRow;
    if (key.above) {
        QWidget* swatch = addSwatch(ContentTop, RowHeight, colours[grid.highest], "TableKeyAbove");
        QLabel* label = addLabel(QStringLiteral("over ") + metres(last), ContentTop + HalfRow, "TableKeyAboveLabel");
        marks_.push_back({grid.highest, label, swatch, swatch->height() / 2});
        barTop += RowHeight + RowPitch;
    }
    if (key.below) {
        QWidget* swatch = addSwatch(ContentBottom - RowHeight, RowHeight, colours[grid.lowest], "TableKeyBelow");
        QLabel* label =
            addLabel(QStringLiteral("below ") + metres(first), ContentBottom - HalfRow, "TableKeyBelowLabel");
        marks_.push_back({grid.lowest, label, swatch, swatch->height() / 2});
        barBottom -= RowHeight + RowPitch;
    }
    const int rows = std::max(1, twipsToPixels(barBottom) - twipsToPixels(barTop));
    const double span = static_cast<double>(last - first);
    // Row r shows the height r rows down from the top, to the nearest whole metre.
    auto heightOfRow = [&](int r) {
        return rows == 1 ? last : std::llround(static_cast<double>(last) - span * r / (rows - 1));
    };
    auto rowOfHeight = [&](long long h) {
        return span == 0 ? 0 : static_cast<int>(std::lround(static_cast<double>(last - h) / span * (rows - 1)));
    };

    const std::vector<long long> kept = namedHeights(key, first, last, rowOfHeight, twipsToPixels(RowHeight));

    QImage picture(1, rows, QImage::Format_RGB32);
    for (int r = 0; r < rows; ++r)
        picture.setPixel(0, r, qColour(colours[clampToInt16(heightOfRow(r))]).rgb());
    // A named height's row shows that height's colour, whatever the rounding above.
    for (long long h : kept) picture.setPixel(0, rowOfHeight(h), qColour(colours[clampToInt16(h)]).rgb());
    auto* bar = new KeyBar(picture, this);
    bar->setObjectName("TableKeyBar");
    bar->setGeometry(twipsToPixels(ColourLeft), twipsToPixels(barTop), twipsToPixels(ColourWidth), rows);

    for (std::size_t i = 0; i < kept.size(); ++i) {
        const int row = rowOfHeight(kept[i]);
        auto* label = new QLabel(metres(kept[i]), this);
        label->setObjectName(QString("TableKeyLabel(%1)").arg(i));
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        const int height = twipsToPixels(RowHeight);
        label->setGeometry(twipsToPixels(CaptionLeft), bar->y() + row - height / 2, twipsToPixels(CaptionWidth), height);
        marks_.push_back({clampToInt16(kept[i]), label, bar, row});
    }
}

void ColourTableKeyFrame::addCategories(const ColourTableKey& key, const HeightColours& colours, HeightRange grid) {
    // A swatch for each height and one for all others, at the banded key's pitch while
    // they fit; captions no closer than their own height.
    const int count = static_cast<int>(key.categories.size()) + 1;
    const int pitch = count == 1 ? RowPitch : std::min(RowPitch, (ContentBottom - ContentTop - RowHeight) / (count - 1));
    const int swatchHeight = pitch == RowPitch ? RowHeight : std::max(TwipsPerPixel, pitch);
    const int every = pitch >= RowPitch ? 1 : (RowPitch + pitch - 1) / pitch;
    for (int i = 0; i < count; ++i) {
        const bool other = i == count - 1;
        const int top = ContentTop + pitch * i;
        std::optional<std::int16_t> height;
        if (!other) {
            const double h = key.categories[static_cast<std::size_t>(i)].height;
            if (h == std::floor(h) && h >= -32768 && h <= 32767) height = static_cast<std::int16_t>(h);
        } else {
            // Any grid height that no category takes.
            for (int h = grid.lowest; h <= grid.highest && !height; ++h)
                if (std::none_of(key.categories.begin(), key.categories.end(),
                                 [h](const ColourTableKey::Category& c) { return c.height == h; }))
                    height = static_cast<std::int16_t>(h);
        }
        const Rgb rgb = other ? key.otherHeights : key.categories[static_cast<std::size_t>(i)].colour;
        const std::uint32_t value = height ? colours[*height] : valueOf(rgb);
        QWidget* swatch = addSwatch(top, swatchHeight, value, QString("TableKeySwatch(%1)").arg(i));
        if (!other && i % every != 0) continue;
        const QString caption = other ? QStringLiteral("other heights")
                                      : QString::number(key.categories[static_cast<std::size_t>(i)].height) +
                                            QStringLiteral(" m");
        // One row's pitch high, so that neighbouring captions never overlap.
        QLabel* label = addLabel(caption, top + swatchHeight / 2, QString("TableKeyLabel(%1)").arg(i),
                                 std::min(RowHeight, pitch * every));
        if (height) marks_.push_back({*height, label, swatch, swatch->height() / 2});
    }
}

}  // namespace quorvel
