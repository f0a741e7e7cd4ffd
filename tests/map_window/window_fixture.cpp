#include "window_fixture.h"

#include "elevation_file.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QTest>

#include <cstdio>
#include <memory>

namespace quorvel::test {

const std::filesystem::path& sharedElevationFile(bool datLayout) {
    static TempFolder folder;
    static std::filesystem::path files[2];
    std::filesystem::path& file = files[datLayout ? 1 : 0];
    if (file.empty()) {
        file = folder / (datLayout ? "pattern.dat" : "pattern.raw");
        writeElevationFile(file, datLayout, 2160, patternHeight);
    }
    return file;
}

MessageBoxCatcher::MessageBoxCatcher()
    : previous_(setMessageBoxRunner([this](QMessageBox& box) {
          boxes_.push_back({box.windowTitle(), box.text(), box.icon(), box.standardButtons()});
          std::fprintf(stderr, "box %s: %s\n", box.windowTitle().toUtf8().constData(),
                       box.text().toUtf8().constData());
      })) {}

MessageBoxCatcher::~MessageBoxCatcher() { setMessageBoxRunner(previous_); }

void duringEventRun(int run, std::function<void()> action) {
    // A timer object, not a queued call: it fires only when events run, never when a
    // test merely delivers the calls it has queued.
    auto* timer = new QTimer(qApp);
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, run, action]() mutable {
        if (--run > 0) return;
        timer->stop();
        timer->deleteLater();
        action();
    });
    timer->start();
}

WindowTest::~WindowTest() {
    window_.reset();
    std::filesystem::current_path(previousFolder_);
}

void WindowTest::startIn(const std::vector<std::string>& files) {
    for (const std::string& name : files) {
        const bool dat = name.find(".dat") != std::string::npos ||
                         name.find(".DAT") != std::string::npos;
        std::filesystem::create_hard_link(sharedElevationFile(dat), folder_ / name);
    }
    start();
}

void WindowTest::startWithShortFile(const std::string& name, int records) {
    const std::filesystem::path file = folder_ / name;
    writeElevationFile(file, false, ElevationRows, patternHeight);
    start();
    // A drawing refuses a file that is short when it starts; this one is cut once the
    // first drawing has drawn its first row and shows its progress.
    QAction* progress = action("prcent");
    auto cut = std::make_shared<QMetaObject::Connection>();
    *cut = QObject::connect(progress, &QAction::changed, progress, [cut, file, records, progress] {
        if (!progress->text().contains("% completed")) return;
        QObject::disconnect(*cut);
        std::filesystem::resize_file(file, static_cast<std::uintmax_t>(records) * WideRecordLength);
    });
}

void WindowTest::start() {
    std::filesystem::current_path(folder_.path());
    window_ = std::make_unique<MapWindow>(settings_);
    loaded_ = window_->startUp();
}

void WindowTest::pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    // Once a menu or message box has closed, the offscreen platform keeps the main
    // window as its focus window but the toolkit's widgets no longer count it as
    // active; a window manager gives the activation back.
    if (!QApplication::activePopupWidget() && !QApplication::activeModalWidget() && !window_->isActiveWindow()) {
        QApplication::setActiveWindow(window_.get());
        ASSERT_TRUE(QTest::qWaitFor([&] { return window_->isActiveWindow(); }, 2000));
    }
    QWidget* target = QApplication::activePopupWidget();
    if (!target) target = QApplication::focusWidget();
    if (!target) target = window_.get();
    QTest::keyClick(target, key, modifiers);
}

QAction* WindowTest::action(const QString& name) const {
    auto* a = window_->findChild<QAction*>(name);
    EXPECT_NE(a, nullptr) << name.toStdString();
    return a;
}

QScrollBar* WindowTest::bar(const QString& name) const {
    return window_->findChild<QScrollBar*>(name);
}

QWidget* WindowTest::control(const QString& name) const {
    auto* w = window_->findChild<QWidget*>(name);
    EXPECT_NE(w, nullptr) << name.toStdString();
    return w;
}

std::vector<bool> WindowTest::menuStates() const {
    std::vector<bool> states;
    for (const char* name : {"m_drawmap", "m_savemap", "m_scale", "m_long", "m_g", "m_colours"})
        states.push_back(action(name)->isEnabled());
    return states;
}

void WindowTest::trigger(const QString& name) const {
    action(name)->trigger();
    // Drawing commands start once the menu bar is done: run them now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

void WindowTest::openMenu(const QString& name) const {
    auto* menu = window_->findChild<QMenu*>(name);
    ASSERT_NE(menu, nullptr);
    menu->popup(window_->mapToGlobal(QPoint(0, 0)));
    // The Map Size menu's handler runs once the menu is open.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    menu->hide();
}

void WindowTest::showWithClientSize(int width, int height) {
    window_->showNormal();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    QWidget* client = window_->centralWidget();
    for (int attempt = 0; attempt < 4 && client->size() != QSize(width, height); ++attempt) {
        const QSize requested = window_->size() + QSize(width, height) - client->size();
        window_->resize(requested);
        // A window manager may take its time, or settle on another size; a new width
        // may wrap the menu bar onto another number of rows: then try again.
        (void)QTest::qWaitFor([&] { return window_->size() == requested; }, 2000);
        window_->layout()->activate();
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(client->size(), QSize(width, height));
}

void WindowTest::showWithOuterSize(int width, int height) {
    window_->setMinimumSize(1, 1);
    window_->showNormal();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    for (int attempt = 0; attempt < 3 && window_->frameGeometry().size() != QSize(width, height);
         ++attempt) {
        window_->resize(window_->size() + QSize(width, height) - window_->frameGeometry().size());
        QTest::qWait(20);
    }
    ASSERT_EQ(window_->frameGeometry().size(), QSize(width, height));
}

}  // namespace quorvel::test
