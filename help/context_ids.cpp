#include "context_ids.h"

#include <QWidget>

namespace quorvel {

// Placeholders until the help viewer is built.
std::int32_t helpOwnerHandle(QWidget*) { return 1; }
void SetHelpFile(MapSettings& settings, std::int32_t handle) { settings.HelpOwner = handle; }
void QuitHelp(MapSettings&) {}
void m_help_Click(MapSettings&, QWidget*, std::int16_t) {}

}  // namespace quorvel
