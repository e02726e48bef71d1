// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

#include <exception>

namespace rt {

// Numbers of the run-time errors the program can meet. The system errors
// of the file layer are mapped onto them in errorFromErrno(), and nowhere else.
namespace err {
constexpr int Overflow = 6;
constexpr int SubscriptOutOfRange = 9;
constexpr int FileNotFound = 53;
constexpr int DeviceIoError = 57;
constexpr int DiskFull = 61;
constexpr int InputPastEndOfFile = 62;
constexpr int PermissionDenied = 70;
constexpr int DiskNotReady = 71;
constexpr int PathFileAccessError = 75;
constexpr int PathNotFound = 76;
constexpr int InvalidPropertyValue = 380;
constexpr int InvalidPropertyArrayIndex = 381;
} // namespace err

// A run-time error: carries nothing but its number, as the program's
// error handlers read nothing else.
class RuntimeError : public std::exception
{
public:
    explicit RuntimeError(int number)
        : m_number(number)
    {
    }
    int number() const { return m_number; }
    const char *what() const noexcept override;

private:
    int m_number;
};

[[noreturn]] void raiseError(int number);

// Maps an errno value of a failed file operation to its run-time error number.
int errorFromErrno(int errnoValue);

// Raises the run-time error of the system call that just failed.
[[noreturn]] void raiseErrno();

// What happened, in German, for an error number: the second line of the
// message that ends the program when no procedure handles the error.
QString errorDescription(int number);

} // namespace rt
