#include "Tools/MorlapPlan.h"

namespace Dialog {

std::string MorlapPlan::QuoteCommand(const std::string& text)
{
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"')
            quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

} // namespace Dialog
