/*
 * Shows the four edges of a region as editable text and turns them back into a region when the
 * user accepts. The constructor fills and lays out the fields, and both buttons end in done(),
 * which alone reads them. An accepted reading must pass the grid's parsing and then the caller's
 * check before it is stored for region().
 */
#include "region_dialog.h"

#include "centre_longitude_text.h"
#include "map_zoom.h"
#include "message_box.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

namespace quorvel {

namespace {

QLineEdit* edgeField(double degrees, const char* name, QWidget* parent) {
    // The shortest text that gives the edge back exactly, in every locale.
    auto* field = new QLineEdit(QString::fromStdString(centreLongitudeText(degrees)), parent);
    field->setObjectName(name);
    return field;
}

}  // namespace

RegionDialog::RegionDialog(const GeoRegion& shown, const GridShape& grid,
                           std::function<std::string(const GeoRegion&)> check, QWidget* parent)
    : QDialog(parent), grid_(grid), check_(std::move(check)) {
    setObjectName("regionDialog");
    setWindowTitle(QStringLiteral("Region"));
    west_ = edgeField(shown.west, "regionWest", this);
    east_ = edgeField(shown.east, "regionEast", this);
    south_ = edgeField(shown.south, "regionSouth", this);
    north_ = edgeField(shown.north, "regionNorth", this);
    auto* form = new QFormLayout(this);
    form->addRow(new QLabel(QStringLiteral("Degrees, east and north as they are or with E, W, N or S:"), this));
    form->addRow(QStringLiteral("&West:"), west_);
    form->addRow(QStringLiteral("&East:"), east_);
    form->addRow(QStringLiteral("&South:"), south_);
    form->addRow(QStringLiteral("&North:"), north_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
    west_->setFocus();
    west_->selectAll();
}

// Return, OK, Cancel and Escape all arrive here through accept() or reject(). A rejected result
// skips the reading, so unreadable text never keeps the user from cancelling, and region_ stays
// empty.
void RegionDialog::done(int result) {
    if (result == QDialog::Accepted) {
        RegionReading reading = regionFromTexts(west_->text().toStdString(), east_->text().toStdString(),
                                                south_->text().toStdString(), north_->text().toStdString(), grid_);
        // The check needs a region, so it runs only when the texts gave one; an empty function is
        // passed over, since calling it would throw.
        if (reading.region && check_) reading.problem = check_(*reading.region);
        if (!reading.problem.empty()) {
            showMessage(QMessageBox::Warning,
                        QStringLiteral("The region cannot be drawn: %1.").arg(QString::fromStdString(reading.problem)),
                        this);
            // Leaving before QDialog::done() is what keeps the dialog open with its texts
            // untouched.
            return;
        }
        region_ = reading.region;
    }
    QDialog::done(result);
}

}  // namespace quorvel
