// A language library for the tests: two texts in place of the program's.
#include "Startup/LanguageLibrary.h"

namespace {

const platform::StringTableEntry kEntries[] = {
    {900001, "Texte d'essai"},
    {900002, "Autre texte"},
};

} // namespace

extern "C" __attribute__((visibility("default"))) const platform::StringTableEntry*
KorvexStringTable(std::size_t* count)
{
    *count = sizeof kEntries / sizeof kEntries[0];
    return kEntries;
}
