/*
 * Hands the message to Json::RuntimeError and defines the virtual destructor out of line.
 */
#include "jsontext/json_too_deep_error.h"

JsonTooDeepError::JsonTooDeepError(const std::string& message) : Json::RuntimeError(message) {}

JsonTooDeepError::~JsonTooDeepError() noexcept = default;
