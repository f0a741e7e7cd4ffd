#include "map_window_surface.h"

#include "map_picture.h"
#include "message_box.h"
#include "program_texts.h"
#include "render_map_impl.h"

#include <QAction>
#include <QCoreApplication>
#include <QMessageBox>

#include <stdexcept>

namespace quorvel {

MapWindowSurface::MapWindowSurface(MapPicture& picture, QAction& progress, MenuLookup menus,
                                   QWidget& boxParent)
    : picture_(picture), progress_(progress), menus_(std::move(menus)), boxParent_(boxParent) {}

void MapWindowSurface::UsePixelScale() { picture_.prepareForPlotting(); }

void MapWindowSurface::SetBusyPointer(bool busy) {
    if (busy == busy_) return;
    busy_ = busy;
    if (busy)
        picture_.setCursor(Qt::WaitCursor);
    else
        picture_.unsetCursor();
}

void MapWindowSurface::ShowProgress(const std::string& text) {
    // Most rows show the percentage of the row before; relaying out the menu bar for
    // an unchanged caption would cost more than drawing the row.
    const QString caption = QString::fromStdString(text);
    if (progress_.text() != caption) progress_.setText(caption);
}

void MapWindowSurface::SetMenuEnabled(std::string_view menuName, bool enabled) {
    QAction* a = menus_(menuName);
    if (!a) throw std::invalid_argument("no menu named " + std::string(menuName));
    a->setEnabled(enabled);
}

void MapWindowSurface::ProcessPendingEvents() {
    picture_.flushIfDue();
    QCoreApplication::processEvents();
    picture_.prepareForPlotting();
    if (closed_) throw DrawingAbandoned{};
}

void MapWindowSurface::ShowErrorMessage(const std::string& text) {
    picture_.flush();
    QMessageBox box(QMessageBox::NoIcon, QString::fromLatin1(ProgramTitle), QString::fromStdString(text),
                    QMessageBox::Ok, &boxParent_);
    runMessageBox(box);
}

void MapWindowSurface::flush() { picture_.flush(); }

template class BasicMapRenderer<MapWindowSurface>;

}  // namespace quorvel
