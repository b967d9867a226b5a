#include "document/document_reader.h"

namespace morvex {

std::string error_text(const DocumentReader& reader) {
    std::string text;
    for (const std::string& element : reader.path) text += "/" + element;
    return text + ": " + reader.message;
}

}  // namespace morvex
