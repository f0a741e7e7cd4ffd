#pragma once

#include "elevation_pattern.h"
#include "map_settings.h"
#include "map_window.h"
#include "message_box.h"
#include "temp_folder.h"

#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QScrollBar;

namespace quorvel::test {

// A full-size file of the pattern, written once per run and linked into each test's
// folder.
const std::filesystem::path& sharedElevationFile(bool datLayout);

// Answers every message box the program shows while it lives, keeping what each showed
// and writing it to the standard error stream, for tests whose process ends before
// they can look.
class MessageBoxCatcher {
public:
    struct Box {
        QString title, text;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
    };
    MessageBoxCatcher();
    ~MessageBoxCatcher();
    MessageBoxCatcher(const MessageBoxCatcher&) = delete;
    MessageBoxCatcher& operator=(const MessageBoxCatcher&) = delete;
    const std::vector<Box>& boxes() const noexcept { return boxes_; }

private:
    std::vector<Box> boxes_;
    MessageBoxRunner previous_;
};

// Runs action at the given event run from now, counting from 1: during a drawing, the
// event run after that row.
void duringEventRun(int run, std::function<void()> action);
inline void duringNextEventRun(std::function<void()> action) { duringEventRun(1, std::move(action)); }

// A window started in a folder of its own, as the program starts it.
class WindowTest : public ::testing::Test {
protected:
    ~WindowTest() override;

    // Puts the named files (a full-size pattern file, or one that is cut to the given
    // number of records once the first drawing is under way) into the folder and starts
    // the window there.
    void startIn(const std::vector<std::string>& files = {"etopo5.raw"});
    void startWithShortFile(const std::string& name, int records);

    QAction* action(const QString& name) const;
    QScrollBar* bar(const QString& name) const;
    QWidget* control(const QString& name) const;
    // The six map commands' enabled states, in the order Display Map, Save Map, Map
    // Size, World Map Type, Add Grid, Colour Scheme.
    std::vector<bool> menuStates() const;
    void trigger(const QString& name) const;
    // The key goes where the system would send it: to an open menu, else to the widget
    // with the focus, else to the window.
    void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void openMenu(const QString& name) const;

    // Shows the window in its normal state with a client area of the given size in
    // pixels, and waits until the toolkit has laid it out.
    void showWithClientSize(int width, int height);
    void showWithOuterSize(int width, int height);

    TempFolder folder_;
    MapSettings settings_;
    std::unique_ptr<MapWindow> window_;
    std::unique_ptr<MessageBoxCatcher> catcher_ = std::make_unique<MessageBoxCatcher>();
    bool loaded_ = false;

private:
    void start();
    std::filesystem::path previousFolder_ = std::filesystem::current_path();
};

}  // namespace quorvel::test
