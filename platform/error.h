#pragma once

#include <stdexcept>
#include <string>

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
inline constexpr int InputPastEndOfFile = 62;
inline constexpr int BadRecordNumber = 63;
inline constexpr int PathFileAccess = 75;
inline constexpr int InvalidPropertyValue = 380;
}  // namespace error_number

Error invalidProcedureCallError();
Error overflowError();
Error outOfMemoryError();
Error subscriptOutOfRangeError();
Error badFileNameOrNumberError();
Error fileNotFoundError();
Error inputPastEndOfFileError();
Error badRecordNumberError();
Error pathFileAccessError();
Error invalidPropertyValueError();

// How a message box shows an error: "Error 53: File not found".
std::string errorBoxText(const Error& error);

// Maps an operating-system error code to the error the user is shown: the well-known
// causes get their fixed numbers and texts, anything else keeps the system's own text.
Error systemError(int errnoValue);

}  // namespace quorvel
