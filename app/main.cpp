#include "fatal_error.h"
#include "map_settings.h"
#include "map_window.h"
#include "quorvel_application.h"

#include <cstdlib>

int main(int argc, char** argv) {
    quorvel::QuorvelApplication app(argc, argv);
    quorvel::MapSettings settings;
    try {
        quorvel::MapWindow window(settings);
        if (!window.Form_Load()) return EXIT_FAILURE;
        window.showMaximized();
        return app.exec();
    } catch (const std::exception& error) {
        quorvel::reportFatalError(error);
    }
}
