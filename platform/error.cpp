/*
 * Builds the program's errors and makes text fit to show. Fixed pairs of number and message come
 * from one small function each, and systemError() maps errno values onto them where one matches.
 * shownText() walks a string one UTF-8 sequence at a time, with utf8Length() judging each, and
 * writes out in hex what is malformed or a control character.
 */
#include "error.h"

#include <cerrno>
#include <cstring>

namespace quorvel {

Error invalidProcedureCallError() {
    return Error(error_number::InvalidProcedureCall, "Invalid procedure call or argument");
}

Error overflowError() { return Error(error_number::Overflow, "Overflow"); }

Error outOfMemoryError() { return Error(error_number::OutOfMemory, "Out of memory"); }

Error subscriptOutOfRangeError() { return Error(error_number::SubscriptOutOfRange, "Subscript out of range"); }

Error badFileNameOrNumberError() { return Error(error_number::BadFileNameOrNumber, "Bad file name or number"); }

Error fileNotFoundError() { return Error(error_number::FileNotFound, "File not found"); }

Error deviceIOError() { return Error(error_number::DeviceIO, "Device I/O error"); }

Error diskFullError() { return Error(error_number::DiskFull, "Disk full"); }

Error inputPastEndOfFileError() {
    return Error(error_number::InputPastEndOfFile, "Input past end of file");
}

Error badRecordNumberError() { return Error(error_number::BadRecordNumber, "Bad record number"); }

Error tooManyFilesError() { return Error(error_number::TooManyFiles, "Too many files"); }

Error pathFileAccessError() {
    return Error(error_number::PathFileAccess, "Path/File access error");
}

Error invalidPropertyValueError() {
    return Error(error_number::InvalidPropertyValue, "Invalid property value");
}

namespace {

// The length of the UTF-8 sequence at the start of text, or 0 when none starts there:
// overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
std::size_t utf8Length(std::string_view text) {
    // The text must not be empty, as its first byte is read before the size is looked at. The cast
    // keeps bytes from 0x80 up from turning negative where char is signed.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    char32_t least = 0, code = 0;
    if (lead < 0x80) return 1;
    // 0xC0 and 0xC1 are left out because they could only begin overlong forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF) length = 2, least = 0x80, code = lead & 0x1Fu;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3, least = 0x800, code = lead & 0x0Fu;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4, least = 0x10000, code = lead & 0x07u;
    else return 0;
    // A sequence cut off by the end of the text counts as malformed, and the loop below can then
    // index without a further bound.
    if (text.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0u) != 0x80) return 0;
        code = (code << 6) | (byte(i) & 0x3Fu);
    }
    // The bytes E0 80 80 pass the loop but give code 0, below the least value 0x800 for three
    // bytes, and are refused here.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

}  // namespace

std::string shownText(std::string_view text, bool keepLineBreaks) {
    static constexpr char Hex[] = "0123456789abcdef";
    std::string shown;
    shown.reserve(text.size());
    auto escape = [&](unsigned char byte) {
        shown += "\\x";
        shown += Hex[byte >> 4];
        shown += Hex[byte & 0xF];
    };
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const std::size_t length = utf8Length(text.substr(i));
        if (length == 0) {
            escape(byte);
            // Only the one byte is skipped, so a good character right after a broken lead
            // survives: E2 41 becomes \xe2 followed by A.
            ++i;
            continue;
        }
        const bool control = byte < 0x20 || byte == 0x7F;
        // C1 controls, U+0080 to U+009F: 0xC2 then 0x80 to 0x9F.
        const bool c1 = length == 2 && byte == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0;
        // Tabs are kept in either mode, line feeds only on request; a carriage return is escaped
        // even then.
        if ((control && byte != '\t' && !(keepLineBreaks && byte == '\n')) || c1) {
            // A C1 control shows its second byte alone: C2 85 is written as \x85, and both bytes
            // are consumed below.
            escape(c1 ? static_cast<unsigned char>(text[i + 1]) : byte);
        } else {
            shown.append(text.substr(i, length));
        }
        i += length;
    }
    return shown;
}

std::string errorBoxText(const Error& error) {
    return "Error " + std::to_string(error.number()) + ": " + error.text();
}

// Several causes share one error, so the original errno value cannot be told from the result
// except in the default case, where it is added to the base number and the C library supplies the
// text.
Error systemError(int errnoValue) {
    switch (errnoValue) {
    case ENOENT:
    case ENOTDIR:
        return fileNotFoundError();
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return pathFileAccessError();
    case ENOSPC:
        return diskFullError();
    case EIO:
        return deviceIOError();
    case EMFILE:
    case ENFILE:
        return tooManyFilesError();
    default:
        return Error(error_number::SystemErrorBase + errnoValue, std::strerror(errnoValue));
    }
}

}  // namespace quorvel
