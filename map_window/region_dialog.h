#pragma once

#include "grid_shape.h"
#include "map_view.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <string>

class QLineEdit;

namespace quorvel {

// Region...'s dialog: the four edges typed freely, prefilled with the region shown. OK
// or Return takes them only when they make a region of the grid that can be drawn;
// anything else is refused with a word on what is wrong, the dialog staying open with
// the text to be put right.
class RegionDialog : public QDialog {
public:
    // check: why a region read from the fields cannot be drawn, beyond what the grid
    // says of it (a map too large), or empty.
    RegionDialog(const GeoRegion& shown, const GridShape& grid, std::function<std::string(const GeoRegion&)> check,
                 QWidget* parent);

    // The region taken, once the dialog is accepted.
    const std::optional<GeoRegion>& region() const noexcept { return region_; }

protected:
    void done(int result) override;

private:
    GridShape grid_;
    std::function<std::string(const GeoRegion&)> check_;
    QLineEdit* west_;
    QLineEdit* east_;
    QLineEdit* south_;
    QLineEdit* north_;
    std::optional<GeoRegion> region_;
};

}  // namespace quorvel
