/*
 * Logs the failures of the JSON templates: a warning quoting text that could not be read, an error
 * for an unwritable value.
 */
#include "state/json_helper.h"

#include "engine/log.h"
#include "engine/text_quote.h"

namespace game {

void JsonHelper::logRejected(std::string_view text, std::string_view reason) {
    engine::log::warn("JSON text " + engine::quoteText(text) + " was not read: " + std::string(reason));
}

void JsonHelper::logRefused(std::string_view reason) {
    engine::log::error("A value could not be written as JSON: " + std::string(reason));
}

} // namespace game
