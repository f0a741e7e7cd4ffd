#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace quorvel {

// A failure as the user sees it: a number and a text, shown together when nothing
// else handles the error, or the text alone where the drawing pass reports it.
class Error : public std::runtime_error {
public:
    Error(int number, const std::string& text) : std::runtime_error(text), number_(number) {}
    int number() const noexcept { return number_; }
    std::string text() const { return what(); }

private:
    int number_;
};

// The numbers of the program's own errors; each has its text beside its maker below.
namespace error_number {
inline constexpr int InvalidProcedureCall = 5;
inline constexpr int Overflow = 6;
inline constexpr int OutOfMemory = 7;
inline constexpr int SubscriptOutOfRange = 9;
inline constexpr int BadFileNameOrNumber = 52;
inline constexpr int FileNotFound = 53;
inline constexpr int DeviceIO = 57;
inline constexpr int DiskFull = 61;
inline constexpr int InputPastEndOfFile = 62;
inline constexpr int BadRecordNumber = 63;
inline constexpr int TooManyFiles = 67;
inline constexpr int PathFileAccess = 75;
inline constexpr int InvalidPropertyValue = 380;
// A system error without a number of its own above is shown as SystemErrorBase + its
// errno value ("Error 10027: File too large" for EFBIG): above every number of the
// program's own, so that no two causes share a number, and the system's value still
// readable in the last digits.
inline constexpr int SystemErrorBase = 10000;
}  // namespace error_number

Error invalidProcedureCallError();
Error overflowError();
Error outOfMemoryError();
Error subscriptOutOfRangeError();
Error badFileNameOrNumberError();
Error fileNotFoundError();
Error deviceIOError();
Error diskFullError();
Error inputPastEndOfFileError();
Error badRecordNumberError();
Error tooManyFilesError();
Error pathFileAccessError();
Error invalidPropertyValueError();

// A message as it is shown, on a terminal or in a window: its text is UTF-8, and a
// file's name or content in it may hold any bytes. Control characters (C0, DEL and C1)
// and bytes that are not UTF-8 become escapes (\x1b, \x00, \x9b), so that no such
// byte can cut the message short, rewrite the terminal (an escape sequence retitles it
// or moves the cursor) or pass for a line of its own; line breaks stay where asked
// (a message box's paragraphs), as do tabs.
std::string shownText(std::string_view text, bool keepLineBreaks = false);

// How a message box shows an error: "Error 53: File not found".
std::string errorBoxText(const Error& error);

// Maps an operating-system error code to the error the user is shown: the well-known
// causes get the program's numbers and texts (a missing file 53, no access 75, no space
// 61, an I/O error 57, too many open files 67); anything else keeps the system's own
// text under SystemErrorBase + errnoValue.
Error systemError(int errnoValue);

}  // namespace quorvel
