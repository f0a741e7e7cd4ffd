#include "message_box.h"

#include <QMessageBox>

#include <utility>

namespace quorvel {

namespace {

MessageBoxRunner& runner() {
    static MessageBoxRunner current = [](QMessageBox& box) { box.exec(); };
    return current;
}

}  // namespace

void runMessageBox(QMessageBox& box) { runner()(box); }

MessageBoxRunner setMessageBoxRunner(MessageBoxRunner next) { return std::exchange(runner(), std::move(next)); }

}  // namespace quorvel
