// A locale with a decimal comma for the checks that numbers stay in "C".
#pragma once

#include "tests/support/TempFolder.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace korvex_test {

// Switches the given category to German: the installed locale when there is
// one, else one compiled with localedef into a private folder (found through
// LOCPATH). The destructor puts the category back to "C".
class CommaLocale {
public:
    explicit CommaLocale(int category = LC_ALL) : category_(category)
    {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8"})
            if (std::setlocale(category_, name))
                return;
        if (folder_.Path().empty())
            return;
        const std::string command = "localedef -i de_DE -f UTF-8 '" + folder_.File("de_DE.UTF-8") + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0)
            return;
        ::setenv("LOCPATH", folder_.Path().c_str(), 1);
        usesFolder_ = true;
        std::setlocale(category_, "de_DE.UTF-8");
    }
    ~CommaLocale()
    {
        std::setlocale(category_, "C");
        if (usesFolder_)
            ::unsetenv("LOCPATH");
    }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    // What the C library itself prints for 0.5 now ("0,5" once switched).
    static std::string PlainHalf()
    {
        char text[16];
        std::snprintf(text, sizeof text, "%g", 0.5);
        return text;
    }

private:
    int category_;
    TempFolder folder_{"korvex-locale"};
    bool usesFolder_ = false;
};

} // namespace korvex_test
