#include "save_map_command.h"

namespace quorvel {

// Placeholder until the save dialog is built.
SaveMapCommand::SaveMapCommand(MapSettings& settings, const QImage& picture)
    : settings_(settings), picture_(picture) {}
SaveMapCommand::~SaveMapCommand() = default;
void SaveMapCommand::m_savemap_Click() {}
SaveBox* SaveMapCommand::box() const { return nullptr; }

}  // namespace quorvel
