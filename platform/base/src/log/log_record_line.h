// The text line of one event-log record.
#pragma once

#include <chrono>
#include <string>

namespace gx {

// "2024-05-01T09:30:00.123Z ERROR 0x800B000C text\n": UTC time with
// milliseconds, severity, message id, and the text with control characters
// escaped (\n, \r, \xHH) so that one record is always exactly one line.
std::string FormatLogRecordLine(std::chrono::system_clock::time_point when, unsigned long id, long severity,
                                const char* text);
// The same line appended to `line`.
void AppendLogRecordLine(std::string& line, std::chrono::system_clock::time_point when, unsigned long id,
                         long severity, const char* text);

}  // namespace gx
