/*
 * Ties the Help menu to the help viewer. A window gets a numeric handle, SetHelpFile stores it in
 * the settings and works out the help file's path, and QuitHelp and the contents entry pass both
 * on to WinHelp. SetHelpFile has to run first, as the path is one string shared by the whole
 * program.
 */
#include "help_menu.h"

#include "about_box.h"
#include "folders.h"
#include "help_viewer.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace quorvel {

namespace {

// The data values of the two requests: four bytes each, then the terminating zero.
constexpr char ContentsData[] = {'B', '\0', '\0', '\0', '\0'};
constexpr char QuitData[] = {'\0', '\0', '\0', '\0', '\0'};

std::string& storedHelpFilePath() {
    static std::string path;
    return path;
}

std::string trimmedBlanks(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::int32_t helpOwnerHandle(QWidget* window) {
    // A handle is the window's place in this list plus one. Slots are never removed: a destroyed
    // window leaves a null pointer, so its number is not given to a later window.
    static std::vector<QPointer<QWidget>> owners;
    for (std::size_t i = 0; i < owners.size(); ++i)
        if (owners[i] == window) return static_cast<std::int32_t>(i + 1);
    owners.emplace_back(window);
    return static_cast<std::int32_t>(owners.size());
}

std::string helpFilePathFor(const std::string& folder) {
    const std::string trimmed = trimmedBlanks(folder);
    // The test uses the trimmed copy, the result the folder as given. back() needs the empty check
    // before it.
    if (!trimmed.empty() && trimmed.back() == PathSeparator) return folder + HelpFileName;
    return folder + PathSeparator + HelpFileName;
}

const std::string& helpFilePath() { return storedHelpFilePath(); }

void SetHelpFile(MapSettings& settings, std::int32_t handle) {
    settings.HelpOwner = handle;
    const QByteArray folder = QFile::encodeName(QCoreApplication::applicationDirPath());
    storedHelpFilePath() = helpFilePathFor(folder.toStdString());
}

void QuitHelp(MapSettings& settings) {
    WinHelp(settings.HelpOwner, helpFilePath(), HELP_QUIT, QuitData);
}

void showHelpEntry(MapSettings& settings, QWidget* parent, std::int16_t index) {
    switch (index) {
    case 0:
        WinHelp(settings.HelpOwner, helpFilePath(), HELP_CONTENTS, ContentsData);
        break;
    case 1:
        showAboutBox(parent);
        break;
    default:
        break;
    }
}

}  // namespace quorvel
