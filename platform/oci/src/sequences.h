// Sequences, kept in the table gxoci_sequences of each database. A number
// drawn belongs to the transaction that drew it.
#pragma once

#include "sql_rewrite.h"

#include <cstdint>
#include <string>

namespace gxoci {

class Login;

// Bounds of start, limits and increments, so no step can overflow 64 bits.
constexpr int64_t kSequenceLimit = 999999999999999999LL;
constexpr int64_t kMaxIncrement = 99999999999999999LL;

// Each returns 0 or a code, with the failure's text in `text` where it has its own.
int sequence_next(Login& login, const std::string& owner, const std::string& name, int64_t& value, std::string& text);
int sequence_current(Login& login, const std::string& owner, const std::string& name, int64_t& value,
                     std::string& text);
int create_sequence(Login& login, const SequenceOptions& options);
int drop_sequence(Login& login, const SequenceOptions& options);

}  // namespace gxoci
