// The editor of one cell of a report list: opened over the cell, it reports
// its text to the list's parent as LVN_ENDLABELEDITW when it loses the focus
// (null text when Escape cancelled it) and then deletes itself.
#pragma once

#include "platform/ui/ListView.h"

#include <memory>
#include <string>

namespace Control {

class CInPlaceEdit : public CEdit {
public:
    static constexpr UINT kControlId = 10000;

    CInPlaceEdit(int item, int subItem, const std::wstring& text);
    ~CInPlaceEdit() override;

    int GetItem() const { return item; }
    int GetSubItem() const { return subItem; }

protected:
    bool PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void OnChar(UINT ch, UINT repeat, UINT flags) override;
    bool OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void PostNcDestroy() override;

private:
    void Start();
    void EndEdit();
    void WidenToText();

    int item;
    int subItem;
    std::wstring startText;
    bool cancelled = false;
    bool typed = false; // a character went to the edit; its change widens the editor
    // Cleared when the object is deleted: a handler of the end notification may destroy the editor.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

} // namespace Control
