// The text that shows beforehand what Apply would change, item by item.
#pragma once

#include "Belvane/Items.h"

#include <string>

namespace Belvane {

// "作成" for an item chosen and absent, "削除" for one present and not
// chosen, else "変更なし"; each followed by "\r\n". An item chosen and absent
// that has no place here (the desktop of all users) cannot be made, and Apply
// leaves it absent: "作成できません".
const char* ChangeWord(int present, int option, bool hasPlace);

// The whole preview (UTF-8, lines ending in "\r\n") for the options and the
// flags of the last scan, with the paths of the current environment.
std::string PreviewText(const ItemFlags& options, const ItemFlags& present, const std::string& target);

} // namespace Belvane
