// JSON text -> Scene, with the checks, messages and JSON paths of the reader
// of Python documents and the values `load` gives the same text.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "json_text/unknown_keys.h"

#include "scene/reading_messages.h"
#include "scene/scene.h"

namespace morvex {

enum class TextReading {
    read,
    faulty,   // a valid JSON text whose document the reader refuses
    refused,  // text the parser does not take (see read_json_text)
};

// What a text read whole holds that is likely a mistake.
struct TextWarnings {
    std::vector<UnknownKey> unknown_keys;
    std::vector<std::string> doubtful_values;  // lines "JSON path: message"
};

struct TextReadingFault {
    FaultType type = FaultType::value_error;
    std::string text;  // "JSON path: message", or the parser's message
};

// Parses the UTF-8 text with simdjson and reads the document into the Scene.
// simdjson refuses what JSON does not allow, which json.loads takes all the
// same: NaN and Infinity literals, ints beyond 64 bits, numbers beyond a
// double's range, escapes of lone surrogates, nesting deeper than 1024;
// then the caller reads the text as `load` does. The document is read in the
// schema its "$schema" names, as the Python document is. With warnings, a text read whole adds there the keys no schema
// knows and its doubtful values.
TextReading read_json_text(const char* text, std::size_t length, Scene& scene, TextReadingFault& fault,
                           TextWarnings* warnings = nullptr);

}  // namespace morvex
