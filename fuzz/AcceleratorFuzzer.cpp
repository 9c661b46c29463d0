// Shortcut texts as the settings read them ("Ctrl+Shift+F5"), one per line,
// bound into a table and written into menu texts.
#include "FuzzInput.h"

#include "common/GenericUtility/AcceleratorTable.h"

#include <vector>

namespace {

class Menu : public GenericUtility::IAcceleratorMenu {
public:
    std::vector<std::string> texts;

    int GetItemCount() const override { return static_cast<int>(texts.size()); }
    int GetItemId(int pos) const override { return pos + 1; }
    IAcceleratorMenu* GetSubMenu(int) override { return nullptr; }
    std::string GetItemText(int pos) const override { return texts.at(pos); }
    void SetItemText(int pos, const std::string& text) override { texts.at(pos) = text; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view rest = fuzz::Text(data, size);
    GenericUtility::CAcceleratorTable table;
    Menu menu;
    while (!rest.empty()) {
        const std::size_t eol = rest.find('\n');
        const std::string line(rest.substr(0, eol));
        rest = eol == std::string_view::npos ? std::string_view{} : rest.substr(eol + 1);
        menu.texts.push_back(line);

        ACCEL accel{};
        if (!GenericUtility::ParseAccel(accel, line) || !GenericUtility::IsDisplayableAccel(accel))
            continue;
        // The text written for a shortcut reads back as the same shortcut.
        ACCEL again{};
        if (!GenericUtility::ParseAccel(again, GenericUtility::AccelToString(accel)) || again.fVirt != accel.fVirt ||
            again.key != accel.key)
            std::abort();
        table.Set(accel.fVirt, accel.key, static_cast<WORD>(menu.texts.size()));
    }
    table.ApplyToMenu(&menu);
    table.ApplyToMenu(&menu);
    return 0;
}
