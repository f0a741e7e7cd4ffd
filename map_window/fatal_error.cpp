/*
 * Turns an exception into text, reports it on standard error and, where possible, in a message
 * box, then ends the process with a failure code.
 */
#include "fatal_error.h"

#include "command_line.h"
#include "error.h"
#include "message_box.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <new>
#include <system_error>

namespace quorvel {

namespace {

QString describe(const std::exception& error) {
    if (const auto* e = dynamic_cast<const Error*>(&error))
        return QString::fromStdString(errorBoxText(*e));
    // The system's failures, such as a current folder that was deleted, are shown by
    // their number and text like the program's own.
    if (const auto* e = dynamic_cast<const std::system_error*>(&error);
        e && (e->code().category() == std::generic_category() ||
              e->code().category() == std::system_category()))
        return describe(systemError(e->code().value()));
    if (dynamic_cast<const std::bad_alloc*>(&error))
        return QString::fromStdString(errorBoxText(outOfMemoryError()));
    // Also reached by a std::system_error of another category, such as a stream failure, whose
    // code is no system error number.
    return QString("Error: %1").arg(QString::fromLocal8Bit(error.what()));
}

}  // namespace

void endProgramNow(int exitCode) {
    // std::_Exit may leave stdio buffers unwritten, so they are flushed first.
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

void reportFatalError(const std::exception& error) {
    const QString text = describe(error);
    reportFailure("quorvel", text.toStdString(), std::cerr);
    // A box needs a QApplication; before one exists, standard error alone gets the text.
    if (QApplication::instance()) {
        showMessage(QMessageBox::Critical, text, nullptr);
    }
    endProgramNow(EXIT_FAILURE);
}

}  // namespace quorvel
