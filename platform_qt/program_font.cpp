#include "program_font.h"

#include <QStringList>

namespace quorvel {

namespace {

constexpr const char* ProgramFontFamily = "MS Sans Serif";

}  // namespace

QFont programFont(qreal points) {
    QFont font(QString::fromLatin1(ProgramFontFamily));
    font.setPointSizeF(points);
    return font;
}

void substituteProgramFont() {
    // Order matters: earlier names are preferred.
    QFont::insertSubstitutions(QString::fromLatin1(ProgramFontFamily),
                               {QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Liberation Sans"),
                                QStringLiteral("Arial"), QStringLiteral("Nimbus Sans"), QStringLiteral("Helvetica")});
}

}  // namespace quorvel
