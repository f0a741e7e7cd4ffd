/*
 * Converts names between bytes and QString so that bytes decoded by qtName come back unchanged
 * from localName. Decoding takes one valid UTF-8 sequence at a time and turns a byte that starts
 * none into a lone low surrogate; encoding reverses both cases. The two directions depend on the
 * strict validation here, since a sequence accepted in a second spelling would come back as
 * different bytes.
 */
#include "qt_paths.h"

namespace quorvel {
namespace {

constexpr char16_t EscapeBase = 0xDC00;  // + the byte, 0x80..0xFF

bool continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the valid UTF-8 sequence at the start of bytes and its code point, or
// 0 when it is not valid (overlong, a surrogate, past U+10FFFF, cut short).
int validSequence(std::string_view bytes, char32_t& codePoint) {
    // Needs at least one byte; qtName calls it only while some are left.
    const auto lead = static_cast<unsigned char>(bytes[0]);
    int length = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, minimum = 0x80, codePoint = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, minimum = 0x800, codePoint = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, minimum = 0x10000, codePoint = lead & 0x07;
    } else {
        return 0;
    }
    if (bytes.size() < static_cast<std::size_t>(length)) return 0;
    for (int i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
        if (!continuation(next)) return 0;
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    // Overlong C0 AF would decode to 0x2F and come back as the single byte 2F. ED B2 80 would
    // decode to U+DC80, which localName takes for the escaped byte 80.
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    return length;
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

QString qtName(std::string_view bytes) {
    QString name;
    name.reserve(static_cast<qsizetype>(bytes.size()));
    while (!bytes.empty()) {
        char32_t codePoint = 0;
        const int length = validSequence(bytes, codePoint);
        if (length == 0) {
            // Only one byte is consumed, so decoding resumes at the very next one: a stray E9
            // becomes U+DCE9.
            name += QChar(static_cast<char16_t>(EscapeBase + static_cast<unsigned char>(bytes[0])));
            bytes.remove_prefix(1);
        } else {
            const char32_t one[] = {codePoint};
            name += QString::fromUcs4(one, 1);
            bytes.remove_prefix(static_cast<std::size_t>(length));
        }
    }
    return name;
}

std::string localName(const QString& name) {
    std::string out;
    out.reserve(static_cast<std::size_t>(name.size()));
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t unit = name[i].unicode();
        // Pairs must be tested before escapes, because the low half of a real pair can lie in the
        // escape range: U+1F480 is D83D DC80.
        if (QChar::isHighSurrogate(unit) && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
            appendUtf8(out, QChar::surrogateToUcs4(unit, name[i + 1].unicode()));
            ++i;
        } else if (unit >= EscapeBase + 0x80 && unit <= EscapeBase + 0xFF) {
            out += static_cast<char>(unit - EscapeBase);
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

QStringList commandLineArguments(int argc, const char* const argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << qtName(argv[i]);
    return arguments;
}

}  // namespace quorvel
