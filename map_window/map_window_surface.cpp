#include "map_window_surface.h"

#include "map_picture.h"
#include "message_box.h"
#include "render_map_impl.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMessageBox>
#include <QTimer>

namespace quorvel {

// A drawing lets events run after every row, and the window would repaint at nearly
// every one: the progress caption changes a hundred times in a drawing of a few
// frames, and each repaint is a round trip to the display. While the drawing's events
// run, the window's repaint requests are held to one per RepaintInterval; one held
// back is made by a timer when its time comes, so the window also keeps repainting
// while a box opened during the drawing holds the pass. Whatever repaints outside
// those runs (an uncovered window, the end of a drawing) is not held.
class MapWindowSurface::RepaintPacer : public QObject {
public:
    RepaintPacer(QWidget& window, std::function<void()> beforeHeldRepaint)
        : window_(window), beforeHeldRepaint_(std::move(beforeHeldRepaint)) {
        timer_.setSingleShot(true);
        timer_.setTimerType(Qt::PreciseTimer);
        connect(&timer_, &QTimer::timeout, this, &RepaintPacer::release);
        sinceRepaint_.start();
        window_.installEventFilter(this);
    }

    bool due() const { return sinceRepaint_.elapsed() >= RepaintInterval; }

    // Holds repaints while the drawing's events run.
    class Hold {
    public:
        explicit Hold(RepaintPacer& pacer) : pacer_(pacer) { pacer_.holding_ = true; }
        ~Hold() { pacer_.holding_ = false; }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        RepaintPacer& pacer_;
    };

    // Makes a held repaint now.
    void release() {
        timer_.stop();
        beforeHeldRepaint_();
        if (!held_) return;
        held_ = false;
        QCoreApplication::postEvent(&window_, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &window_ || event->type() != QEvent::UpdateRequest) return false;
        if (holding_ && !due()) {
            held_ = true;
            if (!timer_.isActive())
                timer_.start(static_cast<int>(RepaintInterval - sinceRepaint_.elapsed()));
            return true;
        }
        held_ = false;
        timer_.stop();
        sinceRepaint_.restart();
        return false;
    }

private:
    QWidget& window_;
    std::function<void()> beforeHeldRepaint_;
    QTimer timer_;
    QElapsedTimer sinceRepaint_;
    bool holding_ = false;
    bool held_ = false;
};

MapWindowSurface::MapWindowSurface(MapPicture& picture, QAction& progress, CommandLookup commands,
                                   QWidget& boxParent)
    : picture_(picture),
      progress_(progress),
      commands_(std::move(commands)),
      boxParent_(boxParent),
      pacer_(std::make_unique<RepaintPacer>(boxParent, [this] { picture_.flush(); })) {}

MapWindowSurface::~MapWindowSurface() = default;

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

void MapWindowSurface::SetMenuEnabled(MapCommand command, bool enabled) { commands_(command)->setEnabled(enabled); }

void MapWindowSurface::ProcessPendingEvents() {
    if (pacer_->due()) picture_.flush();
    {
        const RepaintPacer::Hold hold(*pacer_);
        QCoreApplication::processEvents();
    }
    picture_.prepareForPlotting();
    if (closed_) throw DrawingAbandoned{};
}

void MapWindowSurface::ShowErrorMessage(const std::string& text) {
    flush();
    showMessage(QMessageBox::NoIcon, QString::fromStdString(text), &boxParent_);
}

void MapWindowSurface::flush() { pacer_->release(); }

template class BasicMapRenderer<MapWindowSurface>;

}  // namespace quorvel
