#include "menu_bar_rows.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>
#include <QTimer>

#include <algorithm>

namespace quorvel {

namespace {

// The room beside an item's caption for its shortcut, as a menu shows an entry's.
int shortcutRoom(const QAction* item, const QFontMetrics& metrics) {
    const QString keys = item->shortcut().toString(QKeySequence::NativeText);
    return keys.isEmpty() ? 0 : metrics.horizontalAdvance(keys);
}

// How the one item of a bar is drawn. Alt pressed and released alone puts a bar into
// its keyboard mode: every item's bar would answer, each taking the focus from the one
// before; the first alone answers, as one bar would. An item without a caption (the
// progress before a drawing) shows nothing; the toolkit would draw a stub. A command's
// shortcut shows to the right of its caption.
class ItemStyle : public QProxyStyle {
public:
    ItemStyle(const QAction* item, bool answersAlt) : item_(item), answersAlt_(answersAlt) {}

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_MenuBar_AltKeyNavigation && !answersAlt_) return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        QSize s = QProxyStyle::sizeFromContents(type, option, size, widget);
        if (type == CT_MenuBarItem) s.rwidth() += shortcutRoom(item_, option->fontMetrics);
        return s;
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        const auto* entry = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (element != CE_MenuBarItem || !entry) return QProxyStyle::drawControl(element, option, painter, widget);
        if (entry->text.isEmpty()) {
            painter->fillRect(entry->rect, entry->palette.window());
            return;
        }
        const int room = shortcutRoom(item_, entry->fontMetrics);
        if (room == 0) return QProxyStyle::drawControl(element, option, painter, widget);
        // The item's face as the style draws it, then the caption and the keys in
        // their own parts of it, in the colour the style gives the caption.
        QStyleOptionMenuItem face = *entry;
        face.text.clear();
        QProxyStyle::drawControl(element, &face, painter, widget);
        const bool enabled = entry->state & State_Enabled;
        const bool pressed = (entry->state & State_Selected) && (entry->state & State_Sunken);
        const QPalette::ColorRole role =
            pressed ? (enabled ? QPalette::HighlightedText : QPalette::Text) : QPalette::ButtonText;
        int flags = Qt::AlignCenter | Qt::TextShowMnemonic | Qt::TextDontClip | Qt::TextSingleLine;
        if (!proxy()->styleHint(SH_UnderlineShortcut, entry, widget)) flags |= Qt::TextHideMnemonic;
        const int margin = (entry->rect.width() - room - entry->fontMetrics.size(Qt::TextShowMnemonic, entry->text).width()) / 2;
        const QRect caption = entry->rect.adjusted(0, 0, -room, 0);
        const QRect keys(caption.right() + 1 - margin, entry->rect.top(), room, entry->rect.height());
        proxy()->drawItemText(painter, caption, flags, entry->palette, enabled, entry->text, role);
        proxy()->drawItemText(painter, keys, Qt::AlignCenter | Qt::TextSingleLine, entry->palette, enabled,
                              item_->shortcut().toString(QKeySequence::NativeText), role);
    }

private:
    const QAction* item_;
    bool answersAlt_;
};

// Wide enough that the ruler puts none of its items out of sight.
constexpr int RulerWidth = 1 << 15;

bool isMenuBar(const QWidget* w) { return qobject_cast<const QMenuBar*>(w) != nullptr; }

}  // namespace

MenuBarRows::MenuBarRows(QWidget* parent) : QWidget(parent), ruler_(std::make_unique<QMenuBar>()) {
    setObjectName("menuBarRows");
    ruler_->setNativeMenuBar(false);
    measure();
}

MenuBarRows::~MenuBarRows() = default;

QMenu* MenuBarRows::addMenu(QMenu* menu) {
    addAction(menu->menuAction());
    menu->installEventFilter(this);
    connect(menu, &QMenu::aboutToHide, this, [this] {
        // Once the menu is gone and nothing else in the bar is open, the keys go back
        // where they went before the bar took them.
        QTimer::singleShot(0, this, [this] {
            QWidget* focus = QApplication::focusWidget();
            if (!isMenuBar(focus) || focus->parent() != this || activeItem()) return;
            if (focusBefore_)
                focusBefore_->setFocus(Qt::MenuBarFocusReason);
            else
                focus->clearFocus();
        });
    });
    return menu;
}

void MenuBarRows::addAction(QAction* action, const QString& widestText) {
    auto* bar = new QMenuBar(this);
    bar->setObjectName(action->objectName() + "Bar");
    bar->setNativeMenuBar(false);
    auto* style = new ItemStyle(action, bars_.empty());
    style->setParent(bar);
    bar->setStyle(style);
    bar->addAction(action);
    bar->installEventFilter(this);
    items_.push_back(action);
    bars_.push_back(bar);
    widestTexts_.push_back(widestText);
    connect(action, &QAction::changed, this, &MenuBarRows::itemChanged);
    measure();
    place();
    updateGeometry();
}

QMenuBar* MenuBarRows::barOf(const QAction* item) const {
    const qsizetype i = items_.indexOf(item);
    return i < 0 ? nullptr : bars_[static_cast<std::size_t>(i)];
}

QAction* MenuBarRows::activeItem() const {
    for (QMenuBar* bar : bars_)
        if (QAction* a = bar->activeAction()) return a;
    return nullptr;
}

QString MenuBarRows::measuredText(qsizetype item) const {
    const QString text = items_[item]->text();
    const QString& widest = widestTexts_[static_cast<std::size_t>(item)];
    if (widest.isEmpty()) return text;
    const QFontMetrics metrics(ruler_->font());
    return metrics.horizontalAdvance(text) > metrics.horizontalAdvance(widest) ? text : widest;
}

void MenuBarRows::itemChanged() {
    // Most changes are of the enabled state, which moves nothing.
    for (qsizetype i = 0; i < items_.size(); ++i)
        if (measuredTexts_[static_cast<std::size_t>(i)] != measuredText(i)) {
            const std::size_t rowsBefore = rowStarts_.size();
            measure();
            place();
            if (rowStarts_.size() != rowsBefore) updateGeometry();
            return;
        }
}

void MenuBarRows::measure() {
    // The toolkit's own bar says how wide it makes each item and how far apart, in the
    // items' font and style.
    ruler_->clear();
    if (!bars_.empty()) ruler_->setFont(bars_.front()->font());
    measuredTexts_.clear();
    std::vector<QAction*> standIns;
    for (qsizetype i = 0; i < items_.size(); ++i) {
        measuredTexts_.push_back(measuredText(i));
        standIns.push_back(ruler_->addAction(measuredTexts_.back()));
    }
    ruler_->resize(RulerWidth, ruler_->sizeHint().height());
    rowHeight_ = ruler_->sizeHint().height();
    trail_ = ruler_->style()->pixelMetric(QStyle::PM_MenuBarPanelWidth, nullptr, ruler_.get());
    widths_.clear();
    int previousRight = -1;
    const QFontMetrics metrics(ruler_->font());
    for (std::size_t i = 0; i < standIns.size(); ++i) {
        QAction* a = standIns[i];
        const QRect r = ruler_->actionGeometry(a);
        widths_.push_back(r.isNull() ? 0 : r.width() + shortcutRoom(items_[static_cast<qsizetype>(i)], metrics));
        if (r.isNull()) continue;
        if (previousRight < 0)
            lead_ = r.left();
        else
            gap_ = r.left() - previousRight;
        previousRight = r.left() + r.width();
    }
}

std::vector<int> MenuBarRows::rowStartsFor(int width) const {
    std::vector<int> starts{0};
    int used = 0;  // where the last item placed on the row ends
    for (std::size_t i = 0; i < widths_.size(); ++i) {
        const int w = widths_[i];
        if (w == 0) continue;  // an item without a caption takes no room
        const int end = (used == 0 ? lead_ : used + gap_) + w;
        if (used > 0 && end + trail_ > width) {
            starts.push_back(static_cast<int>(i));
            used = lead_ + w;
        } else {
            used = end;
        }
    }
    return starts;
}

int MenuBarRows::heightForWidth(int width) const {
    return static_cast<int>(rowStartsFor(width).size()) * rowHeight_;
}

QSize MenuBarRows::sizeHint() const {
    int width = lead_ - gap_ + trail_;
    for (int w : widths_) width += w > 0 ? w + gap_ : 0;
    return {width, rowHeight_};
}

QSize MenuBarRows::minimumSizeHint() const { return {0, rowHeight_}; }

void MenuBarRows::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void MenuBarRows::place() {
    rowStarts_ = rowStartsFor(width());
    for (std::size_t r = 0; r < rowStarts_.size(); ++r) {
        const auto first = static_cast<std::size_t>(rowStarts_[r]);
        const std::size_t end = r + 1 < rowStarts_.size() ? static_cast<std::size_t>(rowStarts_[r + 1])
                                                          : bars_.size();
        const int top = static_cast<int>(r) * rowHeight_;
        // Each bar holds its item where one long bar would: the bars overlap where the
        // room before an item is wider than the gap between two.
        int x = 0;
        std::size_t last = first;
        for (std::size_t i = first; i < end; ++i) {
            bars_[i]->setVisible(widths_[i] > 0);
            if (widths_[i] == 0) continue;
            bars_[i]->setGeometry(x, top, lead_ + widths_[i] + trail_, rowHeight_);
            x += widths_[i] + gap_;
            last = i;
        }
        // The last bar of a row fills it, as the empty end of a bar would.
        QMenuBar* tail = bars_[last];
        tail->setGeometry(tail->x(), top, std::max(width() - tail->x(), tail->width()), rowHeight_);
    }
}

bool MenuBarRows::navigable(const QAction* item) const {
    if (!item->isVisible() || item->text().isEmpty()) return false;
    return item->isEnabled() ||
           style()->styleHint(QStyle::SH_Menu_AllowActiveAndDisabled, nullptr, this);
}

QAction* MenuBarRows::nextItem(const QAction* from, int step) const {
    const auto n = items_.size();
    const qsizetype start = items_.indexOf(from);
    for (qsizetype k = 1; k <= n; ++k) {
        QAction* a = items_[((start + step * k) % n + n) % n];
        if (navigable(a)) return a;
    }
    return nullptr;
}

void MenuBarRows::moveTo(QMenuBar* from, QAction* item) {
    QWidget* focus = QApplication::focusWidget();
    if (focus && !isMenuBar(focus) && !qobject_cast<QMenu*>(focus)) focusBefore_ = focus;
    QMenuBar* to = barOf(item);
    if (from != to) from->setActiveAction(nullptr);
    to->setFocus(Qt::MenuBarFocusReason);
    to->setActiveAction(item);
    if (QMenu* menu = item->menu()) {
        const QList<QAction*> entries = menu->actions();
        const auto first = std::find_if(entries.begin(), entries.end(), [](QAction* e) {
            return !e->isSeparator() && e->isEnabled() && e->isVisible();
        });
        if (first != entries.end()) menu->setActiveAction(*first);
    }
}

bool MenuBarRows::handleKey(QMenuBar* bar, QKeyEvent* key) {
    QAction* current = bar->activeAction();
    if (!current || key->modifiers() & Qt::ControlModifier) return false;
    const bool open = current->menu() && current->menu()->isVisible();
    switch (key->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right: {
            const int step = (key->key() == Qt::Key_Right) != isRightToLeft() ? 1 : -1;
            QAction* next = nextItem(current, step);
            if (!next || next == current) return false;
            moveTo(bar, next);
            return true;
        }
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
        case Qt::Key_Escape:
            // A command highlighted on its own bar runs on Return, as on one bar;
            // Escape lets it go.
            if (current->menu()) return false;
            bar->setActiveAction(nullptr);
            if (focusBefore_) focusBefore_->setFocus(Qt::MenuBarFocusReason); else bar->clearFocus();
            if (key->key() != Qt::Key_Escape) current->trigger();
            return true;
        default:
            break;
    }
    // A letter while the bar is highlighted without an open menu: that item's access key.
    if (open || key->text().size() != 1) return false;
    const QKeySequence pressed(QKeyCombination(Qt::AltModifier, static_cast<Qt::Key>(key->key())));
    for (QAction* a : items_)
        if (navigable(a) && QKeySequence::mnemonic(a->text()) == pressed) {
            if (a->menu()) {
                moveTo(bar, a);
            } else {
                bar->setActiveAction(nullptr);
                a->trigger();
            }
            return true;
        }
    return false;
}

bool MenuBarRows::followMouse(QMenu* menu, QMouseEvent* move) {
    QMenuBar* from = barOf(menu->menuAction());
    if (!from) return false;
    const QPoint global = move->globalPosition().toPoint();
    for (std::size_t i = 0; i < bars_.size(); ++i) {
        QMenuBar* bar = bars_[i];
        QAction* item = items_[static_cast<qsizetype>(i)];
        if (bar == from || !bar->isVisible() || !item->menu() || !navigable(item)) continue;
        if (bar->actionGeometry(item).contains(bar->mapFromGlobal(global))) {
            moveTo(from, item);
            return true;
        }
    }
    return false;
}

bool MenuBarRows::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        if (auto* bar = qobject_cast<QMenuBar*>(watched); bar && handleKey(bar, static_cast<QKeyEvent*>(event)))
            return true;
    } else if (event->type() == QEvent::MouseMove) {
        // With a menu open the mouse belongs to the menu; moved onto another item of
        // the bar, it opens that one instead, as one bar would.
        if (auto* menu = qobject_cast<QMenu*>(watched);
            menu && !menu->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint()) &&
            followMouse(menu, static_cast<QMouseEvent*>(event)))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace quorvel
