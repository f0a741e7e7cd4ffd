#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class QAction;
class QMenu;
class QKeyEvent;
class QMenuBar;
class QMouseEvent;

namespace quorvel {

// The window's menu bar, wrapped onto as many rows as its items need at the window's
// width, so that no item is ever hidden behind an overflow button: the progress item
// at the end and Help included. Each item is a one-item menu bar of the toolkit's, so
// opening menus, access keys, hovering and enabling are the toolkit's own; this widget
// places them in rows and carries Left, Right and the mouse on from one to the next,
// as along one long bar. One item to a bar also keeps a change of one item (Save Map
// greyed, a new progress caption) from resetting the bar of a menu that is open: the
// toolkit's bar forgets its open menu whenever any of its items changes.
class MenuBarRows : public QWidget {
    Q_OBJECT

public:
    explicit MenuBarRows(QWidget* parent);
    ~MenuBarRows() override;

    QMenu* addMenu(QMenu* menu);
    // widestText: for an item whose caption changes at run time (the progress), the
    // widest caption it will get; it is laid out for that one from the start, so that
    // a changing caption does not move items from row to row.
    void addAction(QAction* action, const QString& widestText = {});

    // The items in order, as one bar would hold them.
    const QList<QAction*>& items() const noexcept { return items_; }
    // The bar that shows an item.
    QMenuBar* barOf(const QAction* item) const;
    // The item highlighted or open, or null.
    QAction* activeItem() const;
    int rowCount() const noexcept { return static_cast<int>(rowStarts_.size()); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The index of the first item of each row, at the given width in pixels.
    std::vector<int> rowStartsFor(int width) const;
    void itemChanged();
    void measure();
    void place();
    QString measuredText(qsizetype item) const;
    bool navigable(const QAction* item) const;
    void moveTo(QMenuBar* from, QAction* item);
    QAction* nextItem(const QAction* from, int step) const;
    bool handleKey(QMenuBar* bar, QKeyEvent* key);
    bool followMouse(QMenu* menu, QMouseEvent* move);

    QList<QAction*> items_;
    std::vector<QMenuBar*> bars_;
    std::vector<QString> widestTexts_;
    std::vector<QString> measuredTexts_;
    std::vector<int> rowStarts_;
    // What the toolkit's bar takes for each item, the room before the first and the
    // gap between two, from a bar of all items that is never shown.
    std::unique_ptr<QMenuBar> ruler_;
    std::vector<int> widths_;
    int lead_ = 0;
    int gap_ = 0;
    int trail_ = 0;
    int rowHeight_ = 0;
    QPointer<QWidget> focusBefore_;
};

}  // namespace quorvel
